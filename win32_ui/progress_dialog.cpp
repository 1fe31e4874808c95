#include "win32_ui/progress_dialog.h"

#include <commctrl.h>
#include <cstring>
#include <uxtheme.h>
#include <windowsx.h>

#include "dialog_logic/run_end_notice.h"
#include "win32_ui/command_ids.h"
#include "win32_ui/wide_text.h"
#include "win32_ui/window_placement.h"

namespace zandrel {

namespace {

constexpr UINT_PTR kTimerId = 1;
// After WM_ENDSESSION the system ends the process within about 5 s.
constexpr std::chrono::milliseconds kSessionEndWait{4500};
constexpr COLORREF kErrorBar = RGB(208, 48, 48);

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetTextIfChanged(HWND window, const std::wstring& text) {
  if (WindowText(window) != text) SetWindowTextW(window, text.c_str());
}

}  // namespace

void CProgressDialog::EndPoster::Attach(HWND window) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_window = window;
}

void CProgressDialog::EndPoster::Detach() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_window = nullptr;
}

void CProgressDialog::EndPoster::PostJobDone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_window) PostMessageW(m_window, WM_JOB_DONE, 0, 0);
}

CProgressDialog::CProgressDialog(CTestJob& job, StartDecision decision)
    : m_speedChart(job), m_model(job, m_endPoster, std::move(decision)) {}

CProgressDialog::~CProgressDialog() {
  m_endPoster.Detach();
  if (m_lightRedBrush) DeleteObject(m_lightRedBrush);
}

void CProgressDialog::DoModal(HINSTANCE instance, HWND parent) {
  m_instance = instance;
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROGRESS), parent, &DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CProgressDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CProgressDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->m_window = window;
    SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, 100);
    self->m_endPoster.Attach(window);
    self->m_shell.Attach(self->m_instance, window);
    self->Draw(self->m_model.OnInitDialog());
    CentreWindow(window);
    return TRUE;  // the focus goes to the first tab stop, Cancel
  }
  auto* self = reinterpret_cast<CProgressDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CProgressDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_JOB_DONE: {
      Draw(m_model.OnJobDone());
      AllowShutdown();
      if (!m_model.State().jobDone) return TRUE;
      if (m_model.State().close) {  // stopped by the user, who is looking
        m_shell.EndProgress(false);
        return TRUE;
      }
      const RunEndNotice notice = RunEndNoticeOf(m_model.Run().Outcome());
      m_shell.EndProgress(notice.urgent);
      // In the background the user would not see the end for hours.
      if (IsWindow(m_window) && GetForegroundWindow() != m_window) m_shell.Notify(Wide(notice.text), notice.urgent);
      return TRUE;
    }
    case WM_TIMER:
      Draw(m_model.OnTimer());
      return TRUE;
    case WM_QUERYENDSESSION:
      return OnQueryEndSession();
    case WM_ENDSESSION:
      // The session ends after all: the file in hand is finished and closed
      // and the canary removed before the system ends the process. The end
      // message follows as usual, should the process live on.
      if (wParam) {
        m_model.OnSessionEnd(kSessionEndWait);
        Draw(m_model.State());
      }
      SetWindowLongPtrW(m_window, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        Draw(m_model.OnCancel());
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_COPY && HIWORD(wParam) == BN_CLICKED) {
        OnCopyToClipboard();
        return TRUE;
      }
      if (LOWORD(wParam) == IDM_SPEED_CHART) {
        m_speedChart.Show(m_instance, m_window);
        return TRUE;
      }
      return FALSE;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return TRUE;
    case WM_DESTROY:
      m_endPoster.Detach();
      AllowShutdown();
      m_shell.Close();
      if (m_timerRunning) KillTimer(m_window, kTimerId);
      m_timerRunning = false;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CProgressDialog::OnQueryEndSession() {
  // Without a run, the system's default: the session may end.
  if (!m_model.Running()) return FALSE;
  // Windows names the program with this reason and lets the user decide;
  // a shutdown against it arrives as WM_ENDSESSION.
  m_blockingShutdown =
      ShutdownBlockReasonCreate(m_window, Wide(ProgressDialogModel::ShutdownBlockReason()).c_str()) != FALSE;
  SetWindowLongPtrW(m_window, DWLP_MSGRESULT, FALSE);
  return TRUE;
}

