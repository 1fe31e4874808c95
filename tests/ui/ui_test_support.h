// Helpers of the GUI tests: temporary target folders, controls by number,
// and driving the modal progress dialog from inside its event loop.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/test_job.h"
#include "platform/platform.h"
#include "ui/progress_dialog.h"
#include "ui/zandrel_dlg.h"

class QAbstractButton;

namespace zandrel::test {

// An empty folder under /tmp, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder();
  QString Path() const { return m_dir.path(); }
  // Creates (or resizes) `name` to `bytes`, sparse.
  void MakeFile(const QString& name, int64_t bytes) const;

 private:
  QTemporaryDir m_dir;
};

// The control with object name `number`; fails the test when it is missing.
template <typename Control>
Control* Find(QWidget* dialog, int number) {
  auto* control = dialog->findChild<Control*>(QString::number(number));
  EXPECT_NE(control, nullptr) << "control " << number;
  return control;
}

// Waits (running the event loop) until the run has ended and its final
// report is shown.
bool WaitForJobDone(CProgressDialog& progress);

// A fresh main dialog, shown, in German, with message boxes answered
// automatically, on a job of its own: on the real file system, or on
// `platform` (a simulated medium).
class MainDialogFixture : public ::testing::Test {
 protected:
  MainDialogFixture() : MainDialogFixture(SystemPlatform()) {}
  explicit MainDialogFixture(Platform& platform) : m_job(platform) {}

  void SetUp() override;
  void TearDown() override;
  void ChooseTarget(const QString& path);
  QString Text(int number) const;
  bool Enabled(int number) const;
  bool Checked(int number) const;
  // Clicks `button`, which opens the progress dialog modally; `inside` runs
  // in the dialog's event loop once it is open. Whatever `inside` leaves
  // open is stopped and closed afterwards, so a failing test never hangs.
  void ClickAndDrive(QAbstractButton* button, const std::function<void(CProgressDialog&)>& inside);

  // The job of the dialog, as the program's entry point makes it.
  CTestJob m_job;
  std::unique_ptr<CZandrelDlg> m_dialog;
};

}  // namespace zandrel::test
