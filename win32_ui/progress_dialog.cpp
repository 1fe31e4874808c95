#include "win32_ui/progress_dialog.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "engine/front/cache_note.h"
#include "engine/global_job.h"
#include "engine/lang.h"
#include "engine/text_format.h"
#include "report/early_warning_text.h"
#include "report/report.h"
#include "win32_ui/control_ids.h"
#include "win32_ui/wide_text.h"

namespace zandrel {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr COLORREF kErrorBar = RGB(208, 48, 48);
constexpr int kFigures[] = {IDC_WRITE_AMOUNT, IDC_WRITE_TIME, IDC_WRITE_RATE,
                            IDC_VERIFY_AMOUNT, IDC_VERIFY_TIME, IDC_VERIFY_RATE};

std::string DirectIoNote() {
  return LangText("Hinweis: Das Ziel wird ohne Direct I/O gelesen.\r\n",
                  "Примечание: цель читается без Direct I/O.\r\n");
}

std::string CacheNote() { return CacheNotRuledOutNote(LangText("„Prüfen“", "«Проверка»")) + "\r\n"; }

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

CProgressDialog::CProgressDialog(StartDecision decision)
    : m_decision(std::move(decision)), m_run(g_testJob, m_endPoster) {}

CProgressDialog::~CProgressDialog() {
  m_endPoster.Detach();
  if (m_errorBrush) DeleteObject(m_errorBrush);
}

void CProgressDialog::DoModal(HINSTANCE instance, HWND parent) {
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROGRESS), parent, &DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CProgressDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CProgressDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->m_window = window;
    self->OnInitDialog();
    return TRUE;  // the focus goes to the first tab stop, Cancel
  }
  auto* self = reinterpret_cast<CProgressDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CProgressDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_JOB_DONE:
      OnJobDone();
      return TRUE;
    case WM_TIMER:
      UpdateProgress(std::nullopt);
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_COPY && HIWORD(wParam) == BN_CLICKED) {
        OnCopyToClipboard();
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      m_endPoster.Detach();
      if (m_timerId) KillTimer(m_window, m_timerId);
      m_timerId = 0;
      return FALSE;
    default:
      return FALSE;
  }
}

void CProgressDialog::SetItemText(int id, const std::string& text) {
  SetDlgItemTextW(m_window, id, Wide(text).c_str());
}

void CProgressDialog::OnInitDialog() {
  for (const int id : kFigures) SetItemText(id, "");
  SetWindowTextW(m_window, Wide(LangText("Zandrel | Fortschritt", "Zandrel | Прогресс")).c_str());
  SetItemText(IDCANCEL, LangText("Abbrechen", "Прервать"));
  SetItemText(IDC_COPY, LangText("In Zwischenablage kopieren", "Копировать в буфер обмена"));
  SetItemText(IDC_WRITE_GROUP, LangText("Schreiben", "Запись"));
  SetItemText(IDC_VERIFY_GROUP, LangText("Prüfen", "Проверка"));

  SendDlgItemMessageW(m_window, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, 100);
  SetBarError(false);
  m_timerId = SetTimer(m_window, kTimerId, 1000, nullptr);

  m_endPoster.Attach(m_window);
  m_run.Start(m_decision);
  if (const std::optional<std::string> notice = m_run.NoticeText()) SetResultText(*notice);
}