void CProgressDialog::AllowShutdown() {
  if (!m_blockingShutdown) return;
  ShutdownBlockReasonDestroy(m_window);
  m_blockingShutdown = false;
}

void CProgressDialog::Draw(const ProgressDialogState& state) {
  if (state.close) {
    EndDialog(m_window, IDCANCEL);
    return;
  }
  if (state.timerRunning != m_timerRunning) {
    m_timerRunning = state.timerRunning;
    if (m_timerRunning) {
      SetTimer(m_window, kTimerId, 1000, nullptr);
    } else {
      KillTimer(m_window, kTimerId);
    }
  }
  SetTextIfChanged(m_window, Wide(state.caption));
  for (const auto& [id, control] : state.controls) {
    const HWND item = GetDlgItem(m_window, id);
    if (!item) continue;
    SetTextIfChanged(item, Wide(control.text));
    if (!IsWindowEnabled(item) != !control.enabled) EnableWindow(item, control.enabled ? TRUE : FALSE);
  }
  // Setting the same text again would scroll the box back to its top.
  const std::wstring result = Wide(state.result.Text());
  const HWND box = GetDlgItem(m_window, IDC_RESULT);
  if (result != m_resultShown) {
    m_resultShown = result;
    SetWindowTextW(box, result.c_str());
  }
  InvalidateRect(box, nullptr, TRUE);
  SendDlgItemMessageW(m_window, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(state.barPosition), 0);
  if (!state.jobDone) m_shell.ShowProgress(state.barPosition, state.barError || state.result.lightRed);
  if (state.barError != m_barError) DrawBarError(state.barError);
}

void CProgressDialog::DrawBarError(bool error) {
  m_barError = error;
  const HWND bar = GetDlgItem(m_window, IDC_PROGRESS_BAR);
  SendMessageW(bar, PBM_SETSTATE, error ? PBST_ERROR : PBST_NORMAL, 0);
  if (!error || SendMessageW(bar, PBM_GETSTATE, 0, 0) == PBST_ERROR) return;
  // A bar without states (older common controls, Wine) turns red in the
  // classic look, where the bar colour counts. A class list that names no
  // class turns the style off; Wine ignores an empty one.
  SetWindowTheme(bar, L" ", L" ");
  SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(kErrorBar));
}

INT_PTR CProgressDialog::OnCtlColor(HDC dc, HWND control) {
  const ResultBoxState& result = m_model.State().result;
  // The edit control colours the whole box: from the first defect on, and
  // while an early warning stands in it.
  const bool lightRed = result.lightRed || !result.warning.empty();
  if (!lightRed || GetDlgCtrlID(control) != IDC_RESULT) return FALSE;  // the default colours
  if (!m_lightRedBrush) m_lightRedBrush = CreateSolidBrush(kLightRed);
  SetBkColor(dc, kLightRed);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<INT_PTR>(m_lightRedBrush);
}

void CProgressDialog::OnContextMenu(LPARAM where) {
  POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (point.x == -1 && point.y == -1) {  // from the keyboard: at the dialog's corner
    RECT frame;
    GetWindowRect(m_window, &frame);
    point = {frame.left + 16, frame.top + 16};
  }
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, IDM_SPEED_CHART, Wide(ProgressDialogModel::SpeedChartMenuText()).c_str());
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, m_window, nullptr);
  DestroyMenu(menu);
}

void CProgressDialog::OnCopyToClipboard() {
  // The whole box is selected, so the copy shows what it took.
  const HWND box = GetDlgItem(m_window, IDC_RESULT);
  SendMessageW(box, EM_SETSEL, 0, -1);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
  const std::wstring text = Wide(m_model.CopyText());
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // Another program (a clipboard manager, a remote desktop) may hold the
  // clipboard for a moment, and OpenClipboard then fails: try for half a
  // second rather than lose the copy without a word, as WM_COPY would.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (!OpenClipboard(m_window)) {
      Sleep(25);
      continue;
    }
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* target = GlobalLock(memory)) {
        std::memcpy(target, text.c_str(), bytes);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it is set.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
      } else {
        GlobalFree(memory);
      }
    }
    CloseClipboard();
    return;
  }
}

}  // namespace zandrel
