// The modal dialog that runs one test job (template 129): it starts the run
// and a one-second timer, shows the live figures, the bar and the result
// box, and turns into the result window when WM_JOB_DONE arrives. Cancel
// (button, Escape, close box) only asks a running test to stop; the dialog
// closes by itself once the worker has ended.
#pragma once

#include <windows.h>

#include <mutex>
#include <optional>
#include <string>

#include "engine/front/start_checks.h"
#include "engine/job_done_target.h"
#include "run_control/run_controller.h"

namespace zandrel {

// Background of the result box from the first defect report or failure
// message on.
inline constexpr COLORREF kErrorBackground = RGB(255, 205, 205);

class CProgressDialog {
 public:
  // Runs the test that `decision` accepted; the job's mode is set by the
  // caller.
  explicit CProgressDialog(StartDecision decision);
  ~CProgressDialog();
  CProgressDialog(const CProgressDialog&) = delete;
  CProgressDialog& operator=(const CProgressDialog&) = delete;

  // Shows the dialog over `parent` until it closes.
  void DoModal(HINSTANCE instance, HWND parent);

 private:
  // Posts the worker's end to the dialog's window while it exists.
  class EndPoster final : public JobDoneTarget {
   public:
    void Attach(HWND window);
    void Detach();
    void PostJobDone() override;

   private:
    std::mutex m_mutex;
    HWND m_window = nullptr;  // guarded by m_mutex
  };

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void UpdateProgress(const std::optional<std::string>& failureText);
  void OnJobDone();
  void OnCancel();
  void OnCopyToClipboard();
  INT_PTR OnCtlColor(HDC dc, HWND control);
  void SetResultText(const std::string& text);
  void RefreshResultBox();
  void SetBarError(bool error);
  void SetItemText(int id, const std::string& text);

  HWND m_window = nullptr;
  UINT_PTR m_timerId = 0;
  bool m_errorShown = false;
  bool m_jobDone = false;
  HBRUSH m_errorBrush = nullptr;
  // The result box's text as the report library made it.
  std::string m_resultText;
  std::string m_shownText;
  bool m_directIoNote = false;
  bool m_cacheNote = false;
  // The early warning with the dialog's advice, while the run goes on.
  std::string m_earlyWarningText;
  StartDecision m_decision;
  EndPoster m_endPoster;
  // Last member: destroyed first, so the worker has ended before the rest.
  RunController m_run;
};

}  // namespace zandrel
