/*
 * Free functions reach a control of another process's dialog by its number, sending or posting
 * messages and reading back its text, its state and the pixels of the screen. ZandrelProcess
 * starts the program, finds its windows by listing the visible top-level windows owned by its
 * process id, and ends it. Text reads use SendMessageTimeoutW, so a hung program gives "<hung>"
 * instead of blocking the test. Both saving a BMP and counting pixels read a copy of the window's
 * screen rectangle in a 24-bit DIB.
 */
#include "tests/windows/gui/gui_driver.h"

#include "win32_ui/wide_text.h"

#include <cstdio>
#include <thread>
#include <vector>

namespace zandrel::gui_test {

namespace {

// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

// This carries the process id and the output vector through the single LPARAM of EnumWindows.
struct EnumState {
  DWORD processId;
  std::vector<HWND>* windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Other processes' windows and hidden ones are skipped, and returning TRUE keeps the enumeration
  // going in every case.
  if (owner == state->processId && IsWindowVisible(window)) state->windows->push_back(window);
  return TRUE;
}

bool IsDialog(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  // #32770 is the system class of dialog boxes, message boxes included; the 16-char buffer holds
  // its six characters and the terminator.
  return std::wstring(name) == L"#32770";
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // `done` is checked before the deadline, so a condition that holds right at the end still
  // counts; the wait can overshoot by one 50 ms sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  // A window whose thread hangs, or does not answer within five seconds, gives "<hung>" instead of
  // blocking the test.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<hung>";
  // The extra character is for the terminating null that WM_GETTEXT writes; `copied` excludes it,
  // so resize drops it. If the second call fails, `copied` stays 0 and the text is empty.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      5000, &copied);
  text.resize(copied);
  return Utf8(text);
}

std::string ItemText(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  // A missing control gives a readable marker, so a test's comparison fails and shows it.
  return item ? WindowText(item) : "<no control " + std::to_string(id) + ">";
}

bool ItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

bool ItemChecked(HWND dialog, int id) {
  // BST_INDETERMINATE counts as not checked.
  return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void SetItemText(HWND dialog, int id, const std::string& utf8) {
  const std::wstring text = Wide(utf8);
  // The system marshals WM_SETTEXT across processes, so a pointer into this process's buffer is
  // valid for the call.
  SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

COLORREF ClientPixel(HWND window, int x, int y) {
  POINT point{x, y};
  // GetPixel reads the screen, so a window lying on top gives its own colour.
  ClientToScreen(window, &point);
  const HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

namespace {

// The window's pixels as the screen shows them, frame included: 24-bit
// rows, bottom-up, each padded to four bytes.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bits;
  // Each row of 3-byte pixels is rounded up to a multiple of four: a width of 5 gives 15 bytes,
  // stored as 16.
  size_t RowBytes() const { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
};

BITMAPINFOHEADER CaptureHeader(int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;  // bottom-up, as BMP files store it
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  return header;
}

Capture CaptureWindow(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  Capture capture;
  capture.width = frame.right - frame.left;
  capture.height = frame.bottom - frame.top;
  BITMAPINFO info{};
  info.bmiHeader = CaptureHeader(capture.width, capture.height);
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  // The copy comes from the screen, so the frame and anything covering the window are captured
  // too.
  BitBlt(memory, 0, 0, capture.width, capture.height, screen, frame.left, frame.top, SRCCOPY);
  // GdiFlush makes sure the blit has finished before the DIB's bits are read through the pointer.
  GdiFlush();
  const auto* first = static_cast<const unsigned char*>(bits);
  // The bits are copied out, so the bitmap can be freed below.
  capture.bits.assign(first, first + capture.RowBytes() * static_cast<size_t>(capture.height));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return capture;
}

}  // namespace

bool SaveWindowBitmap(HWND window, const std::string& path) {
  const Capture capture = CaptureWindow(window);
  BITMAPINFOHEADER info = CaptureHeader(capture.width, capture.height);
  info.biSizeImage = static_cast<DWORD>(capture.bits.size());
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  // The pixels follow the two headers directly: a 100 x 50 window gives 300 * 50 = 15000 bytes,
  // and bfSize = 14 + 40 + 15000 = 15054.
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = header.bfOffBits + info.biSizeImage;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool saved = std::fwrite(&header, sizeof(header), 1, file) == 1 && std::fwrite(&info, sizeof(info), 1, file) == 1 &&
               std::fwrite(capture.bits.data(), capture.bits.size(), 1, file) == 1;
  // fclose is checked as well, since buffered data is written then; the file is closed even when a
  // write failed.
  saved = std::fclose(file) == 0 && saved;
  return saved;
}

size_t CountPixels(HWND window, COLORREF colour) {
  const Capture capture = CaptureWindow(window);
  size_t count = 0;
  for (int y = 0; y < capture.height; ++y) {
    // Rows are walked in stored order, bottom-up, which does not matter for a count.
    const unsigned char* row = capture.bits.data() + capture.RowBytes() * static_cast<size_t>(y);
    for (int x = 0; x < capture.width; ++x) {
      const unsigned char* pixel = row + 3 * x;  // blue, green, red
      // The stored bytes are reordered into RGB() so they compare with a COLORREF.
      if (RGB(pixel[2], pixel[1], pixel[0]) == colour) ++count;
    }
  }
  return count;
}

ZandrelProcess::ZandrelProcess(const std::wstring& exe, const std::wstring& arguments) {
  // CreateProcessW may write into the command line, so it gets this mutable copy. The exe is
  // quoted as the first argument, and the arguments come already quoted.
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &m_process)) {
    std::fprintf(stderr, "cannot start zandrel.exe: error %lu\n", GetLastError());
    return;
  }
  // The main dialog is the dialog titled "Zandrel" that has control 1002. A failed wait leaves
  // m_main null, which Ok() reports.
  WaitUntil(
      [this] {
        for (HWND window : TopLevelWindows()) {
          if (IsDialog(window) && WindowText(window) == "Zandrel" && GetDlgItem(window, 1002)) {
            m_main = window;
            return true;
          }
        }
        return false;
      },
      // The first window of a fresh Wine prefix waits for its desktop and
      // font cache, which takes a minute on a busy machine.
      180s);
}

ZandrelProcess::~ZandrelProcess() {
  // A process that never started has a null handle and nothing to end or close.
  if (!m_process.hProcess) return;
  // IDCANCEL is posted rather than sent, so a modal loop in the program cannot block this
  // destructor.
  if (m_main) PostMessageW(m_main, WM_COMMAND, IDCANCEL, 0);
  // The program gets five seconds to end by itself and is then terminated; the second wait gives
  // termination time to complete before the handles are closed.
  if (!WaitForExit(5s)) TerminateProcess(m_process.hProcess, 1);
  WaitForSingleObject(m_process.hProcess, 5000);
  CloseHandle(m_process.hThread);
  CloseHandle(m_process.hProcess);
}

bool ZandrelProcess::WaitForExit(std::chrono::milliseconds timeout) {
  // Both WAIT_TIMEOUT and WAIT_FAILED give false.
  return WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

std::vector<HWND> ZandrelProcess::TopLevelWindows() const {
  std::vector<HWND> windows;
  EnumState state{m_process.dwProcessId, &windows};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&state));
  return windows;
}

HWND ZandrelProcess::FindWindowTitled(const std::string& caption) const {
  for (HWND window : TopLevelWindows()) {
    // The main dialog is skipped even when its caption matches.
    if (window != m_main && WindowText(window) == caption) return window;
  }
  return nullptr;
}

HWND ZandrelProcess::FindDialogWith(int id) const {
  for (HWND window : TopLevelWindows()) {
    if (window != m_main && IsDialog(window) && GetDlgItem(window, id)) return window;
  }
  return nullptr;
}

HWND ZandrelProcess::FindMessageBox() const { return FindDialogWith(kMessageBoxTextId); }

std::string ZandrelProcess::MessageBoxText(HWND box) { return ItemText(box, kMessageBoxTextId); }

// The OK click is posted, so this returns before the box has closed.
void ZandrelProcess::CloseMessageBox(HWND box) { Click(box, IDOK); }

}  // namespace zandrel::gui_test
