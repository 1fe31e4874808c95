// The modal dialog that runs one test job (template 129). It draws the
// dialog logic's state and forwards the events: its opening, the one-second
// timer, WM_JOB_DONE posted by the run's end, Cancel (button, Escape, close
// box). The copy button, the colours and the context menu with the speed
// chart are the view's own.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "dialog_logic/progress_dialog_model.h"
#include "win32_ui/shell_signals.h"
#include "win32_ui/speed_chart_window.h"

namespace zandrel {

// Background of the result box from the first defect report or failure
// message on.
inline constexpr COLORREF kLightRed = RGB(255, 205, 205);

class CProgressDialog {
 public:
  // Runs the test that `decision` accepted on `job`.
  CProgressDialog(CTestJob& job, StartDecision decision);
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
  void Draw(const ProgressDialogState& state);
  void DrawBarError(bool error);
  void OnCopyToClipboard();
  void OnContextMenu(LPARAM where);
  // While a test runs the session must not end unasked.
  INT_PTR OnQueryEndSession();
  void AllowShutdown();
  INT_PTR OnCtlColor(HDC dc, HWND control);

  HINSTANCE m_instance = nullptr;
  HWND m_window = nullptr;
  CSpeedChartWindow m_speedChart;
  bool m_timerRunning = false;
  bool m_barError = false;
  bool m_blockingShutdown = false;  // a shutdown block reason is set
  ShellSignals m_shell;  // taskbar progress and the notification at the end
  HBRUSH m_lightRedBrush = nullptr;
  std::wstring m_resultShown;
  // Declared before the model, which keeps a reference to it.
  EndPoster m_endPoster;
  ProgressDialogModel m_model;
};

}  // namespace zandrel
