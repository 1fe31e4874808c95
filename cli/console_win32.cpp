/*
 * Windows side of the console channels. Streams are switched to binary at the start. Text bound
 * for a console window is widened to UTF-16 and written with WriteConsoleW; everything else goes
 * out as raw UTF-8 bytes, and arguments are rebuilt from the UTF-16 command line.
 */
#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/console.h"
#include "platform/win32_platform.h"

namespace zandrel::cli {

namespace {

// The console behind `stream`, or null when it goes to a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails on files and pipes, which is how a console handle is told apart from
  // them.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

void PrepareConsole() {
  _doserrno = 0;  // OutputErrorText reads what a failed write leaves
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

void WriteText(std::FILE* stream, std::string_view text) {
  HANDLE console = ConsoleOf(stream);
  std::wstring wide;
  // Text that cannot be widened falls back to raw bytes rather than being dropped.
  if (console == nullptr || !WidenUtf8(std::string(text), &wide)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  // What the C library still holds must come out first.
  std::fflush(stream);
  const wchar_t* rest = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    // At most 8192 UTF-16 units per call; after a partial write the loop advances by what was
    // written.
    const auto chunk = static_cast<DWORD>(std::min<size_t>(left, 8192));
    if (!WriteConsoleW(console, rest, chunk, &written, nullptr) || written == 0) return;
    rest += written;
    left -= written;
  }
}

std::string OutputErrorText(int error) {
  const auto code = static_cast<uint32_t>(_doserrno);
  // Takes precedence over errno because PrepareConsole reset it to 0, so any nonzero value came
  // from a later failed call.
  if (code != 0) return SystemPlatform().ErrorText(Win32Error(code));
  return error != 0 ? std::strerror(error) : "?";
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(NarrowToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace zandrel::cli