void CProgressDialog::UpdateProgress(const std::optional<std::string>& failureText) {
  const TestProgress snapshot = m_run.Snapshot();
  const ProgressView view =
      BuildProgressView(snapshot, failureText, g_testJob.RequestedMB(), m_run.NoticeText(), QueryTicks());
  if (view.write) {
    SetItemText(IDC_WRITE_AMOUNT, view.write->amount);
    SetItemText(IDC_WRITE_TIME, view.write->time);
    SetItemText(IDC_WRITE_RATE, view.write->rate);
  }
  if (view.verify) {
    // Endless mode: which pass the figures belong to.
    if (g_testJob.m_endless && snapshot.m_verifyPass > 0) {
      SetItemText(IDC_VERIFY_GROUP,
                  FormatText(LangText("Prüfen (Durchgang %llu)", "Проверка (проход %llu)"), snapshot.m_verifyPass));
    }
    SetItemText(IDC_VERIFY_AMOUNT, view.verify->amount);
    SetItemText(IDC_VERIFY_TIME, view.verify->time);
    SetItemText(IDC_VERIFY_RATE, view.verify->rate);
  }
  if (view.errorShown) m_errorShown = true;
  if (m_run.WithoutDirectIo()) m_directIoNote = true;
  if (m_run.CacheNotRuledOut()) m_cacheNote = true;
  if (snapshot.m_earlyWarning.raised && m_earlyWarningText.empty() && !m_jobDone) {
    m_earlyWarningText = BuildEarlyWarningText(snapshot.m_earlyWarning) + EarlyWarningDialogAdvice();
  }
  if (view.resultText) {
    SetResultText(*view.resultText);
  } else {
    RefreshResultBox();
  }
  SendDlgItemMessageW(m_window, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(view.position), 0);
}

void CProgressDialog::SetResultText(const std::string& text) {
  m_resultText = text;
  RefreshResultBox();
}

void CProgressDialog::RefreshResultBox() {
  const std::string note = m_cacheNote ? CacheNote() : m_directIoNote ? DirectIoNote() : std::string();
  const std::string shown = note + m_earlyWarningText + m_resultText;
  // Setting the same text again would scroll the box back to its top.
  if (shown != m_shownText) {
    m_shownText = shown;
    SetItemText(IDC_RESULT_BOX, shown);
  }
  InvalidateRect(GetDlgItem(m_window, IDC_RESULT_BOX), nullptr, TRUE);
}

INT_PTR CProgressDialog::OnCtlColor(HDC dc, HWND control) {
  // An early warning colours the box as a defect report does: both say the
  // medium lost data.
  const bool red = m_errorShown || !m_earlyWarningText.empty();
  if (!red || GetDlgCtrlID(control) != IDC_RESULT_BOX) return FALSE;  // the default colours
  if (!m_errorBrush) m_errorBrush = CreateSolidBrush(kErrorBackground);
  SetBkColor(dc, kErrorBackground);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<INT_PTR>(m_errorBrush);
}

void CProgressDialog::SetBarError(bool error) {
  const HWND bar = GetDlgItem(m_window, IDC_PROGRESS_BAR);
  SendMessageW(bar, PBM_SETSTATE, error ? PBST_ERROR : PBST_NORMAL, 0);
  if (!error || SendMessageW(bar, PBM_GETSTATE, 0, 0) == PBST_ERROR) return;
  // A bar without states (older common controls, Wine) turns red in the
  // classic look, where the bar colour counts. A class list that names no
  // class turns the style off; Wine ignores an empty one.
  SetWindowTheme(bar, L" ", L" ");
  SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(kErrorBar));
}

void CProgressDialog::OnJobDone() {
  m_jobDone = true;
  const RunOutcome outcome = m_run.Outcome();
  if (outcome.stopped) {
    EndDialog(m_window, IDCANCEL);
    return;
  }
  if (m_timerId) KillTimer(m_window, m_timerId);
  m_timerId = 0;
  // The final report stands alone: the verify has the whole result.
  m_earlyWarningText.clear();
  UpdateProgress(outcome.errorText);
  SetResultText(m_run.FinalText());
  SetItemText(IDCANCEL, "OK");
  EnableWindow(GetDlgItem(m_window, IDCANCEL), TRUE);
  if (outcome.snapshot.m_errorFound || outcome.errorText) SetBarError(true);
}

void CProgressDialog::OnCancel() {
  if (m_jobDone) {
    EndDialog(m_window, IDCANCEL);
    return;
  }
  m_run.RequestStop();
  // The worker ends the unit in hand first, which can take seconds.
  SetItemText(IDCANCEL, LangText("Wird abgebrochen …", "Прерывается …"));
  EnableWindow(GetDlgItem(m_window, IDCANCEL), FALSE);
}

void CProgressDialog::OnCopyToClipboard() {
  const HWND box = GetDlgItem(m_window, IDC_RESULT_BOX);
  SendMessageW(box, EM_SETSEL, 0, -1);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
  SendMessageW(box, WM_COPY, 0, 0);
}

}  // namespace zandrel
