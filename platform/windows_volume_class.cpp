/*
 * Decides from two facts alone whether unbuffered reads reach the medium: the drive type must be
 * removable, fixed or RAM disk, and then the file-system name must equal one listed name.
 */
#include "platform/windows_volume_class.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace zandrel {

bool UnbufferedReadsReachMedium(const std::string& fileSystemName, unsigned driveType) {
  if (driveType != kDriveRemovable && driveType != kDriveFixed && driveType != kDriveRamDisk) {
    return false;
  }
  static constexpr std::array<std::string_view, 6> kKernelFileSystems = {
      "ntfs", "fat", "fat32", "exfat", "refs", "udf"};
  // The name is lowercased so that "NTFS" and "ntfs" match; any other difference, a trailing blank
  // included, matches nothing.
  std::string lower = fileSystemName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), lower) !=
         kKernelFileSystems.end();
}

}  // namespace zandrel
