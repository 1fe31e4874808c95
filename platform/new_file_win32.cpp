/*
 * Creates a report file through the wide-character CRT, so a UTF-8 path reaches the system intact,
 * and wraps the descriptor in a binary stdio stream.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/new_file.h"
#include "platform/win32_platform.h"

namespace zandrel {

std::FILE* CreateNewFile(const std::string& path, int* errnum) {
  std::wstring wide;
  if (!WidenUtf8(path, &wide)) {
    *errnum = EINVAL;
    return nullptr;
  }
  // _O_EXCL fails on any existing name, a link included.
  const int fd = ::_wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
  if (fd == -1) {
    *errnum = errno;
    return nullptr;
  }
  std::FILE* file = ::_fdopen(fd, "wb");
  // Closes the descriptor here when no stream took it over.
  if (!file) {
    *errnum = errno;
    ::_close(fd);
  }
  return file;
}

}  // namespace zandrel
