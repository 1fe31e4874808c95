// What the progress dialog decides, once for every desktop view: its captions
// in the current language, what the one-second timer shows (the six figures,
// the bar, the result box with its notes, the early warning and the light red
// from the first defect on), Cancel as a stop request while the test runs,
// the end of the run with its final text, the red bar on error and OK.
//
// The model owns the run (RunController). A view draws State() after every
// event it forwards, runs a one-second timer while timerRunning is set, and
// ends the dialog when close is set. All calls on the interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "dialog_logic/control_ids.h"
#include "dialog_logic/dialog_state.h"
#include "engine/job_done_target.h"
#include "engine/test_job.h"
#include "run/run_controller.h"
#include "run/run_notes.h"
#include "run/start_checks.h"

namespace zandrel {

// The result box (IDC_RESULT): its text is note + warning + body, with
// "\r\n" line breaks.
struct ResultBoxState {
  std::string note;     // the direct-I/O note or the cache note, or empty
  std::string warning;  // the early warning with its advice while the run goes on
  std::string body;     // notice, defect report or failure text, final report
  // From the first defect report or failure message on, the whole text
  // stands on light red (RGB 255, 205, 205); else only the warning does.
  bool lightRed = false;

  std::string Text() const { return note + warning + body; }
};

struct ProgressDialogState {
  std::string caption;  // "Zandrel | Fortschritt"
  // IDCANCEL (Cancel, "Wird abgebrochen …" disabled while stopping, then OK),
  // IDC_COPY, IDC_WRITE_GROUP, IDC_VERIFY_GROUP and the six figures
  // IDC_WRITE_AMOUNT .. IDC_VERIFY_RATE (empty until the first tick).
  ControlStates controls;
  ResultBoxState result;
  int barPosition = 0;    // IDC_PROGRESS_BAR, 0 to 100
  bool barError = false;  // the bar in its error state (red)
  bool timerRunning = false;
  bool close = false;     // the view ends the dialog now
  bool jobDone = false;   // the end of the run has arrived
};

class ProgressDialogModel {
 public:
  // Runs the test that `decision` accepted (with its run parameters) on
  // `job`; `frontEnd` receives the end of the run on the worker
  // thread and must pass it on to OnJobDone on the interface thread.
  ProgressDialogModel(CTestJob& job, JobDoneTarget& frontEnd, StartDecision decision,
                      RunController::ThreadStarter starter = &RunController::StartThread);
  // Asks a running test to stop and waits for its worker.
  ~ProgressDialogModel();
  ProgressDialogModel(const ProgressDialogModel&) = delete;
  ProgressDialogModel& operator=(const ProgressDialogModel&) = delete;

  const ProgressDialogState& State() const { return m_state; }

  // The dialog opens: captions, empty figures, bar at 0, timer on; prepares
  // the job and starts the worker; the notice (if any) in the result box.
  const ProgressDialogState& OnInitDialog();
  // The one-second tick: figures, bar, result box from a fresh snapshot.
  const ProgressDialogState& OnTimer();
  // The end of the run (WM_JOB_DONE): the timer stops, the final text
  // shows, Cancel becomes OK and the bar turns red if a defect or failure
  // was found. After a stop the text is what the verify had found by then
  // (StoppedSummary); a stop before the verify read anything closes the
  // dialog without a report.
  const ProgressDialogState& OnJobDone();
  // Cancel, Escape or the close box: a stop request while the test runs,
  // closing once it has ended.
  const ProgressDialogState& OnCancel();

  // The session ends (log-off, shutdown): a running test is asked to stop,
  // as by Cancel, and its worker gets at most `wait` to finish the unit in
  // hand and close its file before the system ends the process. True when
  // the run has ended by then.
  bool OnSessionEnd(std::chrono::milliseconds wait);
  // The test started by OnInitDialog is running: its end has not arrived.
  bool Running() const { return !m_run.Ended(); }

  // What the copy button puts on the clipboard: the result box's whole text.
  std::string CopyText() const { return m_state.result.Text(); }

  // The run, for views that show more of it (the speed chart).
  const RunController& Run() const { return m_run; }

  // Texts of the result box's notes and of the speed chart entry, by g_language.
  static std::string DirectIoNote();
  static std::string CacheNote();
  static std::string SpeedChartMenuText();
  // Why a shutdown should wait, while a test runs.
  static std::string ShutdownBlockReason();

 private:
  void Relabel();
  void Refresh(const std::optional<std::string>& failureText);
  ControlState& Control(int id) { return m_state.controls[id]; }

  CTestJob& m_job;
  StartDecision m_decision;
  ProgressDialogState m_state;
  bool m_stopping = false;
  RunNotes m_notes;  // what of the run was shown already
  uint64_t m_verifyPass = 0;  // shown in the verify group's caption in endless mode
  // Last member: destroyed first, so the worker has ended before the rest goes.
  RunController m_run;
};

}  // namespace zandrel
