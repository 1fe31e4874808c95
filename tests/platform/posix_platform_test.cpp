// What only the real backend can show: the descriptor's flags, the page
// cache, symbolic links and filesystems mounted for the test.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_access.h"
#include "platform/posix_platform.h"
#include "platform/system_services.h"
#include "tests/platform/test_backends.h"
#include "tests/platform/path_calls.h"

namespace zandrel::testing {
namespace {

constexpr size_t kUnit = size_t{1} << 20;

// The open flags of a descriptor as the kernel reports them.
int DescriptorFlags(int fd) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
  std::string key;
  while (info >> key) {
    if (key == "flags:") {
      std::string octal;
      info >> octal;
      return static_cast<int>(std::stol(octal, nullptr, 8));
    }
  }
  return -1;
}

// How many pages of the file sit in the page cache.
size_t ResidentPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd == -1) return SIZE_MAX;
  struct stat st {};
  fstat(fd, &st);
  const size_t length = static_cast<size_t>(st.st_size);
  size_t resident = 0;
  void* map = length > 0 ? mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (map != MAP_FAILED) {
    std::vector<unsigned char> pages((length + PageSize() - 1) / PageSize());
    if (mincore(map, length, pages.data()) == 0) {
      for (unsigned char page : pages) resident += page & 1u;
    }
    munmap(map, length);
  }
  close(fd);
  return resident;
}

// On tmpfs and ramfs the cached pages are the medium and cannot be dropped.
bool PagesAreTheMedium(const std::string& folder) {
  struct statfs fs {};
  constexpr long kTmpfsMagic = 0x01021994, kRamfsMagic = 0x858458f6;
  return statfs(folder.c_str(), &fs) == 0 && (fs.f_type == kTmpfsMagic || fs.f_type == kRamfsMagic);
}

bool WriteUnits(File& file, uint64_t count, SystemError* err) {
  auto buffer = AllocatePages(kUnit);
  for (uint64_t unit = 0; unit < count; ++unit) {
    std::memcpy(buffer.get(), Unit(kUnit, unit).data(), kUnit);
    if (!file.Write(buffer.get(), kUnit, err)) return false;
  }
  return true;
}

// A filesystem mounted on a fresh folder for one test, unmounted after it.
class ScopedMount {
 public:
  ScopedMount(const char* type, const char* options, unsigned long flags = 0) {
    if (geteuid() != 0) {
      m_skipReason = std::string("mounting ") + type + " needs root";
    } else if (mount("zandrel-test", m_folder.path().c_str(), type, flags, options) != 0) {
      m_skipReason = std::string("cannot mount ") + type + ": " + std::strerror(errno);
    } else {
      m_mounted = true;
    }
  }
  ~ScopedMount() {
    if (m_mounted) umount2(m_folder.path().c_str(), MNT_DETACH);
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  bool mounted() const { return m_mounted; }
  const std::string& skipReason() const { return m_skipReason; }
  const std::string& path() const { return m_folder.path(); }

 private:
  TempFolder m_folder;
  bool m_mounted = false;
  std::string m_skipReason;
};

#define SKIP_UNLESS_MOUNTED(m) \
  if (!(m).mounted()) GTEST_SKIP() << (m).skipReason()

TEST(PosixPlatform, FilesUseDirectIoWhereTheFilesystemAllowsIt) {
  TempFolder folder;
  PosixPlatform platform;
  const std::string path = folder.path() + "/1.zdl";
  SystemError err;
  auto created = CreateNewAt(platform, path, &err);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsDirect());
  EXPECT_NE(DescriptorFlags(NativeDescriptor(*created)) & O_DIRECT, 0);
  ASSERT_TRUE(WriteUnits(*created, 1, &err));
  ASSERT_TRUE(created->Close(&err));

