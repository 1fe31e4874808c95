#include "ui/folder_browser.h"

#include <QFileDialog>
#include <QSettings>
#include <QStorageInfo>
#include <QUrl>

#include <utility>

namespace zandrel {

namespace {

bool g_hasNextAnswer = false;
std::optional<QString> g_nextAnswer;

// QFileDialog keeps its history, last folder and view in the user's
// QSettings ("QtProject", ~/.config/QtProject.conf), and this program keeps
// no settings of its own. The user scope of QSettings is pointed below
// /dev/null, which no one, root included, can make a folder or file in: the
// dialog starts fresh and its saving fails without a trace. The program
// itself uses no QSettings that this could take from.
void KeepDialogSettingsOffDisk() {
  static const bool done = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/zandrel"));
    }
    return true;
  }();
  (void)done;
}

}  // namespace

QStringList FolderBrowser::RemovableMediaAmong(const QStringList& mountPoints) {
  QStringList media;
  for (const QString& root : mountPoints) {
    // Two levels below: the user's folder, then the medium's own.
    for (const QLatin1String base : {QLatin1String("/media/"), QLatin1String("/run/media/")}) {
      if (root.startsWith(base) && root.mid(base.size()).count(QLatin1Char('/')) == 1 && !root.endsWith('/')) {
        media << root;
      }
    }
  }
  return media;
}

std::optional<QString> FolderBrowser::Choose(QWidget* parent, const QString& title, const QString& start) {
  if (g_hasNextAnswer) {
    g_hasNextAnswer = false;
    return std::exchange(g_nextAnswer, std::nullopt);
  }
  QStringList mounted;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady()) mounted << volume.rootPath();
  }
  return ChooseAmong(parent, title, start, RemovableMediaAmong(mounted));
}

std::optional<QString> FolderBrowser::ChooseAmong(QWidget* parent, const QString& title, const QString& start,
                                                  const QStringList& removableMedia) {
  KeepDialogSettingsOffDisk();
  const QString opening = start.isEmpty() && !removableMedia.isEmpty() ? removableMedia.front() : start;
  QFileDialog dialog(parent, title, opening);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  QList<QUrl> sidebar = dialog.sidebarUrls();
  for (const QString& medium : removableMedia) {
    const QUrl url = QUrl::fromLocalFile(medium);
    if (!sidebar.contains(url)) sidebar << url;
  }
  dialog.setSidebarUrls(sidebar);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString folder = dialog.selectedFiles().front();
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void FolderBrowser::SetNextAnswer(std::optional<QString> answer) {
  g_hasNextAnswer = true;
  g_nextAnswer = std::move(answer);
}

}  // namespace zandrel
