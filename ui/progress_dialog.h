// The modal dialog that runs one test job: it prepares the job, starts the
// worker and a one-second timer, shows the live figures, the progress bar and
// the result box, and turns into the result window when the worker's end
// message arrives. Cancel (button, Escape, close box) only asks a running
// test to stop; the dialog closes once the worker has ended. The texts come
// from the report library.
//
// Controls carry their template number as object name: "2" Cancel/OK,
// "1010" bar, "1011" result box, "1012".."1017" figures, "1026"/"1027" group
// boxes, "1028" copy button.
//
// Beyond the template: the early warning of the write phase stands above
// the result box's text while the run goes on, and the dialog's context
// menu opens a window with the chart of the speed along the medium.
#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "engine/front/start_checks.h"
#include "run_control/run_controller.h"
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
  // Runs the test that `decision` accepted once the dialog is shown; the
  // job's mode is set by the caller.
  CProgressDialog(QWidget* parent, StartDecision decision);
  // Asks a running test to stop and waits for its worker.
  ~CProgressDialog() override;

  // Refreshes figures, result box and bar from one snapshot; `failureText`
  // is null during the run and the job's error text at the end.
  void UpdateProgress(const std::optional<std::string>& failureText);
  // Appends the rate lines and the version line.
  void AppendFinalRates();
  void AppendResultText(const std::string& text);

  // The whole text of the result box, as shown.
  QString ResultText() const;
  bool ErrorShown() const { return m_errorShown; }
  bool JobDone() const { return m_jobDone; }
  // Cancel was pressed while the test ran: the stop is requested.
  bool StopRequested() const { return m_run.StopRequested(); }
  // The bar shows its error state (a red bar).
  bool BarInErrorState() const { return m_barError; }

  // Cancel button, Escape and close box.
  void reject() override;
  // Enter never ends the dialog; it only presses the focused button.
  void accept() override {}

  // The direct-I/O note of the result box, in the current language.
  static std::string DirectIoNote();
  // Shown in place of DirectIoNote when the verify may have read the
  // system's cache instead of the medium.
  static std::string CacheNote();

  // The early warning shown in the result box; empty when there is none.
  const std::string& EarlyWarningShown() const { return m_earlyWarningText; }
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
  void OnInitDialog();
  void OnTimer();
  void OnJobDone();
  void OnCancel();
  void OnCopyToClipboard();
  void SetResultText(const std::string& text);
  void RefreshResultBox();
  void SetBarError(bool error);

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
  bool m_errorShown = false;
  bool m_jobDone = false;
  QGroupBox* m_writeGroup = nullptr;   // 1026
  QGroupBox* m_verifyGroup = nullptr;  // 1027
  QPushButton* m_copyButton = nullptr; // 1028

  DialogLayout m_layout;
  bool m_initialised = false;
  bool m_barError = false;
  // The result box's text as the report library made it ("\r\n" breaks).
  std::string m_resultText;
  // The job fell back from direct I/O during this run.
  bool m_directIoNote = false;
  // The early warning with the dialog's advice, while the run goes on.
  std::string m_earlyWarningText;
  CSpeedChartWindow* m_speedChart = nullptr;  // a child window, made on demand
  bool m_cacheNote = false;
  StartDecision m_decision;
  // Last member: destroyed first, while the dialog still receives events.
  RunController m_run;
};

}  // namespace zandrel
