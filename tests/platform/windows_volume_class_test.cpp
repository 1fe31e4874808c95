// Which Windows volumes a verify with unbuffered reads reads from the
// medium: the names and drive types the system reports.
#include "platform/windows_volume_class.h"

#include <gtest/gtest.h>

namespace zandrel::testing {
namespace {

TEST(WindowsVolumeClass, OnlyKernelFileSystemsOnLocalDrivesReadTheMedium) {
  struct Case {
    const char* fileSystem;
    unsigned driveType;
    bool readsMedium;
  };
  const Case cases[] = {
      // A stick, a card, a disk: the system's own drivers.
      {"NTFS", kDriveFixed, true},
      {"FAT", kDriveRemovable, true},
      {"FAT32", kDriveRemovable, true},
      {"exFAT", kDriveRemovable, true},
      {"EXFAT", kDriveFixed, true},
      {"ReFS", kDriveFixed, true},
      {"UDF", kDriveRemovable, true},
      {"NTFS", kDriveRamDisk, true},
      // A file server or the WebDAV client: its own cache sits in between,
      // whatever file system it names.
      {"NTFS", kDriveRemote, false},
      {"FAT32", kDriveRemote, false},
      {"WebDAV", kDriveRemote, false},
      // User-mode file systems name themselves.
      {"FUSE-sshfs", kDriveFixed, false},
      {"Dokan", kDriveFixed, false},
      {"", kDriveRemovable, false},
      {"NTFS ", kDriveFixed, false},
      // Optical drives and drives the system cannot tell.
      {"UDF", kDriveCdRom, false},
      {"CDFS", kDriveCdRom, false},
      {"NTFS", kDriveUnknown, false},
      {"NTFS", kDriveNoRootDir, false},
      {"NTFS", 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnbufferedReadsReachMedium(c.fileSystem, c.driveType), c.readsMedium)
        << "'" << c.fileSystem << "' on drive type " << c.driveType;
  }
}

}  // namespace
}  // namespace zandrel::testing
