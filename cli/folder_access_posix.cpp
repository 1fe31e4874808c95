/*
 * Uses is_directory, then access(2): listing a folder needs read and search rights, and writing
 * adds W_OK.
 */
#include <unistd.h>

#include <filesystem>

#include "cli/folder_access.h"

namespace zandrel::cli {

bool IsUsableFolder(const std::string& path, bool forWriting) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_directory(path, error)) return false;
  const int mode = R_OK | X_OK | (forWriting ? W_OK : 0);
  return ::access(path.c_str(), mode) == 0;
}

}  // namespace zandrel::cli