  auto opened = OpenExistingAt(platform, path, &err);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->IsDirect());
  const int flags = DescriptorFlags(NativeDescriptor(*opened));
  EXPECT_NE(flags & O_DIRECT, 0);
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(flags & O_NONBLOCK, 0);

  // The engine's units live in a transfer buffer, large pages where offered.
  PageBuffer block = AllocateTransferBuffer(2 * kUnit);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(block.get()) % PageSize(), 0u);
  EXPECT_EQ(std::count(block.get(), block.get() + 2 * kUnit, 0), static_cast<long>(2 * kUnit));
  size_t got = 0;
  ASSERT_TRUE(opened->Read(block.get() + kUnit, kUnit, 0, &got, &err));
  ASSERT_EQ(got, kUnit);
  EXPECT_EQ(std::memcmp(block.get() + kUnit, Unit(kUnit, 0).data(), kUnit), 0);
}

TEST(PosixPlatform, BufferedFallbackLeavesNoPageOfTheFileCached) {
  TempFolder folder;
  if (PagesAreTheMedium(folder.path())) GTEST_SKIP() << folder.path() << " is held in memory";
  PosixPlatform platform({.forceBuffered = true});
  const std::string path = folder.path() + "/1.zdl";
  SystemError err;
  auto file = CreateNewAt(platform, path, &err);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsDirect());
  EXPECT_EQ(DescriptorFlags(NativeDescriptor(*file)) & O_DIRECT, 0);
  ASSERT_TRUE(WriteUnits(*file, 2, &err));
  ASSERT_GT(ResidentPages(path), 0u);  // the probe sees cached pages
  ASSERT_TRUE(file->Flush(&err));
  EXPECT_EQ(ResidentPages(path), 0u);
  ASSERT_TRUE(file->Close(&err));

  {  // cache the file as any other reader would
    std::ifstream warm(path, std::ios::binary);
    std::stringstream sink;
    sink << warm.rdbuf();
  }
  ASSERT_GT(ResidentPages(path), 0u);
  file = OpenExistingAt(platform, path, &err);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsDirect());
  EXPECT_EQ(ResidentPages(path), 0u);

  auto buffer = AllocatePages(kUnit);
  size_t got = 0;
  ASSERT_TRUE(file->Read(buffer.get(), kUnit, 0, &got, &err));
  ASSERT_EQ(got, kUnit);
  EXPECT_EQ(std::memcmp(buffer.get(), Unit(kUnit, 0).data(), kUnit), 0);
  EXPECT_EQ(ResidentPages(path), 0u);  // neither the page read nor any read ahead
}

