#include "ui/folder_browser.h"

#include <QFileDialog>

#include <utility>

namespace zandrel {

namespace {

bool g_hasNextAnswer = false;
std::optional<QString> g_nextAnswer;

}  // namespace

std::optional<QString> FolderBrowser::Choose(QWidget* parent, const QString& title, const QString& start) {
  if (g_hasNextAnswer) {
    g_hasNextAnswer = false;
    return std::exchange(g_nextAnswer, std::nullopt);
  }
  const QString folder = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void FolderBrowser::SetNextAnswer(std::optional<QString> answer) {
  g_hasNextAnswer = true;
  g_nextAnswer = std::move(answer);
}

}  // namespace zandrel
