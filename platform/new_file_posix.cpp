/*
 * Creates a report file with one open call that refuses an existing name, then wraps the
 * descriptor in a stdio stream.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/new_file.h"
#include "platform/posix_retry.h"

namespace zandrel {

std::FILE* CreateNewFile(const std::string& path, int* errnum) {
  // O_EXCL with O_CREAT fails on any existing name, and O_NOFOLLOW refuses a link.
  const int fd = RetryOnInterrupt(
      [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); });
  if (fd == -1) {
    *errnum = errno;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    *errnum = errno;
    ::close(fd);
  }
  return file;
}

}  // namespace zandrel