TEST(PosixPlatform, CreateNewNeverFollowsASymbolicLink) {
  TempFolder folder;
  PosixPlatform platform;
  const std::string target = folder.path() + "/user-data";
  std::ofstream(target) << "precious";
  std::filesystem::create_symlink(target, folder.path() + "/1.zdl");
  std::filesystem::create_symlink(folder.path() + "/nowhere", folder.path() + "/2.zdl");

  for (const char* name : {"/1.zdl", "/2.zdl"}) {
    SystemError err;
    EXPECT_EQ(CreateNewAt(platform, folder.path() + name, &err), nullptr) << name;
    EXPECT_EQ(err.condition, ErrorCondition::kFileExists) << name;
  }
  std::ifstream kept(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/nowhere"));
}

TEST(PosixPlatform, HeldFileReportsDeviceBusy) {
  TempFolder folder;
  PosixPlatform platform;
  SystemError err;
  auto holder = CreateNewAt(platform, folder.path() + "/1.zdl", &err);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(OpenExistingAt(platform, folder.path() + "/1.zdl", &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  EXPECT_EQ(err.code, static_cast<uint32_t>(EBUSY));
  EXPECT_EQ(platform.ErrorText(err), std::strerror(EBUSY));
}

// Only a regular file is a test file, and it is looked at before it is
// opened: a pipe's writer is never disturbed, and a link is never followed
// to a device or to another folder's test file.
TEST(PosixPlatform, OnlyRegularFilesOpenAsTestFiles) {
  TempFolder folder;
  TempFolder elsewhere;
  PosixPlatform platform;
  SystemError err;
  auto other = CreateNewAt(platform, elsewhere.path() + "/1.zdl", &err);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->Close(&err));
  const std::string pipe = folder.path() + "/1.zdl";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A writer that would die of SIGPIPE if a reader came and went.
  const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_NE(writer, -1);
  ASSERT_EQ(::write(writer, "data", 4), 4);
  std::filesystem::create_symlink(elsewhere.path() + "/1.zdl", folder.path() + "/2.zdl");
  std::filesystem::create_symlink("/dev/zero", folder.path() + "/3.zdl");
  for (const char* name : {"/1.zdl", "/2.zdl", "/3.zdl"}) {
    err = {};
    EXPECT_EQ(OpenExistingAt(platform, folder.path() + name, &err), nullptr) << name;
    EXPECT_EQ(err.condition, ErrorCondition::kOther) << name;
    EXPECT_EQ(err.code, static_cast<uint32_t>(EINVAL)) << name;
  }
  // Nothing read what the writer put into the pipe.
  char back[8] = {};
  EXPECT_EQ(::read(writer, back, sizeof back), 4);
  ::close(writer);
}

TEST(PosixPlatform, FilesystemWithoutDirectIoFallsBackToBuffered) {
  ScopedMount ramfs("ramfs", "");
  SKIP_UNLESS_MOUNTED(ramfs);
  PosixPlatform platform;
  const std::string path = ramfs.path() + "/1.zdl";
  SystemError err;
  auto file = CreateNewAt(platform, path, &err);
  ASSERT_NE(file, nullptr) << platform.ErrorText(err);
  EXPECT_FALSE(file->IsDirect());
  ASSERT_TRUE(WriteUnits(*file, 1, &err));
  ASSERT_TRUE(file->Flush(&err));
  ASSERT_TRUE(file->Close(&err));

  file = OpenExistingAt(platform, path, &err);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsDirect());
  auto buffer = AllocatePages(kUnit);
  size_t got = 0;
  ASSERT_TRUE(file->Read(buffer.get(), kUnit, 0, &got, &err));
  ASSERT_EQ(got, kUnit);
  EXPECT_EQ(std::memcmp(buffer.get(), Unit(kUnit, 0).data(), kUnit), 0);
}

TEST(PosixPlatform, FullMediumFailsTheWriteWithDiskFullAndKeepsWholeUnits) {
  // 4.5 MiB: four units fit, the fifth fits only in part.
  ScopedMount tmpfs("tmpfs", "size=4608k");
  SKIP_UNLESS_MOUNTED(tmpfs);
  PosixPlatform platform;
  SystemError err;
  uint64_t freeBefore = 0, total = 0;
  ASSERT_TRUE(VolumeSpaceOf(platform, tmpfs.path(), &freeBefore, &total, &err));
  EXPECT_EQ(total, uint64_t{4608} << 10);

  auto file = CreateNewAt(platform, tmpfs.path() + "/1.zdl", &err);
  ASSERT_NE(file, nullptr);
  auto buffer = AllocatePages(kUnit);
  uint64_t written = 0;
  while (written < 16 && file->Write(buffer.get(), kUnit, &err)) ++written;
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(err.condition, ErrorCondition::kDiskFull);
  EXPECT_EQ(err.code, static_cast<uint32_t>(ENOSPC));
  uint64_t size = 0;
  ASSERT_TRUE(file->Size(&size, &err));
  EXPECT_EQ(size, 4 * kUnit);  // the part of the fifth unit is gone again
  ASSERT_TRUE(file->Flush(&err));
  ASSERT_TRUE(file->Close(&err));

  uint64_t freeAfter = 0;
  ASSERT_TRUE(VolumeSpaceOf(platform, tmpfs.path(), &freeAfter, &total, &err));
  EXPECT_EQ(freeBefore - freeAfter, 4 * kUnit);
}

// Space set aside for a file's writes is taken at once, leaves the length
// alone and comes back for what was not written, whether the file is closed
// or dropped (a stopped run); also when more was asked than is free.
TEST(PosixPlatform, ReservedSpaceNotWrittenComesBackWhenTheFileCloses) {
  ScopedMount tmpfs("tmpfs", "size=8m");
  SKIP_UNLESS_MOUNTED(tmpfs);
  PosixPlatform platform;
  SystemError err;
  uint64_t freeBefore = 0, total = 0, space = 0;
  ASSERT_TRUE(VolumeSpaceOf(platform, tmpfs.path(), &freeBefore, &total, &err));
  for (const bool closed : {true, false}) {
    for (const uint64_t reserve : {6 * kUnit, 64 * kUnit}) {
      SCOPED_TRACE(::testing::Message() << "closed " << closed << ", reserve " << reserve);
      const std::string path = tmpfs.path() + "/1.zdl";
      auto file = CreateNewAt(platform, path, &err);
      ASSERT_NE(file, nullptr);
      file->Reserve(reserve);
      uint64_t size = 1;
      ASSERT_TRUE(file->Size(&size, &err));
      EXPECT_EQ(size, 0u);
      ASSERT_TRUE(VolumeSpaceOf(platform, tmpfs.path(), &space, &total, &err));
      if (reserve < freeBefore) {
        EXPECT_EQ(freeBefore - space, reserve);
      }
      ASSERT_TRUE(WriteUnits(*file, 2, &err));
      if (closed) {
        ASSERT_TRUE(file->Close(&err));
      }
      file.reset();
      ASSERT_TRUE(VolumeSpaceOf(platform, tmpfs.path(), &space, &total, &err));
      EXPECT_EQ(freeBefore - space, 2 * kUnit);
      EXPECT_EQ(std::filesystem::file_size(path), 2 * kUnit);
      ASSERT_TRUE(RemoveFileAt(platform, path, &err));
    }
  }
}

TEST(PosixPlatform, ReadOnlyMediumRefusesCreateAsAccessDenied) {
  ScopedMount readOnly("tmpfs", "size=1m", MS_RDONLY);
  SKIP_UNLESS_MOUNTED(readOnly);
  PosixPlatform platform;
  SystemError err;
  EXPECT_EQ(CreateNewAt(platform, readOnly.path() + "/1.zdl", &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kAccessDenied);
  EXPECT_EQ(err.code, static_cast<uint32_t>(EROFS));
  // What every front end checks first: fine to verify, not to write.
  EXPECT_TRUE(IsUsableFolder(platform, readOnly.path(), false));
  EXPECT_FALSE(IsUsableFolder(platform, readOnly.path(), true));
}

// The disk of "/" and the disk of the home folder are the system's; a
// folder on them is known by its device, whatever its path.
TEST(PosixPlatform, SystemVolumeIsTheDiskOfTheRootOrTheHomeFolder) {
  ScopedMount stick("tmpfs", "size=1m");
  SKIP_UNLESS_MOUNTED(stick);
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  PosixPlatform platform;
  struct Case {
    const char* name;
    std::string folder;
    std::string home;
    bool system;
  };
  const std::vector<Case> cases = {
      {"the root", "/", "/", true},
      {"another disk", stick.path(), "/", false},
      {"another disk through a path with dots", stick.path() + "/../" + std::filesystem::path(stick.path()).filename().string(), "/", false},
      {"the home folder's disk", stick.path(), stick.path(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("HOME", c.home.c_str(), 1);
    SystemError err;
    const std::unique_ptr<Folder> folder = platform.OpenFolder(c.folder, &err);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->OnSystemVolume(), c.system);
  }
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(PosixPlatform, SystemPlatformIsOneDirectBackend) {
  EXPECT_EQ(&SystemPlatform(), &SystemPlatform());
  TempFolder folder;
  SystemError err;
  auto file = CreateNewAt(SystemPlatform(), folder.path() + "/1.zdl", &err);
  ASSERT_NE(file, nullptr);
  EXPECT_GE(NativeDescriptor(*file), 0);
}

}  // namespace
}  // namespace zandrel::testing
