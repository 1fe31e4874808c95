// Whether a device may be probed at all, decided before anything is
// written: a pure function over facts read elsewhere (sysfs, the mount
// table, the swap list), so that a table of real lines can test it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandrel::probe {

// What the system says about the device and its partitions.
struct DeviceFacts {
  std::string name;      // the kernel's name: "sdb", "mmcblk0", "loop3"
  std::string devNumber; // "8:16"
  bool blockDevice = false;
  bool wholeDisk = false;  // not a partition
  bool readOnly = false;
  // Partitions of the disk: kernel name and device number.
  std::vector<std::pair<std::string, std::string>> partitions;
  // Holders of the disk or of any partition (md, LVM, dm-crypt): kernel
  // name and device number.
  std::vector<std::pair<std::string, std::string>> holders;
};

struct SafetyRefusal {
  enum Reason { kNotBlockDevice, kNotWholeDisk, kReadOnly, kSystemDisk, kMounted, kSwap, kHeld };
  Reason reason;
  std::string detail;  // the mount point, swap file, holder or partition concerned
};

// `mountinfo`: /proc/self/mountinfo; `swaps`: /proc/swaps.
std::optional<SafetyRefusal> CheckProbeSafety(const DeviceFacts& facts, const std::string& mountinfo,
                                              const std::string& swaps);

}  // namespace zandrel::probe
