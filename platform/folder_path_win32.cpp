/*
 * Resolves a UTF-8 folder path through GetFullPathNameW and returns the input unchanged whenever
 * it cannot be widened or resolved.
 */
#include "platform/folder_path.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32_platform.h"

namespace zandrel {

std::string ResolvedFolderPath(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !WidenUtf8(path, &wide)) return path;
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return path;
  if (wide.size() == 2 && wide[1] == L':') wide.push_back(L'\\');
  std::wstring full(MAX_PATH, L'\0');
  // When MAX_PATH characters are too few, the call returns the size it needs, terminator included,
  // so the buffer grows to that size and the call repeats until the result fits.
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                     nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return NarrowToUtf8(full);
    }
    full.resize(n);
  }
}

}  // namespace zandrel
