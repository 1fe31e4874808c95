// The folder chooser of the target button: the platform's own dialog, folders
// only, with the mounted removable media in its sidebar (a stick is what the
// user looks for). Tests and the screenshot tour give the answer in advance
// instead.
#pragma once

#include <QString>
#include <QWidget>

#include <QStringList>

#include <optional>

namespace zandrel {

class FolderBrowser {
 public:
  // A modal folder chooser over `parent` titled `title`; the chosen folder,
  // or nullopt when the user cancels.
  // It opens at `start` (the current target; empty: the system's choice).
  // It writes no settings file (QFileDialog would keep its history in
  // ~/.config/QtProject.conf).
  // Without a target yet it opens on the first removable medium mounted.
  static std::optional<QString> Choose(QWidget* parent, const QString& title, const QString& start);
  // Choose with the removable media given.
  static std::optional<QString> ChooseAmong(QWidget* parent, const QString& title, const QString& start,
                                            const QStringList& removableMedia);

  // Of the mount points given, those where desktops mount removable media
  // for a user (/media/USER/NAME, /run/media/USER/NAME), in order.
  static QStringList RemovableMediaAmong(const QStringList& mountPoints);

  // The next Choose returns `answer` (a folder, or nullopt for a cancel)
  // without showing a dialog.
  static void SetNextAnswer(std::optional<QString> answer);
};

}  // namespace zandrel
