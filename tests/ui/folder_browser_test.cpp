// The real folder chooser, answered by a timer, against a home folder of its
// own (HOME and XDG_CONFIG_HOME set by CTest).
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "ui/folder_browser.h"

namespace zandrel {
namespace {

// Every file below `dir`, for the failure message.
QStringList FilesBelow(const QString& dir) {
  QStringList files;
  // QDir::Hidden makes files whose names begin with a dot count as well.
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

TEST(FolderBrowser, TheChooserWritesNoSettingsIntoTheHomeFolder) {
  const QString home = qEnvironmentVariable("HOME");
  // The home must be the test's own folder, since it is deleted next.
  ASSERT_TRUE(home.endsWith(QStringLiteral("folder-browser-home"))) << home.toStdString();
  QDir(home).removeRecursively();
  // An empty .config folder does not fail the check: FilesBelow lists files only.
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));

  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "chosen" : "cancelled");
    QTimer answer;
    // Choose blocks in the dialog's own event loop, so the timer checks every 20 ms for the modal
    // file dialog and answers it once.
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
    // A value comes back only when the dialog was accepted.
    const std::optional<QString> chosen = FolderBrowser::Choose(nullptr, QStringLiteral("Ziel"), home);
    EXPECT_EQ(chosen.has_value(), accept);
    // Neither an accepted nor a cancelled dialog may leave a file below the home folder.
    EXPECT_TRUE(FilesBelow(home).isEmpty()) << FilesBelow(home).join(' ').toStdString();
  }
}

TEST(FolderBrowser, FindsTheMediaThatDesktopsMountForAUser) {
  const QStringList mounted = {QStringLiteral("/"),
                               QStringLiteral("/boot/efi"),
                               QStringLiteral("/media/anna/STICK"),
                               QStringLiteral("/media/cdrom"),
                               QStringLiteral("/run/media/bob/CARD 64"),
                               QStringLiteral("/run/user/1000/doc"),
                               QStringLiteral("/mnt/backup"),
                               QStringLiteral("/media/anna/STICK/inner")};
  // Of these mount points only the one below /media/anna and the one below /run/media/bob are
  // expected; the root, /boot/efi, /media/cdrom, /run/user, /mnt and the mount nested inside the
  // stick are not.
  EXPECT_EQ(FolderBrowser::RemovableMediaAmong(mounted),
            (QStringList{QStringLiteral("/media/anna/STICK"), QStringLiteral("/run/media/bob/CARD 64")}));
}

// Without a target yet the chooser opens on the first medium, and every
// medium stands in its sidebar.
TEST(FolderBrowser, OpensOnTheMediumAndListsEveryMediumInTheSidebar) {
  const QString home = qEnvironmentVariable("HOME");
  // Two folders in the test home stand as the media passed to ChooseAmong.
  const QString stick = home + QStringLiteral("/stick"), card = home + QStringLiteral("/card");
  ASSERT_TRUE(QDir().mkpath(stick) && QDir().mkpath(card));
  QList<QUrl> sidebar;
  QString opened;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answer.stop();
    sidebar = dialog->sidebarUrls();
    opened = dialog->directory().absolutePath();
    dialog->reject();
  });
  answer.start(20);
  // No target yet, so the chooser should open on the first of the two folders; the rejected dialog
  // yields no value.
  EXPECT_FALSE(FolderBrowser::ChooseAmong(nullptr, QStringLiteral("Ziel"), QString(), {stick, card}).has_value());
  EXPECT_EQ(opened, stick);
  EXPECT_TRUE(sidebar.contains(QUrl::fromLocalFile(stick)));
  EXPECT_TRUE(sidebar.contains(QUrl::fromLocalFile(card)));
}

}  // namespace
}  // namespace zandrel
