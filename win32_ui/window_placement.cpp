#include "win32_ui/window_placement.h"

#include <algorithm>

namespace zandrel {

namespace {

// Left or top edge of a span of `size` centred over [from, to), then moved
// inside [low, high) as far as it fits.
LONG Centred(LONG from, LONG to, LONG size, LONG low, LONG high) {
  const LONG middle = from + (to - from - size) / 2;
  return std::max(low, std::min(middle, high - size));
}

// The message box this thread is about to show: the system makes it, so
// it is caught as it is first activated. One box at a time per thread.
thread_local HHOOK t_boxHook = nullptr;

LRESULT CALLBACK CentreOnActivate(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = t_boxHook;
  if (code == HCBT_ACTIVATE) {
    t_boxHook = nullptr;
    UnhookWindowsHookEx(hook);
    CentreWindow(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void CentreWindow(HWND window) {
  const HWND owner = GetWindow(window, GW_OWNER);
  const bool overOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  RECT over = work;
  if (overOwner) GetWindowRect(owner, &over);
  RECT frame;
  if (!GetWindowRect(window, &frame)) return;
  const LONG width = frame.right - frame.left;
  const LONG height = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, Centred(over.left, over.right, width, work.left, work.right),
               Centred(over.top, over.bottom, height, work.top, work.bottom), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CentredMessageBox(HWND owner, const wchar_t* text, const wchar_t* title, UINT type) {
  t_boxHook = SetWindowsHookExW(WH_CBT, &CentreOnActivate, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text, title, type);
  if (t_boxHook) {  // never activated
    UnhookWindowsHookEx(t_boxHook);
    t_boxHook = nullptr;
  }
  return answer;
}

}  // namespace zandrel
