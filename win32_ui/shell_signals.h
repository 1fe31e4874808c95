// What the Windows shell shows of a run while the program is in the
// background: the progress on the program's taskbar button (ITaskbarList3,
// red after a defect or failure) and, when the run ends, a notification
// from the notification area (Shell_NotifyIconW with NIF_INFO; Windows 10
// and 11 show it as a toast). Each is an extra: where the shell refuses,
// the run goes on as before.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <string>

namespace zandrel {

class ShellSignals {
 public:
  ShellSignals() = default;
  // Close().
  ~ShellSignals();
  ShellSignals(const ShellSignals&) = delete;
  ShellSignals& operator=(const ShellSignals&) = delete;

  // `dialog` is the progress dialog; the taskbar button is its root
  // owner's, the main dialog's (an owned window has none of its own).
  void Attach(HINSTANCE instance, HWND dialog);

  // 0 to 100 on the taskbar button.
  void ShowProgress(int percent, bool error);
  // The run has ended: the bar leaves the button, or stays red full length
  // after a defect or failure until the dialog closes.
  void EndProgress(bool error);
  // A notification titled "Zandrel" with `text` (at most 255 characters).
  void Notify(const std::wstring& text, bool error);
  // Removes the notification icon and clears the taskbar button; called
  // while the dialog still exists (WM_DESTROY).
  void Close();

 private:

  HINSTANCE m_instance = nullptr;
  HWND m_dialog = nullptr;
  HWND m_button = nullptr;
  ITaskbarList3* m_taskbar = nullptr;
  bool m_iconAdded = false;
  HICON m_icon = nullptr;  // kept while the notification area shows it
  int m_lastPercent = -1;
  bool m_lastError = false;
};

}  // namespace zandrel
