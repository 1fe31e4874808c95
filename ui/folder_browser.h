// The folder chooser of the target button: the platform's own dialog, folders
// only. Tests and the screenshot tour give the answer in advance instead.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace zandrel {

class FolderBrowser {
 public:
  // A modal folder chooser over `parent` titled `title`; the chosen folder,
  // or nullopt when the user cancels.
  // It opens at `start` (the current target; empty: the system's choice).
  // It writes no settings file (QFileDialog would keep its history in
  // ~/.config/QtProject.conf).
  static std::optional<QString> Choose(QWidget* parent, const QString& title, const QString& start);

  // The next Choose returns `answer` (a folder, or nullopt for a cancel)
  // without showing a dialog.
  static void SetNextAnswer(std::optional<QString> answer);
};

}  // namespace zandrel
