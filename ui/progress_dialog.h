// The modal dialog that runs one test job. It draws the states of
// ProgressDialogModel and forwards its events there: opening, the one-second
// timer, the worker's end message, Cancel (button, Escape, close box) and
// the copy button.
//
// Controls carry their template number as object name: "2" Cancel/OK,
// "1010" bar, "1011" result box, "1012".."1017" figures, "1026"/"1027" group
// boxes, "1028" copy button.
//
// Beyond the template: the early warning of the write phase stands above
// the result box's text while the run goes on, and the dialog's context
// menu opens a window with the chart of the speed along the medium; the
// desktop shows the progress on the launcher entry and, when the run ends
// while the dialog is not the active window, a notification.
#pragma once

#include <QDialog>
#include <QTimer>

#include <string>

#include "dialog_logic/progress_dialog_model.h"
#include "ui/desktop_signals.h"
#include "run/start_checks.h"
#include "ui/dialog_layout.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace zandrel {

class CSpeedChartWindow;

// Background of the result box's text from the first defect report or
// failure message on.
inline constexpr QRgb kErrorTextBackground = qRgb(255, 205, 205);

class CProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // Runs the test that `decision` accepted on `job` once the dialog is
  // shown.
  CProgressDialog(QWidget* parent, CTestJob& job, StartDecision decision);
  // Asks a running test to stop and waits for its worker.
  ~CProgressDialog() override;

  // The whole text of the result box, as shown.
  QString ResultText() const;
  bool ErrorShown() const { return m_model.State().result.lightRed; }
  bool JobDone() const { return m_model.State().jobDone; }
  // Cancel was pressed while the test ran: the stop is requested.
  bool StopRequested() const { return m_model.Run().StopRequested(); }
  // The bar shows its error state (a red bar).
  bool BarInErrorState() const { return m_model.State().barError; }

  // Cancel button, Escape and close box.
  void reject() override;
  // Enter never ends the dialog; it only presses the focused button.
  void accept() override {}

  // The notes of the result box, in the current language.
  static std::string DirectIoNote() { return ProgressDialogModel::DirectIoNote(); }
  static std::string CacheNote() { return ProgressDialogModel::CacheNote(); }

  // The context menu's entry: opens (or raises) the speed chart window.
  void ShowSpeedChart();
  CSpeedChartWindow* SpeedChartWindow() const { return m_speedChart; }
  // The context menu entry's text, in the current language.
  static QString SpeedChartMenuText();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Draws every control from `state`.
  void Draw(const ProgressDialogState& state);
  void DrawResultBox(const ResultBoxState& result);
  void DrawBar(int position, bool error);
  void OnCopyToClipboard();

  QLabel* m_writeAmount = nullptr;   // 1012
  QLabel* m_writeTime = nullptr;     // 1013
  QLabel* m_writeRate = nullptr;     // 1014
  QLabel* m_verifyAmount = nullptr;  // 1015
  QLabel* m_verifyTime = nullptr;    // 1016
  QLabel* m_verifyRate = nullptr;    // 1017
  QPlainTextEdit* m_resultBox = nullptr;  // 1011
  QPushButton* m_cancelButton = nullptr;  // 2
  QProgressBar* m_progressBar = nullptr;  // 1010
  QTimer m_timer;
  QGroupBox* m_writeGroup = nullptr;   // 1026
  QGroupBox* m_verifyGroup = nullptr;  // 1027
  QPushButton* m_copyButton = nullptr; // 1028

  DialogLayout m_layout;
  bool m_initialised = false;
  bool m_barError = false;  // as drawn
  CSpeedChartWindow* m_speedChart = nullptr;  // a child window, made on demand
  DesktopSignals m_desktop;  // launcher progress and the notification at the end
  CTestJob& m_job;
  // Last member: destroyed first, while the dialog still receives events.
  ProgressDialogModel m_model;
};

}  // namespace zandrel
