// The real device node on Linux: what sysfs says about it, and the device
// opened for the probe (O_DIRECT, O_EXCL for the probe's whole life, the
// kernel's buffers of it dropped first).
#pragma once

#include <memory>
#include <string>

#include "probe/block_device.h"
#include "probe/device_safety.h"
#include "probe/undo_journal.h"

namespace zandrel::probe {

struct DeviceDescription {
  DeviceFacts facts;
  DeviceIdentity identity;  // blockCount and blockSize once opened
  std::string vendor;
  std::string bus;  // "usb", "mmc", "nvme", "ata", "loop", ... or empty
  std::string backingFile;  // a loop device's file, else empty
};

// Reads sysfs for `path` (e.g. /dev/sdb). False when it is not there;
// *error gets errno.
bool DescribeDevice(const std::string& path, DeviceDescription* out, int* error);

// Reads a whole file of /proc or /sys; empty when it cannot be read.
std::string ReadSystemFile(const std::string& path);

// Opens the device for reading and writing, direct and exclusive, drops its
// buffers and fills in size and block size. Null with *error (errno) when
// it cannot; EBUSY means another program or a mount holds it.
std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, int* error);

}  // namespace zandrel::probe
