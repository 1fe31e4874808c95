/*
 * Shows a run's progress on the taskbar button of the progress dialog's root owner and, at the
 * end, a notification from the notification area. Attach must come first: it finds the button and
 * creates the ITaskbarList3, and without either the progress calls do nothing. ShowProgress and
 * EndProgress share the cached last percent and error flag, so repeated equal values cost nothing.
 * Notify adds its icon once and then modifies it. Close, also run by the destructor, removes the
 * icon, frees the loaded icon handle and clears the button.
 */
#include "win32_ui/shell_signals.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "dialog_logic/control_ids.h"

namespace zandrel {

namespace {

constexpr UINT kIconId = 1;

}  // namespace

ShellSignals::~ShellSignals() { Close(); }

void ShellSignals::Attach(HINSTANCE instance, HWND dialog) {
  m_instance = instance;
  m_dialog = dialog;
  m_button = GetAncestor(dialog, GA_ROOTOWNER);
  // COM is initialised by the program's main (apartment-threaded). The main
  // dialog's button exists already, so the TaskbarButtonCreated message
  // that new windows wait for has passed.
  void* taskbar = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &taskbar))) {
    m_taskbar = static_cast<ITaskbarList3*>(taskbar);
    if (FAILED(m_taskbar->HrInit())) {
      m_taskbar->Release();
      m_taskbar = nullptr;
    }
  }
}

void ShellSignals::ShowProgress(int percent, bool error) {
  if (!m_taskbar || !m_button) return;
  // Unchanged values are skipped, since the dialog calls this on every timer tick.
  if (percent == m_lastPercent && error == m_lastError) return;
  // The state is set only when the error flag flips or on the first value after Attach or
  // EndProgress (-1). For example, 10 then 20 only change the value.
  if (error != m_lastError || m_lastPercent < 0) {
    m_taskbar->SetProgressState(m_button, error ? TBPF_ERROR : TBPF_NORMAL);
  }
  m_lastPercent = percent;
  m_lastError = error;
  m_taskbar->SetProgressValue(m_button, static_cast<ULONGLONG>(std::clamp(percent, 0, 100)), 100);
}

void ShellSignals::EndProgress(bool error) {
  if (!m_taskbar || !m_button) return;
  if (error) {
    m_taskbar->SetProgressState(m_button, TBPF_ERROR);
    m_taskbar->SetProgressValue(m_button, 100, 100);
  } else {
    m_taskbar->SetProgressState(m_button, TBPF_NOPROGRESS);
  }
  // Back to -1, so a following ShowProgress sets the progress state again.
  m_lastPercent = -1;
}

void ShellSignals::Notify(const std::wstring& text, bool error) {
  if (!m_dialog) return;
  NOTIFYICONDATAW icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = m_dialog;
  icon.uID = kIconId;
  icon.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  if (!m_icon) {
    m_icon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  }
  icon.hIcon = m_icon;
  // Copying at most size minus one characters keeps the zeroed last element, so a truncated text
  // stays terminated.
  wcsncpy(icon.szTip, L"Zandrel", std::size(icon.szTip) - 1);
  wcsncpy(icon.szInfoTitle, L"Zandrel", std::size(icon.szInfoTitle) - 1);
  wcsncpy(icon.szInfo, text.c_str(), std::size(icon.szInfo) - 1);
  icon.dwInfoFlags = error ? NIIF_WARNING : NIIF_INFO;
  // A second notification replaces the first on the same icon.
  m_iconAdded = Shell_NotifyIconW(m_iconAdded ? NIM_MODIFY : NIM_ADD, &icon) != FALSE || m_iconAdded;
}

void ShellSignals::Close() {
  if (m_iconAdded) {
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof icon;
    icon.hWnd = m_dialog;
    icon.uID = kIconId;
    Shell_NotifyIconW(NIM_DELETE, &icon);
    m_iconAdded = false;
  }
  if (m_icon) {
    DestroyIcon(m_icon);
    m_icon = nullptr;
  }
  if (m_taskbar) {
    if (m_button) m_taskbar->SetProgressState(m_button, TBPF_NOPROGRESS);
    m_taskbar->Release();
    m_taskbar = nullptr;
  }
}

}  // namespace zandrel
