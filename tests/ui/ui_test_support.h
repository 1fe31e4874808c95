// Helpers of the GUI tests: target folders on a simulated medium, controls by number,
// and driving the modal progress dialog from inside its event loop.
#pragma once

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/test_job.h"
#include "platform/platform.h"
#include "platform/sim_volume.h"
#include "ui/progress_dialog.h"
#include "ui/zandrel_dlg.h"

class QAbstractButton;

namespace zandrel::test {

// A fresh folder on a simulated medium, as a user's folder on a stick.
class SimFolder {
 public:
  explicit SimFolder(SimVolume& medium);
  QString Path() const { return QString::fromStdString(m_path); }
  // Creates (or replaces) `name` with `bytes` bytes; a large file costs no
  // memory.
  void MakeFile(const QString& name, int64_t bytes) const;
  void RemoveFile(const QString& name) const;
  // The folder and everything in it go away, as with a pulled stick.
  void Remove() const;
  // Another program holds `name` open, as a running test does.
  void HoldOpen(const QString& name) const;

 private:
  std::string Child(const QString& name) const { return m_path + "/" + name.toStdString(); }

  SimVolume& m_medium;
  std::string m_path;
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
// automatically, on a job of its own: on the fixture's simulated medium
// (m_medium, 16 GByte), or on `platform`.
class MainDialogFixture : public ::testing::Test {
 protected:
  MainDialogFixture() : m_job(m_medium) {}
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

  SimVolume m_medium{uint64_t{16} << 30};
  // The job of the dialog, as the program's entry point makes it.
  CTestJob m_job;
  std::unique_ptr<CZandrelDlg> m_dialog;
};

}  // namespace zandrel::test
