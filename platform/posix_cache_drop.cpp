#include "platform/posix_cache_drop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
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

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/posix_retry.h"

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
  // O_NONBLOCK: a pipe in place of the file must not hang the call.
  return RetryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
}

// Piece by piece, to stop at the first page found: the backing file of a
// loop device on tmpfs is resident as a whole, and looking up every page
// of it costs more CPU than reading the test file.
constexpr uint64_t kPieceBytes = uint64_t{64} << 20;

#if defined(__linux__) && (defined(SYS_cachestat) || defined(__x86_64__) || defined(__aarch64__))
#define ZANDREL_HAVE_CACHESTAT 1
// cachestat(2), Linux 6.5 on; older headers know neither the call nor its
// structures, which are the kernel's interface and fixed (the call's number
// is the same on these architectures).
#ifdef SYS_cachestat
constexpr long kCachestatCall = SYS_cachestat;
#else
constexpr long kCachestatCall = 451;
#endif
struct CachestatRange {
  uint64_t off;
  uint64_t len;
};
struct Cachestat {
  uint64_t nr_cache;
  uint64_t nr_dirty;
  uint64_t nr_writeback;
  uint64_t nr_evicted;
  uint64_t nr_recently_evicted;
};

// Whether some page of `fd` up to `bytes` is in memory, counted without a
// mapping: nothing is walked where nothing is cached, where mincore looks
// at every page of the file. -1 where the kernel does not have the call.
int CachedPagesByCount(int fd, uint64_t bytes) {
  for (uint64_t at = 0; at < bytes; at += kPieceBytes) {
    CachestatRange range{at, std::min(bytes - at, kPieceBytes)};
    Cachestat stat{};
    if (syscall(kCachestatCall, fd, &range, &stat, 0) != 0) return -1;
    if (stat.nr_cache > 0) return 1;
  }
  return 0;
}
#endif

