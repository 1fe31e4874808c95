#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix_cache_drop.h"
#include "platform/posix_retry.h"
#include "platform/posix_system_bus.h"
#include "platform/posix_uring_queue.h"
#include "platform/error_conditions.h"
#include "platform/folder_names.h"
#include "platform/system_services.h"

namespace zandrel {
namespace {

bool Fail(SystemError* err, int errnum) {
  *err = ErrorFromErrno(errnum);
  return false;
}

// strerror_r comes in two flavours: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* StrErrorResult(const char* text, const char*) { return text; }
[[maybe_unused]] const char* StrErrorResult(int rc, const char* buffer) {
  return rc == 0 ? buffer : "Unknown error";
}

void DropCachedPages(int fd, off_t offset, off_t length) {
#ifdef POSIX_FADV_DONTNEED
  posix_fadvise(fd, offset, length, POSIX_FADV_DONTNEED);
#else
  (void)fd, (void)offset, (void)length;
#endif
}

// Turns on direct I/O for an open descriptor. Done after the open rather than
// with O_DIRECT in it: Linux checks O_DIRECT only after O_CREAT has made the
// file, so a refusing filesystem would leave a new file behind that a
// buffered retry with O_EXCL could no longer create.
bool EnableDirectIo(int fd) {
#if defined(O_DIRECT)
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
#elif defined(F_NOCACHE)
  return fcntl(fd, F_NOCACHE, 1) == 0;
#else
  (void)fd;
  return false;
#endif
}

// ext4 waits for each direct write that extends a file before it starts
// the next one (under the inode's lock): queued writes past the end go one
// at a time. Measured on a RAM-backed loop device, 1 MiB writes 16 in
// flight: 1.2 to 2.6 GiB/s extending, 4.6 to 7.6 GiB/s into a file
// lengthened first (bench/README.md).
bool TakesWritesPastTheEndOneByOne(int fd) {
#if defined(__linux__)
  struct statfs fs {};
  return fstatfs(fd, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC;
#else
  (void)fd;
  return false;
#endif
}

// flock without waiting. False with *errnum set when the file is held or the
// lock failed otherwise; a filesystem without flock leaves the file unlocked.
bool LockExclusive(int fd, int* errnum) {
  if (RetryOnInterrupt([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) return true;
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP) return true;
  *errnum = errno;
  return false;
}

// For calls whose failure changes nothing the caller could act on.
void IgnoreFailure(int) {}

// `dirfd` is a folder's descriptor, or AT_FDCWD for a full path.
int OpenRetrying(int dirfd, const char* path, int flags, mode_t mode) {
  return RetryOnInterrupt([&] { return openat(dirfd, path, flags, mode); });
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, bool direct, const PosixPlatform::Options& options)
      : m_fd(fd),
        m_direct(direct),
        m_threadedQueue(options.threadedQueue),
        m_lengthenBeforeWrites(options.lengthenBeforeWrites) {}
  ~PosixFile() override {
    if (m_fd == -1) return;
    GiveBackReserve();
    close(m_fd);
  }

  bool Read(void* buffer, size_t len, uint64_t offset, size_t* got, SystemError* err) override {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t total = 0;
    while (total < len) {
      const ssize_t n = RetryOnInterrupt(
          [&] { return pread(m_fd, bytes + total, len - total, Offset(offset + total)); });
      if (n < 0) return Fail(err, errno);
      if (n == 0) break;
      total += static_cast<size_t>(n);
      // A direct read ends short of a page only at the file's tail; reading
      // on would start at an unaligned offset.
      if (m_direct && static_cast<size_t>(n) % PageSize() != 0) break;
    }
    if (!m_direct && total > 0) DropCachedPages(m_fd, Offset(offset), Offset(total));
    *got = total;
    return true;
  }

  bool Write(const void* buffer, size_t len, SystemError* err) override {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < len) {
      const ssize_t n = RetryOnInterrupt(
          [&] { return pwrite(m_fd, bytes + done, len - done, Offset(m_position + done)); });
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      const int errnum = n < 0 ? errno : ENOSPC;
      if (done > 0) UndoPartialWrite();
      return Fail(err, errnum);
    }
    m_position += len;
    m_length = std::max(m_length, m_position);
    return true;
  }

  bool Flush(SystemError* err) override {
    if (RetryOnInterrupt([&] { return fsync(m_fd); }) != 0) return Fail(err, errno);
    if (!m_direct) DropCachedPages(m_fd, 0, 0);
    return true;
  }

  bool Close(SystemError* err) override {
    GiveBackReserve();
    const int fd = m_fd;
    m_fd = -1;
    // After EINTR the descriptor is gone all the same; retrying could close
    // a descriptor that another thread has opened meanwhile.
    if (close(fd) != 0 && errno != EINTR) return Fail(err, errno);
    return true;
  }

  bool Size(uint64_t* bytes, SystemError* err) override {
    struct stat st {};
    if (fstat(m_fd, &st) != 0) return Fail(err, errno);
    *bytes = static_cast<uint64_t>(st.st_size);
    return true;
  }

  // Without it, direct writes that extend the file and run side by side
  // (io_uring) may each be given their blocks in whatever order they get
  // the inode: the file ends up scattered over the medium in pieces.
  void Reserve(uint64_t end) override {
    if (end <= m_reserved) return;
    const int done = fallocate(m_fd, FALLOC_FL_KEEP_SIZE, Offset(m_reserved), Offset(end - m_reserved));
    // Running out of space may leave part of it set aside all the same.
    if (done == 0 || errno == ENOSPC) m_reserved = end;
  }

  bool IsDirect() const override { return m_direct; }

  // io_uring moves the data straight between the medium and the buffer; a
  // buffered file needs the cache dropping of Read and Write.
  std::unique_ptr<TransferQueue> Queue(size_t depth) override {
    if (m_direct && !m_threadedQueue) {
      if (auto queue = MakeUringQueue(m_fd, depth,
                                     m_lengthenBeforeWrites || TakesWritesPastTheEndOneByOne(m_fd))) return queue;
    }
    return MakeThreadedQueue(*this, depth);
  }

  int Descriptor() const { return m_fd; }

  // The file's length as this run has written it; a new file starts empty.
  void SetLength(uint64_t length) { m_length = length; }

 private:
  static off_t Offset(uint64_t value) { return static_cast<off_t>(value); }

  // Blocks set aside past the end of the file are freed by cutting it to
  // the length it has.
  void GiveBackReserve() {
    if (m_reserved == 0) return;
    m_reserved = 0;
    struct stat st {};
    if (fstat(m_fd, &st) == 0) IgnoreFailure(ftruncate(m_fd, st.st_size));
  }

  void UndoPartialWrite() {
    // The write's own error is what the caller needs to see.
    if (m_position >= m_length) IgnoreFailure(ftruncate(m_fd, Offset(m_length)));
  }

  int m_fd;
  bool m_direct;
  bool m_threadedQueue;
  bool m_lengthenBeforeWrites;
  uint64_t m_position = 0;
  uint64_t m_reserved = 0;  // the file's space is set aside up to here
  uint64_t m_length = UINT64_MAX;  // unknown: a file opened for reading is never cut
};

bool AnyEntryWithExtension(DIR* folder, const std::string& extension) {
  while (const dirent* entry = readdir(folder)) {
    if (HasExtension(entry->d_name, extension)) return true;
  }
  return false;
}

void StoreSpace(const struct statvfs& vfs, uint64_t* freeBytes, uint64_t* totalBytes) {
  const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (freeBytes != nullptr) *freeBytes = static_cast<uint64_t>(vfs.f_bavail) * unit;
  if (totalBytes != nullptr) *totalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
}

std::unique_ptr<File> CreateAt(int dirfd, const std::string& path, const PosixPlatform::Options& options,
                               SystemError* err) {
  // O_EXCL refuses any existing name, a symbolic link (even a dangling one)
  // included; O_NOFOLLOW says the same once more.
  const int fd =
      OpenRetrying(dirfd, path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0666);
  if (fd == -1) {
    Fail(err, errno);
    return nullptr;
  }
  // Lock before anything else. Another run that opens the new file between
  // the open and the lock wins it, and this run reports a sharing violation;
  // the empty file stays.
  int errnum = 0;
  if (!LockExclusive(fd, &errnum)) {
    close(fd);
    Fail(err, errnum);
    return nullptr;
  }
  const bool direct = !options.forceBuffered && EnableDirectIo(fd);
  auto file = std::make_unique<PosixFile>(fd, direct, options);
  file->SetLength(0);
  return file;
}

std::unique_ptr<File> OpenAt(int dirfd, const std::string& path, const PosixPlatform::Options& options,
                             bool forUpdate, SystemError* err) {
  // Only a regular file is a test file. Look before opening, without
  // following a symbolic link: opening a pipe would disturb its writer, and
  // a link could lead to a device or to another folder's files.
  struct stat seen {};
  if (fstatat(dirfd, path.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail(err, errno);
    return nullptr;
  }
  if (S_ISDIR(seen.st_mode)) {
    Fail(err, EISDIR);
    return nullptr;
  }
  if (!S_ISREG(seen.st_mode)) {
    Fail(err, EINVAL);
    return nullptr;
  }
  // O_NOFOLLOW and O_NONBLOCK: should the name be swapped for a link or a
  // pipe after the look, the open neither follows nor hangs.
  const int fd = OpenRetrying(dirfd, path.c_str(),
                              (forUpdate ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd == -1) {
    Fail(err, errno == ELOOP ? EINVAL : errno);
    return nullptr;
  }
  auto refuse = [&](int errnum) -> std::unique_ptr<File> {
    close(fd);
    Fail(err, errnum);
    return nullptr;
  };
  struct stat st {};
  if (fstat(fd, &st) != 0) return refuse(errno);
  if (S_ISDIR(st.st_mode)) return refuse(EISDIR);
  if (!S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) return refuse(EINVAL);
  int errnum = 0;
  if (!LockExclusive(fd, &errnum)) return refuse(errnum);
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);

  const bool direct = !options.forceBuffered && EnableDirectIo(fd);
  if (!direct) {
#ifdef POSIX_FADV_RANDOM
    // No readahead: a page read ahead would serve a later read from memory.
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
#endif
#ifdef POSIX_FADV_DONTNEED
    // Dirty pages cannot be dropped; write them out first.
    IgnoreFailure(fdatasync(fd));
    DropCachedPages(fd, 0, 0);
#endif
  }
  return std::make_unique<PosixFile>(fd, direct, options);
}


// The folder held through kFolderHoldName, locked with flock. A file this
// hold created goes while still locked: a run that opened it just before
// finds, once it has the lock, that the name leads elsewhere, and takes the
// hold anew. A file that was there already (left by a killed run) stays:
// Zandrel removes no file it did not create.
class PosixFolderHold final : public FolderHold {
 public:
  // -1 for both: granted without a file (a folder that admits none).
  PosixFolderHold(int dirfd, int fd, bool created) : m_dirfd(dirfd), m_fd(fd), m_created(created) {}
  ~PosixFolderHold() override {
    if (m_fd != -1) {
      if (m_created && NameLeadsTo(m_dirfd, m_fd)) IgnoreFailure(unlinkat(m_dirfd, kFolderHoldName, 0));
      close(m_fd);
    }
    if (m_dirfd != -1) close(m_dirfd);
  }

  // Whether kFolderHoldName in the folder is the open file `fd` itself.
  static bool NameLeadsTo(int dirfd, int fd) {
    struct stat open {}, named {};
    return fstat(fd, &open) == 0 && fstatat(dirfd, kFolderHoldName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
  }

 private:
  int m_dirfd;
  int m_fd;
  bool m_created;
};

// Opens kFolderHoldName without following a link or waiting on a pipe,
// creating it when `create`.
int OpenHoldFile(int dirfd, bool create) {
  return OpenRetrying(dirfd, kFolderHoldName,
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
}

bool HoldFolderAt(int dirfd, std::unique_ptr<FolderHold>* hold, SystemError* err) {
  // Each try that fails to keep its file lost it to a holder that was just
  // leaving; a few suffice unless runs come and go without pause.
  for (int attempt = 0; attempt < 16; ++attempt) {
    int fd = OpenRetrying(dirfd, kFolderHoldName,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_CREAT | O_EXCL, 0644);
    const bool created = fd != -1;
    if (fd == -1 && errno == EEXIST) fd = OpenHoldFile(dirfd, false);
    if (fd == -1 && errno == ENOENT) continue;  // gone between the two opens
    if (fd == -1 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
      // A lock file that is there can still be locked for reading.
      fd = OpenHoldFile(dirfd, false);
      if (fd == -1 && errno == ENOENT) {
        *hold = std::make_unique<PosixFolderHold>(-1, -1, false);
        return true;
      }
    }
    if (fd == -1) return Fail(err, errno == ELOOP ? EINVAL : errno);
    struct stat st {};
    const int statError = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (statError != 0) {
      close(fd);
      return Fail(err, statError);
    }
    int errnum = 0;
    if (!LockExclusive(fd, &errnum)) {
      close(fd);
      return Fail(err, errnum);
    }
    if (PosixFolderHold::NameLeadsTo(dirfd, fd)) {
      const int ownDir = RetryOnInterrupt([&] { return fcntl(dirfd, F_DUPFD_CLOEXEC, 0); });
      if (ownDir == -1) {
        const int dupError = errno;
        close(fd);
        return Fail(err, dupError);
      }
      *hold = std::make_unique<PosixFolderHold>(ownDir, fd, created);
      return true;
    }
    close(fd);
  }
  return Fail(err, EBUSY);
}

bool FolderHeldAt(int dirfd) {
  const int fd = OpenHoldFile(dirfd, false);
  if (fd == -1) return false;
  struct stat st {};
  // A shared lock: looks of two status queries never meet.
  const bool held = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    RetryOnInterrupt([&] { return flock(fd, LOCK_SH | LOCK_NB); }) != 0 &&
                    errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// Where the cache-drop code can reopen an open descriptor by a path.
std::string DescriptorPath(int fd) {
#ifdef __linux__
  return "/proc/self/fd/" + std::to_string(fd);
#else
  return "/dev/fd/" + std::to_string(fd);
#endif
}

// The device of `path`, when it can be read.
bool DeviceOf(const char* path, dev_t* device) {
  struct stat st {};
  if (path == nullptr || *path == '\0' || stat(path, &st) != 0) return false;
  *device = st.st_dev;
  return true;
}

// The home folder of the user the process runs for: $HOME, else the
// password database's entry.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return std::string();
}

class PosixFolder final : public Folder {
 public:
  PosixFolder(int fd, PosixPlatform::Options options) : m_fd(fd), m_options(options) {}
  ~PosixFolder() override { close(m_fd); }

  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    if (!IsPlainName(name)) return Refuse(err);
    return CreateAt(m_fd, name, m_options, err);
  }

  std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) override {
    if (!IsPlainName(name)) return Refuse(err);
    return OpenAt(m_fd, name, m_options, false, err);
  }

  std::unique_ptr<File> OpenForUpdate(const std::string& name, SystemError* err) override {
    if (!IsPlainName(name)) return Refuse(err);
    return OpenAt(m_fd, name, m_options, true, err);
  }

  bool DropCachedData(const std::string& name) override {
    if (!IsPlainName(name)) return false;
    // The file is taken from this folder; only the stack below it is found
    // by path, through the open descriptor.
    const int fd = OpenRetrying(m_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd == -1) return false;
    struct stat st {};
    const bool dropped = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         DropCachedDataOf(DescriptorPath(fd), !m_options.forceBuffered);
    close(fd);
    return dropped;
  }

  bool RemoveFile(const std::string& name, SystemError* err) override {
    if (!IsPlainName(name)) return Fail(err, EINVAL);
    if (unlinkat(m_fd, name.c_str(), 0) != 0) return Fail(err, errno);
    return true;
  }

  bool AnyNameWithExtension(const std::string& extension) override {
    const int copy = dup(m_fd);
    if (copy == -1) return false;
    DIR* folder = fdopendir(copy);
    if (folder == nullptr) {
      close(copy);
      return false;
    }
    // The copy shares its position with m_fd; an earlier listing left it at
    // the end.
    rewinddir(folder);
    const bool found = AnyEntryWithExtension(folder, extension);
    closedir(folder);
    return found;
  }

  std::vector<std::string> NamesWithExtension(const std::string& extension) override {
    std::vector<std::string> names;
    const int copy = dup(m_fd);
    if (copy == -1) return names;
    DIR* folder = fdopendir(copy);
    if (folder == nullptr) {
      close(copy);
      return names;
    }
    rewinddir(folder);
    while (const dirent* entry = readdir(folder)) {
      if (HasExtension(entry->d_name, extension)) names.emplace_back(entry->d_name);
    }
    closedir(folder);
    return names;
  }

  bool VolumeSpace(uint64_t* freeBytes, uint64_t* totalBytes, SystemError* err) override {
    struct statvfs vfs {};
    if (RetryOnInterrupt([&] { return fstatvfs(m_fd, &vfs); }) != 0) return Fail(err, errno);
    StoreSpace(vfs, freeBytes, totalBytes);
    return true;
  }

  bool VolumeId(uint64_t* id, SystemError* err) override {
    struct stat st {};
    if (fstat(m_fd, &st) != 0) return Fail(err, errno);
    // A removed folder lies on no volume any more, though its descriptor
    // still answers.
    if (st.st_nlink == 0) return Fail(err, ENOENT);
    *id = static_cast<uint64_t>(st.st_dev);
    return true;
  }

  bool HoldForRun(std::unique_ptr<FolderHold>* hold, SystemError* err) override {
    return HoldFolderAt(m_fd, hold, err);
  }

  bool HeldForRun() override { return FolderHeldAt(m_fd); }

  bool MayUse(bool forWriting) override {
    const int mode = R_OK | X_OK | (forWriting ? W_OK : 0);
    return faccessat(m_fd, ".", mode, 0) == 0;
  }

  bool OnSystemVolume() override {
    struct stat st {};
    if (fstat(m_fd, &st) != 0) return false;
    dev_t system = 0;
    if (DeviceOf("/", &system) && system == st.st_dev) return true;
    const std::string home = HomeFolder();
    return DeviceOf(home.c_str(), &system) && system == st.st_dev;
  }

 private:
  static std::unique_ptr<File> Refuse(SystemError* err) {
    Fail(err, EINVAL);
    return nullptr;
  }

  int m_fd;
  PosixPlatform::Options m_options;
};

}  // namespace

PosixPlatform::PosixPlatform(Options options) : m_options(options) {}

std::unique_ptr<Folder> PosixPlatform::OpenFolder(const std::string& path, SystemError* err) {
  const int fd = OpenRetrying(AT_FDCWD, path.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC, 0);
  if (fd == -1) {
    Fail(err, errno);
    return nullptr;
  }
  return std::make_unique<PosixFolder>(fd, m_options);
}

bool PosixPlatform::RemountVolume(const std::string& path, std::string* newPath) {
  if (geteuid() == 0) return false;
  MountPlace place;
  std::string mountPoint;
  if (!FindMountPlaceOf(path, &place) || !RemountThroughUdisks(place.source, &mountPoint)) return false;
  *newPath = mountPoint + place.below;
  return true;
}

std::string PosixPlatform::ErrorText(const SystemError& err) {
  char buffer[256] = {};
  std::string text = StrErrorResult(
      strerror_r(static_cast<int>(err.code), buffer, sizeof buffer), buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

int NativeDescriptor(const File& file) {
  const auto* posix = dynamic_cast<const PosixFile*>(&file);
  return posix != nullptr ? posix->Descriptor() : -1;
}

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace zandrel
