// The real folder chooser, answered by a timer, against a home folder of its
// own (HOME and XDG_CONFIG_HOME set by CTest).
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/folder_browser.h"

namespace zandrel {
namespace {

// Every file below `dir`, for the failure message.
QStringList FilesBelow(const QString& dir) {
  QStringList files;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

TEST(FolderBrowser, TheChooserWritesNoSettingsIntoTheHomeFolder) {
  const QString home = qEnvironmentVariable("HOME");
  ASSERT_TRUE(home.endsWith(QStringLiteral("folder-browser-home"))) << home.toStdString();
  QDir(home).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));

  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "chosen" : "cancelled");
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      answer.stop();
      if (accept) {
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
      } else {
        dialog->reject();
      }
    });
    answer.start(20);
    const std::optional<QString> chosen = FolderBrowser::Choose(nullptr, QStringLiteral("Ziel"), home);
    EXPECT_EQ(chosen.has_value(), accept);
    EXPECT_TRUE(FilesBelow(home).isEmpty()) << FilesBelow(home).join(' ').toStdString();
  }
}

}  // namespace
}  // namespace zandrel