// True when some page of the regular file `fd` (of `bytes` bytes) is still
// in memory. A file that cannot be mapped (a FUSE file in direct mode) has
// no pages to keep.
bool AnyPageResident(int fd, uint64_t bytes) {
  if (bytes == 0) return false;
#ifdef ZANDREL_HAVE_CACHESTAT
  const int counted = CachedPagesByCount(fd, bytes);
  if (counted >= 0) return counted == 1;
#endif
  void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t piecePages = static_cast<size_t>(kPieceBytes) / page;
  std::vector<unsigned char> resident(piecePages);
  bool any = false;
  for (uint64_t at = 0; at < bytes && !any; at += piecePages * page) {
    const size_t len = static_cast<size_t>(std::min<uint64_t>(bytes - at, piecePages * page));
    if (mincore(static_cast<char*>(map) + at, len, resident.data()) != 0) break;
    for (size_t i = 0; i < (len + page - 1) / page; ++i) any = any || (resident[i] & 1) != 0;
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
  RetryOnInterrupt([&] { return fdatasync(fd.get()); });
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

bool DropCachedDataBelow(const std::string& path, bool directReader, int depth);

// A loop device's backing file, and whether the loop reads it directly.
struct LoopBacking {
  std::string file;
  bool direct = false;
};

#ifdef __linux__
std::string WholeDeviceFolder(const std::string& folder);
#endif

// The backing files of the loop devices under the block device in sysfs
// `folder`: the device itself, or those it is made of (device mapper, md,
// as an encrypted container is). False when the stack is too deep to follow.
bool CollectLoopBackings(const std::string& folder, std::vector<LoopBacking>* backings, int depth = 0) {
#ifdef __linux__
  if (depth > 8) return false;
  const std::string whole = WholeDeviceFolder(folder);
  const std::string backing = FirstLineOf(whole + "/loop/backing_file");
  if (!backing.empty()) {
    backings->push_back({backing, FirstLineOf(whole + "/loop/dio") == "1"});
    return true;
  }
  DIR* parts = opendir((whole + "/slaves").c_str());
  if (parts == nullptr) return true;
  bool followed = true;
  while (const dirent* entry = readdir(parts)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    followed = followed && CollectLoopBackings(whole + "/slaves/" + name, backings, depth + 1);
  }
  closedir(parts);
  return followed;
#else
  (void)folder;
  (void)backings;
  (void)depth;
  return true;
#endif
}

// For the block device `device`: the caches under each loop device in its
// stack, down to the medium. A loop device's reads, direct or not, are reads
// of its backing file, which lies on a file system of its own (on a stick
// through a FUSE driver, say): that file's stack is dropped and judged as
// any test file's. True for a device without loop devices under it.
bool DropLoopBacking(dev_t device, int depth) {
  std::vector<LoopBacking> backings;
  if (!CollectLoopBackings("/sys/dev/block/" + std::to_string(major(device)) + ":" +
                               std::to_string(minor(device)),
                           &backings)) {
    return false;
  }
  bool dropped = true;
  for (const LoopBacking& backing : backings) {
    dropped = DropCachedDataBelow(backing.file, backing.direct, depth + 1) && dropped;
  }
  return dropped;
}

// The mount source of a FUSE driver that reads a device or an image file;
// such a driver reads through the source's page cache.
bool DropSourceOf(const MountEntry& mount, int depth) {
  struct stat st {};
  if (stat(mount.source.c_str(), &st) != 0) return false;
  if (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  if (!DropPagesOf(mount.source)) return false;
  // An image file as the source lies on a file system of its own.
  if (S_ISREG(st.st_mode)) return DropCachedDataBelow(mount.source, false, depth + 1);
  return DropLoopBacking(st.st_rdev, depth);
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

// The project's own fake medium (tools/fakemedium): its FUSE program is the
// medium, and it opens every file with direct_io, so each read of its image
// reaches it.
bool IsMediumItself(const MountEntry& mount) {
  return mount.type == "fuse.zandrel-fakemedium" ||
         (mount.type == "fuse" && mount.source == "zandrel-fakemedium");
}

bool IsFuse(const std::string& type) {
  return type == "fuse" || type == "fuseblk" || type.rfind("fuse.", 0) == 0 ||
         type.rfind("fuseblk.", 0) == 0;
}

// Kernel file systems whose direct reads go to their device, save where the
// options below (or the file, see TakesDirectReads) send them through the
// page cache.
bool ReadsDirectlyFromDevice(const MountEntry& mount) {
  static const std::array<const char*, 9> kDirect = {"ext2",  "ext3", "ext4", "xfs",  "btrfs",
                                                     "vfat",  "msdos", "exfat", "f2fs"};
  if (std::none_of(kDirect.begin(), kDirect.end(),
                   [&](const char* type) { return mount.type == type; })) {
    return false;
  }
  // ext3/ext4 data=journal: written pages stay in the journal's care and
  // answer direct reads. btrfs compression: compressed extents are read
  // through the page cache.
  std::istringstream parts(mount.options);
  std::string part;
  while (std::getline(parts, part, ',')) {
    if (part == "data=journal" || part.rfind("compress", 0) == 0) return false;
  }
  return true;
}

#ifdef __linux__
// The sysfs folder of a block device given as its sysfs folder: for a
// partition, the whole device's, where loop/ and slaves/ are.
std::string WholeDeviceFolder(const std::string& folder) {
  if (access((folder + "/partition").c_str(), F_OK) == 0) return folder + "/..";
  return folder;
}

// True when the block device in sysfs `folder` reads a file or another device
// through the page cache: a loop device without direct I/O, or a device made
// of others (device mapper, md) of which one does so.
bool ReadsThroughCache(const std::string& folder, int depth = 0) {
  if (depth > 8) return true;  // a stack this deep is not a plain one
  // Without sysfs (a container) a loop device cannot be told from a disk.
  if (access(folder.c_str(), F_OK) != 0) return true;
  const std::string whole = WholeDeviceFolder(folder);
  if (!FirstLineOf(whole + "/loop/backing_file").empty()) {
    return FirstLineOf(whole + "/loop/dio") != "1";
  }
  DIR* parts = opendir((whole + "/slaves").c_str());
  if (parts == nullptr) return false;
  bool cached = false;
  while (const dirent* entry = readdir(parts)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (ReadsThroughCache(whole + "/slaves/" + name, depth + 1)) {
      cached = true;
      break;
    }
  }
  closedir(parts);
  return cached;
}

// True when `fd` takes direct I/O and the file system does not quietly read
// this file through its page cache instead (ext4 data=journal per file,
// inline data, encryption or verity without direct support, compression).
bool TakesDirectReads(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return false;
  // Journalled data of one file (chattr +j); kernels before 6.1 do not say
  // so in the alignment below.
  int inode = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &inode) == 0 && (inode & FS_JOURNAL_DATA_FL) != 0) return false;
#ifdef STATX_DIOALIGN
  struct statx sx {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) != 0) return true;
  // Where the kernel reports the alignment, 0 means no direct I/O.
  if ((sx.stx_mask & STATX_DIOALIGN) != 0 && sx.stx_dio_offset_align == 0) return false;
  const uint64_t transformed = STATX_ATTR_COMPRESSED | STATX_ATTR_ENCRYPTED | STATX_ATTR_VERITY;
  return (sx.stx_attributes & sx.stx_attributes_mask & transformed) == 0;
#else
  return false;  // without statx's answer, the full drop
#endif
}

// Hands the file's dirty pages to the device and drops its clean ones. No
// device cache flush: direct reads are answered alike before and after it.
bool WriteOutAndDropPages(int fd) {
  RetryOnInterrupt([&] {
    return sync_file_range(fd, 0, 0,
                           SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                               SYNC_FILE_RANGE_WAIT_AFTER);
  });
  return posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
}
#endif

}  // namespace

