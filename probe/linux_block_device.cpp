/*
 * Describes a device node from sysfs and opens it for the probe as a BlockDevice. DescribeDevice
 * stats the path, follows its major:minor through /sys/dev/block to the kernel's directory for it,
 * and reads attributes, holders, partitions, bus and serial from there. A path that is not a block
 * device still returns true, with only its name and blockDevice set. OpenBlockDevice opens the
 * node direct and exclusive, asks the kernel for size and logical block size, drops cached data,
 * and hands the descriptor to LinuxBlockDevice, which closes it when destroyed.
 */
#include "probe/linux_block_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zandrel::probe {
namespace {

namespace fs = std::filesystem;

// Strips trailing newlines and spaces, and leading spaces only; tabs stay.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return s.substr(start);
}

std::string Attribute(const fs::path& p) { return Trimmed(ReadSystemFile(p.string())); }

// Reads errno first, so it must run straight after the failing call; the errno value is kept as
// the status code.
IoStatus Failed() {
  const int e = errno;
  if (e == ETIMEDOUT) return {IoStatus::kTimeout, static_cast<uint32_t>(e)};
  if (e == ENODEV || e == ENXIO || e == ENOMEDIUM) return {IoStatus::kGone, static_cast<uint32_t>(e)};
  return {IoStatus::kIoError, static_cast<uint32_t>(e)};
}

class LinuxBlockDevice final : public BlockDevice {
 public:
  LinuxBlockDevice(int fd, uint32_t blockSize, uint64_t blocks) : m_fd(fd), m_bs(blockSize), m_blocks(blocks) {}
  ~LinuxBlockDevice() override { ::close(m_fd); }

  uint32_t BlockSize() const override { return m_bs; }
  uint64_t BlockCount() const override { return m_blocks; }

  IoStatus Read(uint64_t first, uint32_t count, void* buffer) override {
    return Transfer(first, count, buffer, false);
  }
  IoStatus Write(uint64_t first, uint32_t count, const void* buffer) override {
    return Transfer(first, count, const_cast<void*>(buffer), true);
  }
  IoStatus Sync() override {
    // An interrupted fdatasync is retried rather than reported.
    while (::fdatasync(m_fd) != 0) {
      if (errno != EINTR) return Failed();
    }
    return {};
  }
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  IoStatus Transfer(uint64_t first, uint32_t count, void* buffer, bool write) {
    auto* p = static_cast<char*>(buffer);
    // The byte count is computed in size_t, for example 2048 blocks of 512 bytes gives 1,048,576
    // bytes.
    size_t left = size_t{count} * m_bs;
    auto at = static_cast<off_t>(first * m_bs);
    while (left > 0) {
      const ssize_t n = write ? ::pwrite(m_fd, p, left, at) : ::pread(m_fd, p, left, at);
      // An interrupted call moved nothing, so it is retried at the same offset.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failed();
      // Zero bytes with bytes still left means the end of the device; it is reported as EIO so
      // that the loop cannot spin.
      if (n == 0) return {IoStatus::kIoError, EIO};
      p += n;
      left -= static_cast<size_t>(n);
      at += n;
    }
    return {};
  }

  int m_fd;
  uint32_t m_bs;
  uint64_t m_blocks;
};

std::string DevNumber(const fs::path& sysDir) { return Attribute(sysDir / "dev"); }

}  // namespace

std::string ReadSystemFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool DescribeDevice(const std::string& path, DeviceDescription* out, int* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = errno;
    return false;
  }
  DeviceFacts& f = out->facts;
  f.blockDevice = S_ISBLK(st.st_mode);
  f.name = fs::path(path).filename().string();
  if (!f.blockDevice) return true;
  // The "major:minor" form, for example "8:16", is how sysfs names entries under /sys/dev/block
  // and what its dev attributes hold.
  f.devNumber = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  std::error_code ec;
  const fs::path link = fs::path("/sys/dev/block") / f.devNumber;
  const fs::path sys = fs::canonical(link, ec);
  if (ec) {
    *error = ENODEV;
    return false;
  }
  // The resolved directory's name is the kernel's name, for example sdb, even when the path was a
  // symlink.
  f.name = sys.filename().string();
  // Only a partition's sysfs directory has a "partition" entry.
  f.wholeDisk = !fs::exists(sys / "partition");
  f.readOnly = Attribute(sys / "ro") == "1";
  // Errors go into the shared ec, so a missing holders directory only leaves the list shorter.
  auto addHolders = [&](const fs::path& dir) {
    for (const auto& h : fs::directory_iterator(dir / "holders", ec))
      f.holders.emplace_back(h.path().filename().string(), DevNumber(fs::canonical(h.path(), ec)));
  };
  addHolders(sys);
  // Subdirectories with a "partition" entry are this disk's partitions; their holders are added as
  // well.
  for (const auto& entry : fs::directory_iterator(sys, ec)) {
    if (!fs::exists(entry.path() / "partition")) continue;
    f.partitions.emplace_back(entry.path().filename().string(), DevNumber(entry.path()));
    addHolders(entry.path());
  }
  out->identity.model = Attribute(sys / "device" / "model");
  out->identity.serial = Attribute(sys / "device" / "serial");
  out->vendor = Attribute(sys / "device" / "vendor");
  if (out->identity.serial.empty()) out->identity.serial = Attribute(sys / "serial");
  out->backingFile = Attribute(sys / "loop" / "backing_file");
  // The bus from the device's path: .../usb1/..., .../mmc0/..., .../nvme/...
  const std::string where = fs::canonical(sys / "device", ec).string();
  // The first bus in this order found in the path wins; an empty path, when resolving failed,
  // leaves the bus empty.
  for (const char* bus : {"usb", "mmc", "nvme", "ata", "virtio", "scsi"}) {
    if (where.find(std::string("/") + bus) != std::string::npos) {
      out->bus = bus;
      break;
    }
  }
  // A loop device is named "loop" whatever its sysfs path holds.
  if (f.name.rfind("loop", 0) == 0) out->bus = "loop";
  // USB sticks name their serial on the USB device, above the SCSI one.
  if (out->identity.serial.empty() && out->bus == "usb") {
    // Climbs from the device's directory toward the root and takes the nearest "serial" file.
    for (fs::path p = where; p.has_parent_path() && p != p.parent_path(); p = p.parent_path()) {
      if (fs::exists(p / "serial")) {
        out->identity.serial = Attribute(p / "serial");
        break;
      }
    }
  }
  if (out->identity.serial.empty() && !out->backingFile.empty()) out->identity.serial = out->backingFile;
  return true;
}

std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, int* error) {
  // With O_EXCL a block device fails with EBUSY while it is mounted or held exclusively elsewhere.
  const int fd = ::open(path.c_str(), O_RDWR | O_DIRECT | O_EXCL | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  uint64_t bytes = 0;
  int blockSize = 0;
  if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0 || ::ioctl(fd, BLKSSZGET, &blockSize) != 0 || blockSize <= 0) {
    *error = errno;
    ::close(fd);
    return nullptr;
  }
  // What the kernel still holds of the device must not answer a read.
  ::fsync(fd);
  ::ioctl(fd, BLKFLSBUF, 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  const auto bs = static_cast<uint32_t>(blockSize);
  // A partial trailing block is dropped: 1,000,000,100 bytes with 512-byte blocks gives 1,953,125
  // blocks.
  return std::make_unique<LinuxBlockDevice>(fd, bs, bytes / bs);
}

}  // namespace zandrel::probe
