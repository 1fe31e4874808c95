// The Windows backend of the platform layer.
//
// Paths are UTF-8 inside the program and UTF-16 at the system boundary. Every
// path is made absolute (GetFullPathNameW, which also turns '/' into '\') and
// given the "\\?\" prefix, so that folders deeper than MAX_PATH work; a path
// that even the prefixed form cannot hold fails with the system's
// ERROR_FILENAME_EXCED_RANGE.
//
// Files are opened with share mode 0 (no other handle, of this or another
// process, can open them meanwhile: a second open fails with
// ERROR_SHARING_VIOLATION) and FILE_FLAG_NO_BUFFERING, so transfers bypass
// the system cache; the engine's page-aligned buffers and unit sizes are
// multiples of every sector size in use. Handles are overlapped so that
// several threads can read one file at their own offsets at the same time;
// every call still waits for its transfer.
//
// CREATE_NEW fails on any existing name, a symbolic link included, so a new
// test file never writes through a link. OpenExisting refuses anything but a
// file on a disk (a folder fails with ERROR_ACCESS_DENIED, a device or pipe
// with ERROR_BAD_FILE_TYPE).
//
// OpenFolder holds a handle to the folder whose share mode leaves out
// FILE_SHARE_DELETE: while a run holds it, the folder can be neither renamed
// nor removed. Its files are opened by path and then checked against the
// folder (GetFinalPathNameByHandleW, the paths on the volume's device, which
// need no drive letter), so a junction that was swapped in before the handle
// was taken is refused (ERROR_CANT_ACCESS_FILE; a new file found elsewhere
// is deleted again). Where the system cannot tell a file's path, the open
// fails with the system's code for that.
//
// DropCachedData flushes the file and answers true only on a local drive
// with a file system of the system's own drivers (windows_volume_class.h):
// a file server or a user-mode file system may answer unbuffered reads
// from a cache of its own.
//
// Error codes map to conditions in one place (Win32Error in the .cpp); the
// code kept is the GetLastError value, and ErrorText is FormatMessageW's text
// in the system's language.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace zandrel {

class Win32Platform final : public Platform {
 public:
  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override;
  std::string ErrorText(const SystemError& err) override;
  char Separator() const override { return '\\'; }
};

// The error condition of a Win32 error code (GetLastError).
SystemError Win32Error(uint32_t code);

// UTF-8 to UTF-16 and back. False (ERROR_NO_UNICODE_TRANSLATION) for bytes
// that are not UTF-8.
bool WidenUtf8(const std::string& text, std::wstring* wide);
std::string NarrowToUtf8(const std::wstring& wide);

// The form of a UTF-8 path that the wide file calls take: absolute, with '\'
// separators and the "\\?\" (or "\\?\UNC\") prefix.
bool SystemPath(const std::string& path, std::wstring* result, SystemError* err);

}  // namespace zandrel
