// Whether unbuffered reads on a Windows volume reach the medium. Pure, so
// that it is tested on every system; the Win32 backend reads the facts
// (GetVolumeInformationByHandleW, GetDriveTypeW) and asks it.
//
// FILE_FLAG_NO_BUFFERING bypasses this PC's cache only. The file systems
// that Windows' own kernel drivers serve on a local disk read the device;
// a file server (SMB share, NAS), the WebDAV client or a user-mode file
// system (its name is whatever its driver reports) may still answer from a
// cache of its own, so a verify there cannot be said to have read the medium.
#pragma once

#include <string>

namespace zandrel {

// GetDriveTypeW's answers, by their values.
enum WindowsDriveType : unsigned {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// True for NTFS, FAT, FAT32, exFAT, ReFS and UDF (any case) on a removable
// or fixed drive, and on a RAM disk, whose memory is the medium (as tmpfs on
// Linux). Everything else, unknown names and drive types included, is false.
bool UnbufferedReadsReachMedium(const std::string& fileSystemName, unsigned driveType);

}  // namespace zandrel
