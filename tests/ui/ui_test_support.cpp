/*
 * Helpers for the Qt GUI tests: a SimFolder gives each instance its own folder on a SimVolume and
 * changes files there through it, and MainDialogFixture builds, shows and destroys a CZandrelDlg
 * on its own job and reads controls found by object name. ClickAndDrive queues a zero-delay timer
 * before it clicks, so the timer's callback runs inside the modal progress dialog's event loop.
 * The callback finds that dialog, runs the test's body, then stops the job and closes what is
 * still open so that the click can return.
 */
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "texts/texts.h"
#include "ui/folder_browser.h"
#include "ui/message_box.h"

namespace zandrel::test {

SimFolder::SimFolder(SimVolume& medium) : m_medium(medium) {
  // One counter is shared by every SimFolder in the process, so paths run /medium-1, /medium-2 and
  // so on, and they stay distinct even when several folders use one medium.
  static int s_count = 0;
  m_path = "/medium-" + std::to_string(++s_count);
  m_medium.AddFolder(m_path);
}

void SimFolder::MakeFile(const QString& name, int64_t bytes) const {
  m_medium.PutSizedFile(Child(name), static_cast<uint64_t>(bytes));
}

void SimFolder::RemoveFile(const QString& name) const {
  SystemError err;
  // The file is removed through an opened Folder; ASSERT_NE returns from this void function when
  // the folder cannot be opened, so no removal is tried.
  const std::unique_ptr<Folder> folder = m_medium.OpenFolder(m_path, &err);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->RemoveFile(name.toStdString(), &err));
}

// Renaming rather than deleting makes m_path vanish at once, while the contents live on under the
// new name.
void SimFolder::Remove() const { EXPECT_TRUE(m_medium.RenameFolder(m_path, m_path + "-pulled")); }

void SimFolder::HoldOpen(const QString& name) const { m_medium.HoldOpen(Child(name), true); }

bool WaitForJobDone(CProgressDialog& progress) {
  return QTest::qWaitFor([&] { return progress.JobDone(); }, 30000);
}

void MainDialogFixture::ClickAndDrive(QAbstractButton* button, const std::function<void(CProgressDialog&)>& inside) {
  // The timer callback writes this and the check after click() reads it; both run on the GUI
  // thread.
  bool opened = false;
  // This is queued before the click because button->click() does not return while the modal
  // dialog's loop runs, and that loop is what delivers this timer.
  QTimer::singleShot(0, [&, this] {
    // QPointer turns null if the dialog is deleted while `inside` runs, so the checks below never
    // touch a destroyed dialog.
    QPointer<CProgressDialog> progress;
    (void)QTest::qWaitFor(
        [&] {
          // The dialog need not be the active modal widget at once; qWaitFor keeps processing
          // events while it polls for up to ten seconds.
          progress = qobject_cast<CProgressDialog*>(QApplication::activeModalWidget());
          return !progress.isNull();
        },
        10000);
    if (!progress) return;
    opened = true;
    inside(*progress);
    // Only a dialog still shown is handled: the job is asked to stop, its end is awaited, and the
    // dialog is rejected if still visible, which ends the modal loop and lets click() return.
    if (progress && progress->isVisible()) {
      m_job.RequestStop();
      WaitForJobDone(*progress);
      if (progress && progress->isVisible()) progress->done(QDialog::Rejected);
    }
  });
  button->click();
  EXPECT_TRUE(opened) << "the progress dialog did not open";
}

void MainDialogFixture::SetUp() {
  // The language is reset before the dialog is built, so every test starts with language 0
  // whatever an earlier test chose.
  g_language = 0;
  MessageBox::AnswerAutomatically(true);
  MessageBox::TakeShown();
  m_dialog = std::make_unique<CZandrelDlg>(m_job);
  m_dialog->show();
  m_dialog->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
}

void MainDialogFixture::TearDown() {
  m_dialog.reset();
  g_language = 0;
}

void MainDialogFixture::ChooseTarget(const QString& path) {
  // The answer is set before control 1002 is clicked, so it is in place when the click is handled.
  FolderBrowser::SetNextAnswer(path);
  Find<QAbstractButton>(m_dialog.get(), 1002)->click();
}

QString MainDialogFixture::Text(int number) const {
  // A missing control fails twice, once in Find and once below, because a null pointer matches
  // none of the four casts.
  QWidget* control = Find<QWidget>(m_dialog.get(), number);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  ADD_FAILURE() << "control " << number << " has no text";
  return {};
}

bool MainDialogFixture::Enabled(int number) const { return Find<QWidget>(m_dialog.get(), number)->isEnabled(); }

bool MainDialogFixture::Checked(int number) const {
  return Find<QAbstractButton>(m_dialog.get(), number)->isChecked();
}

}  // namespace zandrel::test
