#include "platform/posix_cache_drop.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace zandrel {

namespace {

#ifdef __linux__
constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
#endif

// mountinfo escapes blanks, tabs, line breaks and backslashes as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd != -1) close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

int OpenForDrop(const std::string& path) {
  for (;;) {
    // O_NONBLOCK: a pipe in place of the file must not hang the call.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd != -1 || errno != EINTR) return fd;
  }
}

// True when some page of the regular file `fd` (of `bytes` bytes) is still
// in memory. A file that cannot be mapped (a FUSE file in direct mode) has
// no pages to keep.
bool AnyPageResident(int fd, uint64_t bytes) {
  if (bytes == 0) return false;
  void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  bool any = false;
  if (mincore(map, bytes, resident.data()) == 0) {
    for (unsigned char r : resident) any = any || (r & 1) != 0;
  }
  munmap(map, bytes);
  return any;
}

// Writes out and drops the cached pages of a regular file or block device.
bool DropPagesOf(const std::string& path) {
  Descriptor fd(OpenForDrop(path));
  if (fd.get() == -1) return false;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return false;
  const bool device = S_ISBLK(st.st_mode);
  if (!device && !S_ISREG(st.st_mode)) return false;
  // Dirty pages cannot be dropped; a failed flush shows up later, in reads.
  while (fdatasync(fd.get()) != 0 && errno == EINTR) {
  }
#ifdef BLKFLSBUF
  // Needs CAP_SYS_ADMIN; the advice below does the same for clean pages.
  if (device) ioctl(fd.get(), BLKFLSBUF, 0);
#endif
  if (posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED) != 0) return false;
  if (device) return true;
  const auto bytes = static_cast<uint64_t>(st.st_size);
  if (!AnyPageResident(fd.get(), bytes)) return true;
  // ext4 with data=journal keeps written pages until the journal lets go of
  // them: commit it, then try once more.
  syncfs(fd.get());
  posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
  return !AnyPageResident(fd.get(), bytes);
}

// For a loop device that reads its backing file through the page cache, the
// backing file's pages; true for any other device.
bool DropLoopBacking(dev_t device) {
  const std::string sys = "/sys/dev/block/" + std::to_string(major(device)) + ":" +
                          std::to_string(minor(device)) + "/loop/";
  const std::string backing = FirstLineOf(sys + "backing_file");
  if (backing.empty()) return true;  // no loop device
  if (FirstLineOf(sys + "dio") == "1") return true;
  return DropPagesOf(backing);
}

// The mount source of a FUSE driver that reads a device or an image file;
// such a driver reads through the source's page cache.
bool DropSourceOf(const MountEntry& mount) {
  struct stat st {};
  if (stat(mount.source.c_str(), &st) != 0) return false;
  if (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  if (!DropPagesOf(mount.source)) return false;
  return !S_ISBLK(st.st_mode) || DropLoopBacking(st.st_rdev);
}

// FUSE drivers that read their medium through the source device or file
// and keep no data cache of their own.
bool IsKnownBlockDriver(const std::string& type) {
  static const std::array<const char*, 9> kKnown = {
      "fuseblk",          "fuseblk.ntfs-3g", "fuse.ntfs-3g", "fuseblk.lowntfs-3g", "fuse.lowntfs-3g",
      "fuseblk.exfat",    "fuse.exfat",      "fuse.fusefat", "fuseblk.fusefat"};
  for (const char* known : kKnown) {
    if (type == known) return true;
  }
  return false;
}

bool IsFuse(const std::string& type) {
  return type == "fuse" || type == "fuseblk" || type.rfind("fuse.", 0) == 0 ||
         type.rfind("fuseblk.", 0) == 0;
}

}  // namespace

bool FindMount(const std::string& mountinfo, unsigned major, unsigned minor, MountEntry* entry) {
  const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
  std::istringstream lines(mountinfo);
  std::string line;
  bool found = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device;
    if (!(fields >> id >> parent >> device) || device != wanted) continue;
    std::string field;
    while (fields >> field && field != "-") {
    }
    MountEntry candidate;
    if (!(fields >> candidate.type >> candidate.source)) continue;
    fields >> candidate.options;
    candidate.type = Unescape(candidate.type);
    candidate.source = Unescape(candidate.source);
    *entry = candidate;
    found = true;  // the last one: a later mount over the same device wins
  }
  return found;
}

bool HasMountOption(const std::string& options, const std::string& option) {
  std::istringstream parts(options);
  std::string part;
  while (std::getline(parts, part, ',')) {
    if (part == option) return true;
  }
  return false;
}

bool DropCachedDataOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
#ifdef __linux__
  struct statfs fs {};
  if (statfs(path.c_str(), &fs) != 0) return false;
  // The memory is the medium.
  if (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC) return true;
  MountEntry mount;
  const bool known =
      FindMount(ReadWholeFile("/proc/self/mountinfo"), major(st.st_dev), minor(st.st_dev), &mount);
  const bool fuse = fs.f_type == kFuseMagic || (known && IsFuse(mount.type));
  if (!DropPagesOf(path)) return false;
  if (fuse) return known && IsKnownBlockDriver(mount.type) && DropSourceOf(mount);
  if (!known) return true;
  struct stat source {};
  if (stat(mount.source.c_str(), &source) == 0 && S_ISBLK(source.st_mode)) {
    return DropLoopBacking(source.st_rdev);
  }
  return true;
#else
  return DropPagesOf(path);
#endif
}

}  // namespace zandrel
