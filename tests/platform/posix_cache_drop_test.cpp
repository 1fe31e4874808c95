// The stack under a file: reading /proc/self/mountinfo, and dropping a
// file's cached pages so that the next read goes to the medium.
#include "platform/posix_cache_drop.h"

#include <fcntl.h>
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

TEST(Mountinfo, MountOptionsMatchWholeWords) {
  EXPECT_TRUE(HasMountOption("rw,relatime,data=journal", "data=journal"));
  EXPECT_TRUE(HasMountOption("data=journal", "data=journal"));
  EXPECT_FALSE(HasMountOption("rw,data=journalled", "data=journal"));
  EXPECT_FALSE(HasMountOption("rw,relatime", "data=journal"));
}

// Buffered writes leave the file's pages in memory; after the drop none is
// resident, so the next read must go to the medium.
TEST(CacheDrop, LeavesNoPageOfAWrittenFileInMemory) {
  TempFolder folder;
  struct statfs fs {};
  ASSERT_EQ(statfs(folder.path().c_str(), &fs), 0);
  const std::string path = folder.path() + "/1.zdl";
  {
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> data(4 << 20, 'z');
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  const bool inMemory = fs.f_type == 0x01021994 || fs.f_type == static_cast<long>(0x858458f6);
  EXPECT_TRUE(DropCachedDataOf(path));
  if (inMemory) GTEST_SKIP() << folder.path() << " is held in memory: the pages are the medium";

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
  EXPECT_EQ(count, 0u) << "pages still cached after the drop";
}

TEST(CacheDrop, MissingFileOrAPipeCannotBeDropped) {
  TempFolder folder;
  EXPECT_FALSE(DropCachedDataOf(folder.path() + "/missing.zdl"));
  const std::string pipe = folder.path() + "/1.zdl";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(DropCachedDataOf(pipe));
}

}  // namespace
}  // namespace zandrel::testing
