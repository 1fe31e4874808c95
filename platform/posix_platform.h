// The POSIX backend of the platform layer (Linux first, macOS kept in reach).
//
// Files are opened with direct I/O (O_DIRECT; F_NOCACHE on macOS). Where the
// filesystem refuses it, the file falls back to buffered transfers that still
// read from the medium: readahead is off, every read drops the pages it
// read, opening a file for reading drops whatever of it is cached, and Flush
// drops the whole file after fsync. File::IsDirect() tells which mode a file
// is in.
//
// DropCachedData knows the stack under the file (posix_cache_drop.h).
//
// Exclusive use: every opened or created file carries flock(LOCK_EX), taken
// without waiting. A file whose lock another open file (of this or another
// process) holds fails with kSharingViolation and the native code EBUSY
// ("Device or resource busy"). On a filesystem without flock support the file
// is used unlocked rather than refused.
//
// Symbolic links: CreateNew never follows one at the last component (a link
// there, even a dangling one, fails with kFileExists and its target stays
// untouched). OpenExisting follows none either, and refuses anything but a
// regular file (a folder fails with EISDIR, kAccessDenied; a link, device,
// pipe or socket with EINVAL, kOther).
//
// Folders (OpenFolder): one descriptor of the folder (O_DIRECTORY), every
// file call relative to it (openat and fstatat without following a link,
// unlinkat, fdopendir on a copy); the space and the volume are those of the
// descriptor. DropCachedData opens the file in the folder and finds the
// stack below it through /proc/self/fd.
//
// File::Queue runs on io_uring where the kernel allows it and the file is in
// direct mode, else on threads (transfer_queue.h).
//
// A Write that fails after part of it reached the file cuts the file back to
// its length before the call, so a failed write transfers nothing. Writable
// files exist only through CreateNew, so only files of this run are cut.
//
// errno values map to conditions in one place: ENOSPC, EDQUOT: kDiskFull;
// ENOENT, ENOTDIR: kFileNotFound; EEXIST: kFileExists; EACCES, EPERM, EROFS,
// EISDIR: kAccessDenied; EWOULDBLOCK, EBUSY: kSharingViolation; EIO:
// kIoError; everything else kOther. The code is the errno value.
// A call that a signal interrupts is retried in one place (posix_retry.h).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace zandrel {

class PosixPlatform final : public Platform {
 public:
  struct Options {
    // Never ask for direct I/O: every file takes the buffered fallback, as on
    // a filesystem that refuses direct I/O. For tests.
    bool forceBuffered = false;
    // File::Queue always takes the threaded queue, never io_uring. For tests.
    bool threadedQueue = false;
    // io_uring writes past a file's end lengthen the file first on every
    // filesystem, not only where that is measured to help. For tests.
    bool lengthenBeforeWrites = false;
  };

  PosixPlatform() : PosixPlatform(Options{}) {}
  explicit PosixPlatform(Options options);

  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override;
  std::string ErrorText(const SystemError& err) override;
  char Separator() const override { return '/'; }
  // Through udisks (posix_system_bus.h), for a user other than root only:
  // root drops every cache itself.
  bool RemountVolume(const std::string& path, std::string* newPath) override;

 private:
  Options m_options;
};

// The file descriptor of a file that a PosixPlatform opened, -1 for any other
// File. For tests that inspect the descriptor's flags.
int NativeDescriptor(const File& file);

}  // namespace zandrel
