#include "ui/folder_browser.h"

#include <QFileDialog>
#include <QSettings>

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

std::optional<QString> FolderBrowser::Choose(QWidget* parent, const QString& title, const QString& start) {
  if (g_hasNextAnswer) {
    g_hasNextAnswer = false;
    return std::exchange(g_nextAnswer, std::nullopt);
  }
  KeepDialogSettingsOffDisk();
  const QString folder = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void FolderBrowser::SetNextAnswer(std::optional<QString> answer) {
  g_hasNextAnswer = true;
  g_nextAnswer = std::move(answer);
}

}  // namespace zandrel