CacheStack ClassifyStack(const StackFacts& facts) {
  if (facts.inMemory) return CacheStack::kInMemory;
  if (facts.fuse || !facts.mountKnown || IsFuse(facts.mount.type)) return CacheStack::kDropAll;
  if (!facts.sourceIsDevice || facts.sourceCached) return CacheStack::kDropAll;
  if (!facts.directReader || !facts.fileTakesDirect) return CacheStack::kDropAll;
  return ReadsDirectlyFromDevice(facts.mount) ? CacheStack::kDirectReads : CacheStack::kDropAll;
}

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

bool FindMountPlace(const std::string& mountinfo, unsigned major, unsigned minor, const std::string& folder,
                    MountPlace* place) {
  const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
  std::istringstream lines(mountinfo);
  std::string line;
  int mounts = 0;
  MountPlace found;
  std::string root;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, field;
    if (!(fields >> id >> parent >> device) || device != wanted) continue;
    ++mounts;
    fields >> root >> found.mountPoint;
    while (fields >> field && field != "-") {
    }
    fields >> field >> found.source;
    root = Unescape(root);
    found.mountPoint = Unescape(found.mountPoint);
    found.source = Unescape(found.source);
  }
  if (mounts != 1 || root != "/") return false;
  const std::string& point = found.mountPoint;
  if (point == "/") {
    found.below = folder == "/" ? std::string() : folder;
  } else if (folder == point) {
    found.below.clear();
  } else if (folder.size() > point.size() && folder.compare(0, point.size(), point) == 0 &&
             folder[point.size()] == '/') {
    found.below = folder.substr(point.size());
  } else {
    return false;
  }
  *place = found;
  return true;
}

bool FindMountPlaceOf(const std::string& path, MountPlace* place) {
  char real[PATH_MAX];
  struct stat st {};
  if (realpath(path.c_str(), real) == nullptr || stat(real, &st) != 0) return false;
  struct stat source {};
  return FindMountPlace(ReadWholeFile("/proc/self/mountinfo"), major(st.st_dev), minor(st.st_dev), real,
                        place) &&
         stat(place->source.c_str(), &source) == 0 && S_ISBLK(source.st_mode);
}

bool HasMountOption(const std::string& options, const std::string& option) {
  std::istringstream parts(options);
  std::string part;
  while (std::getline(parts, part, ',')) {
    if (part == option) return true;
  }
  return false;
}

bool DropCachedDataOf(const std::string& path, bool directReader) {
  return DropCachedDataBelow(path, directReader, 0);
}

namespace {

bool DropCachedDataBelow(const std::string& path, bool directReader, int depth) {
  // A stack deeper than this is no plain one.
  if (depth > 8) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
#ifdef __linux__
  struct statfs fs {};
  if (statfs(path.c_str(), &fs) != 0) return false;
  StackFacts facts;
  facts.inMemory = fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
  if (facts.inMemory) return true;
  facts.fuse = fs.f_type == kFuseMagic;
  facts.mountKnown = FindMount(ReadWholeFile("/proc/self/mountinfo"), major(st.st_dev),
                               minor(st.st_dev), &facts.mount);
  struct stat source {};
  if (facts.mountKnown && stat(facts.mount.source.c_str(), &source) == 0 &&
      S_ISBLK(source.st_mode)) {
    facts.sourceIsDevice = true;
    facts.sourceCached = ReadsThroughCache("/sys/dev/block/" + std::to_string(major(source.st_rdev)) +
                                           ":" + std::to_string(minor(source.st_rdev)));
  }
  facts.directReader = directReader;
  // The file itself has the last word, asked only where the stack allows it.
  facts.fileTakesDirect = true;
  if (ClassifyStack(facts) == CacheStack::kDirectReads) {
    Descriptor fd(OpenForDrop(path));
    struct stat opened {};
    if (fd.get() == -1 || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    if (TakesDirectReads(fd.get())) {
      return WriteOutAndDropPages(fd.get()) && DropLoopBacking(source.st_rdev, depth);
    }
  }
  if (!DropPagesOf(path)) return false;
  if (facts.fuse || (facts.mountKnown && IsFuse(facts.mount.type))) {
    if (facts.mountKnown && IsMediumItself(facts.mount)) return true;
    return facts.mountKnown && IsKnownBlockDriver(facts.mount.type) && DropSourceOf(facts.mount, depth);
  }
  if (!facts.mountKnown) return true;
  return !facts.sourceIsDevice || DropLoopBacking(source.st_rdev, depth);
#else
  (void)directReader;
  (void)depth;
  return DropPagesOf(path);
#endif
}

}  // namespace

}  // namespace zandrel
