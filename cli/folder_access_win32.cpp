#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "cli/folder_access.h"
#include "platform/win32_platform.h"

namespace zandrel::cli {

bool IsUsableFolder(const std::string& path, bool forWriting) {
  std::wstring folder;
  SystemError err;
  if (!SystemPath(path, &folder, &err)) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  // Opening the folder for the rights the command needs lets the system
  // check them against its security settings.
  const DWORD access = FILE_LIST_DIRECTORY | (forWriting ? FILE_ADD_FILE : 0);
  HANDLE handle = CreateFileW(folder.c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace zandrel::cli
