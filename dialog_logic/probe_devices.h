// Which devices the desktop program offers to probe: the removable whole
// disks that lsblk reports. Only a list to pick from; the command line
// checks every device again before it writes (mounted, system disk, …).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

struct ProbeDevice {
  std::string path;    // "/dev/sdb"
  std::string vendor;  // may be empty, as may model and serial
  std::string model;
  std::string serial;
  std::string bus;     // "USB", "SD", "SATA", … or empty when unknown
  uint64_t bytes = 0;
};

// The arguments of the lsblk call whose JSON ParseProbeDevices reads.
std::vector<std::string> LsblkArguments();

// The removable (or hot-pluggable) whole disks in `json`, the output of
// lsblk with LsblkArguments(), in its order. Partitions, loop devices, fixed
// disks and empty card slots (size 0) are left out. False when `json` is not
// lsblk's document; `devices` is then empty.
bool ParseProbeDevices(const std::string& json, std::vector<ProbeDevice>* devices);

}  // namespace zandrel
