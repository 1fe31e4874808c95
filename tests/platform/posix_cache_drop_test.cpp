// The stack under a file: reading /proc/self/mountinfo, and dropping a
// file's cached pages so that the next read goes to the medium.
#include "platform/posix_cache_drop.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/test_backends.h"

namespace zandrel::testing {
namespace {

// Lines as the kernel writes them: optional fields, escaped blanks, a FUSE
// driver reading a loop device, ext4 with data=journal on a partition.
constexpr const char* kMountinfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "48 22 7:1 / /media/stick\\040one rw,noatime shared:7 master:2 - fuseblk /dev/loop1 "
    "rw,user_id=0,group_id=0,allow_other,blksize=4096\n"
    "49 22 0:42 / /mnt/fat rw,nosuid - fuse.fusefat fusefat rw,user_id=0,group_id=0\n"
    "50 22 8:17 / /mnt/journal rw - ext4 /dev/sdb1 rw,relatime,data=journal\n"
    "51 22 8:17 /sub /mnt/again rw - ext4 /dev/sdb1 rw,relatime,data=journal\n";

TEST(Mountinfo, FindsTheMountOfADeviceNumber) {
  struct Case {
    unsigned major, minor;
    MountEntry expected;
  };
  const Case cases[] = {
      {8, 2, {"ext4", "/dev/sda2", "rw,errors=remount-ro"}},
      {7, 1, {"fuseblk", "/dev/loop1", "rw,user_id=0,group_id=0,allow_other,blksize=4096"}},
      {0, 42, {"fuse.fusefat", "fusefat", "rw,user_id=0,group_id=0"}},
      {8, 17, {"ext4", "/dev/sdb1", "rw,relatime,data=journal"}},
  };
  for (const Case& c : cases) {
    MountEntry entry;
    ASSERT_TRUE(FindMount(kMountinfo, c.major, c.minor, &entry)) << c.major << ":" << c.minor;
    EXPECT_EQ(entry.type, c.expected.type);
    EXPECT_EQ(entry.source, c.expected.source);
    EXPECT_EQ(entry.options, c.expected.options);
  }
  MountEntry entry;
  EXPECT_FALSE(FindMount(kMountinfo, 8, 1, &entry));
  EXPECT_FALSE(FindMount("garbage\n\n1 2\n", 8, 2, &entry));
  EXPECT_TRUE(FindMount("9 1 8:3 / /m rw - ext4 /dev/my\\040disk rw\n", 8, 3, &entry));
  EXPECT_EQ(entry.source, "/dev/my disk");
}

TEST(MountPlace, TheWholeFileSystemMountedOnceHoldingTheFolder) {
  struct Case {
    unsigned major, minor;
    const char* folder;
    bool found;
    MountPlace place;
  };
  const Case cases[] = {
      {7, 1, "/media/stick one/tests", true, {"/dev/loop1", "/media/stick one", "/tests"}},
      {7, 1, "/media/stick one", true, {"/dev/loop1", "/media/stick one", ""}},
      {8, 2, "/home/user/t", true, {"/dev/sda2", "/", "/home/user/t"}},
      {8, 2, "/", true, {"/dev/sda2", "/", ""}},
      // Another mount point that merely begins the same.
      {7, 1, "/media/stick onex/tests", false, {}},
      // Mounted twice (and once only in part): unmounting one keeps it.
      {8, 17, "/mnt/journal", false, {}},
      {8, 1, "/media/x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    MountPlace place;
    ASSERT_EQ(FindMountPlace(kMountinfo, c.major, c.minor, c.folder, &place), c.found);
    if (!c.found) continue;
    EXPECT_EQ(place.source, c.place.source);
    EXPECT_EQ(place.mountPoint, c.place.mountPoint);
    EXPECT_EQ(place.below, c.place.below);
  }
  // A bind mount of a folder alone.
  MountPlace place;
  EXPECT_FALSE(FindMountPlace("9 1 8:3 /sub /m rw - ext4 /dev/sdc1 rw\n", 8, 3, "/m", &place));
}

TEST(Mountinfo, MountOptionsMatchWholeWords) {
  EXPECT_TRUE(HasMountOption("rw,relatime,data=journal", "data=journal"));
  EXPECT_TRUE(HasMountOption("data=journal", "data=journal"));
  EXPECT_FALSE(HasMountOption("rw,data=journalled", "data=journal"));
  EXPECT_FALSE(HasMountOption("rw,relatime", "data=journal"));
}

// Which stacks let a direct reader skip the walk over every cached page: a
// wrong kDirectReads lets the verify read written data back from memory.
TEST(CacheStack, OnlyPlainDirectStacksSkipTheFullDrop) {
  constexpr const char* kLines =
      "1 0 8:1 / /a rw - ext4 /dev/sdb1 rw,relatime\n"
      "2 0 8:2 / /b rw - ext4 /dev/sdb2 rw,relatime,data=journal\n"
      "3 0 8:3 / /c rw - ext3 /dev/sdb3 rw,data=journal\n"
      "4 0 8:4 / /d rw - vfat /dev/sdb4 rw,fmask=0022,utf8\n"
      "5 0 8:5 / /e rw - exfat /dev/sdb5 rw,iocharset=utf8\n"
      "6 0 8:6 / /f rw - xfs /dev/sdb6 rw,attr2,inode64\n"
      "7 0 8:7 / /g rw - btrfs /dev/sdb7 rw,space_cache=v2\n"
      "8 0 8:8 / /h rw - btrfs /dev/sdb8 rw,compress=zstd:3\n"
      "9 0 8:9 / /i rw - btrfs /dev/sdb9 rw,compress-force=lzo\n"
      "10 0 0:50 / /j rw - fuseblk /dev/sdc1 rw,user_id=0,allow_other\n"
      "11 0 0:51 / /k rw - fuse.exfat /dev/sdc2 rw,user_id=0\n"
      "12 0 0:52 / /l rw - ntfs3 /dev/sdc3 rw,uid=0\n"
      "13 0 0:53 / /m rw - nfs4 server:/export rw,vers=4.2\n"
      "14 0 0:54 / /n rw - zfs pool/data rw,xattr\n"
      "15 0 0:55 / /o rw - tmpfs tmpfs rw,size=1024k\n";
  struct Case {
    const char* what;
    unsigned major, minor;
    bool sourceIsDevice, sourceCached, directReader, fileTakesDirect, fuse, inMemory;
    CacheStack expected;
  };
  const auto kDirect = CacheStack::kDirectReads;
  const auto kAll = CacheStack::kDropAll;
  const Case cases[] = {
      {"ext4 on a disk", 8, 1, true, false, true, true, false, false, kDirect},
      {"ext4 data=journal", 8, 2, true, false, true, true, false, false, kAll},
      {"ext3 data=journal", 8, 3, true, false, true, true, false, false, kAll},
      {"vfat", 8, 4, true, false, true, true, false, false, kDirect},
      {"exfat", 8, 5, true, false, true, true, false, false, kDirect},
      {"xfs", 8, 6, true, false, true, true, false, false, kDirect},
      {"btrfs", 8, 7, true, false, true, true, false, false, kDirect},
      {"btrfs compress", 8, 8, true, false, true, true, false, false, kAll},
      {"btrfs compress-force", 8, 9, true, false, true, true, false, false, kAll},
      {"ext4 on a loop device reading through the cache", 8, 1, true, true, true, true, false, false, kAll},
      {"ext4, the reader buffered", 8, 1, true, false, false, true, false, false, kAll},
      {"ext4, the file refuses direct I/O", 8, 1, true, false, true, false, false, false, kAll},
      {"ext4, statfs says FUSE", 8, 1, true, false, true, true, true, false, kAll},
      {"fuseblk", 0, 50, true, false, true, true, false, false, kAll},
      {"fuse.exfat", 0, 51, true, false, true, true, false, false, kAll},
      {"a driver not known to read directly", 0, 52, true, false, true, true, false, false, kAll},
      {"nfs", 0, 53, false, false, true, true, false, false, kAll},
      {"zfs", 0, 54, false, false, true, true, false, false, kAll},
      {"an unknown mount", 9, 9, true, false, true, true, false, false, kAll},
      {"tmpfs", 0, 55, false, false, true, true, false, true, CacheStack::kInMemory},
  };
  for (const Case& c : cases) {
    StackFacts facts;
    facts.mountKnown = FindMount(kLines, c.major, c.minor, &facts.mount);
    facts.sourceIsDevice = c.sourceIsDevice;
    facts.sourceCached = c.sourceCached;
    facts.directReader = c.directReader;
    facts.fileTakesDirect = c.fileTakesDirect;
    facts.fuse = c.fuse;
    facts.inMemory = c.inMemory;
    EXPECT_EQ(ClassifyStack(facts), c.expected) << c.what;
  }
}

// A folder on tmpfs or ramfs: its files' pages are the medium itself.
bool HeldInMemory(const std::string& folder) {
  struct statfs fs {};
  EXPECT_EQ(statfs(folder.c_str(), &fs), 0);
  return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

// Buffered writes leave the file's pages in memory; after the drop none is
// resident, so the next read must go to the medium: for a direct reader and
// for a buffered one, whichever way the drop takes.
TEST(CacheDrop, LeavesNoPageOfAWrittenFileInMemory) {
  TempFolder folder;
  if (HeldInMemory(folder.path())) {
    const std::string path = folder.path() + "/1.zdl";
    std::ofstream(path) << "z";
    EXPECT_TRUE(DropCachedDataOf(path, true));
    GTEST_SKIP() << folder.path() << " is held in memory: the pages are the medium";
  }
  for (const bool directReader : {true, false}) {
    const std::string path = folder.path() + (directReader ? "/1.zdl" : "/2.zdl");
    {
      std::ofstream out(path, std::ios::binary);
      const std::vector<char> data(4 << 20, 'z');
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    EXPECT_TRUE(DropCachedDataOf(path, directReader)) << directReader;

    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    const size_t bytes = 4 << 20;
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED);
    std::vector<unsigned char> resident(bytes / static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    ASSERT_EQ(mincore(map, bytes, resident.data()), 0);
    size_t count = 0;
    for (unsigned char r : resident) count += r & 1;
    munmap(map, bytes);
    close(fd);
    EXPECT_EQ(count, 0u) << "pages still cached after the drop, direct reader: " << directReader;
  }
}

// A page that another program holds mapped stays in memory through the
// drop; the drop must see it and say that buffered reads may come from
// memory (a direct reader passes the cache by).
// Its place is the file's last piece, where the look stops last.
TEST(CacheDrop, APageHeldInMemoryIsSeenAfterTheDrop) {
  TempFolder folder;
  if (HeldInMemory(folder.path())) {
    GTEST_SKIP() << folder.path() << " is held in memory: the pages are the medium";
  }
  const std::string path = folder.path() + "/1.zdl";
  const size_t bytes = size_t{80} << 20;
  {
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> data(bytes, 'z');
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  ASSERT_TRUE(DropCachedDataOf(path, false));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(fd, -1);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, page, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(bytes - page));
  ASSERT_NE(map, MAP_FAILED);
  EXPECT_EQ(*static_cast<volatile const char*>(map), 'z');
  EXPECT_FALSE(DropCachedDataOf(path, false));
  munmap(map, page);
  close(fd);
  EXPECT_TRUE(DropCachedDataOf(path, false));
}

TEST(CacheDrop, MissingFileOrAPipeCannotBeDropped) {
  TempFolder folder;
  const std::string pipe = folder.path() + "/1.zdl";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const bool directReader : {true, false}) {
    EXPECT_FALSE(DropCachedDataOf(folder.path() + "/missing.zdl", directReader));
    EXPECT_FALSE(DropCachedDataOf(pipe, directReader));
  }
}

}  // namespace
}  // namespace zandrel::testing
