// Drives a running zandrel.exe from another process, as a user would: by
// messages to the control numbers of its dialogs, reading back what they
// show (texts, enabled and check states, pixels of the screen).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zandrel::gui_test {

using namespace std::chrono_literals;

// Waits until `done` holds, checking every 50 ms; false after `timeout`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

// The text of a window (control or dialog) as UTF-8.
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
bool ItemEnabled(HWND dialog, int id);
bool ItemChecked(HWND dialog, int id);
// Posts a click to a button, so that a modal loop it opens does not block
// the driver.
void Click(HWND dialog, int id);
// Sets a control's text (an edit field sends EN_CHANGE as after typing).
void SetItemText(HWND dialog, int id, const std::string& utf8);

// The colour of a pixel of the screen, `x`, `y` within `window`'s client
// area.
COLORREF ClientPixel(HWND window, int x, int y);
// Saves the window as it shows on the screen, frame included, as a 24-bit
// BMP file.
bool SaveWindowBitmap(HWND window, const std::string& path);
// How many pixels of the window on the screen have exactly `colour`.
size_t CountPixels(HWND window, COLORREF colour);

// One zandrel.exe process with its main dialog.
class ZandrelProcess {
 public:
  // Starts `exe` with `arguments` (already quoted) and waits up to three
  // minutes for its main dialog; Ok() is false when it did not come.
  ZandrelProcess(const std::wstring& exe, const std::wstring& arguments);
  // Closes the program, by force if it does not end by itself.
  ~ZandrelProcess();
  ZandrelProcess(const ZandrelProcess&) = delete;
  ZandrelProcess& operator=(const ZandrelProcess&) = delete;

  bool Ok() const { return m_main != nullptr; }
  HWND Main() const { return m_main; }
  // Visible top-level windows of the program other than the main dialog
  // whose caption is `caption`; nullptr when there is none.
  HWND FindWindowTitled(const std::string& caption) const;
  // A visible dialog holding a control numbered `id` (the progress dialog:
  // 1011), other than the main dialog.
  HWND FindDialogWith(int id) const;
  // The message box shown now, if any: a dialog with the box's text field.
  HWND FindMessageBox() const;
  static std::string MessageBoxText(HWND box);
  // Closes a message box with its OK button.
  static void CloseMessageBox(HWND box);
  // Waits until the process has ended; true when it did within `timeout`.
  bool WaitForExit(std::chrono::milliseconds timeout);

 private:
  std::vector<HWND> TopLevelWindows() const;

  PROCESS_INFORMATION m_process{};
  HWND m_main = nullptr;
};

}  // namespace zandrel::gui_test
