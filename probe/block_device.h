// A whole block device as the probe sees it: numbered blocks of one size,
// read and written in place, nothing in between.
//
// Two implementations: the real device node (Linux, O_DIRECT and O_EXCL,
// in the command line program) and SimBlockDevice (sim_block_device.h), a
// sparse in-memory device that plays the counterfeits the probe must catch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel::probe {

// How one request ended. Decisions look at the kind; the number is the
// system's error code (errno) kept for the user.
struct IoStatus {
  enum Kind { kOk, kIoError, kTimeout, kGone };
  Kind kind = kOk;
  uint32_t code = 0;
  bool ok() const { return kind == kOk; }
};

// Every call transfers whole blocks. `buffer` must be aligned to
// kBufferAlignment (direct I/O needs it) and hold `count` * BlockSize()
// bytes; `first` + `count` must not pass BlockCount(). A read returns what
// the device holds now, never a copy kept by the computer; a write has
// reached the device (not necessarily its flash) when it returns; Sync asks
// the device to make every finished write durable. Calls come from one
// thread at a time.
class BlockDevice {
 public:
  static constexpr size_t kBufferAlignment = 4096;

  BlockDevice() = default;
  BlockDevice(const BlockDevice&) = delete;
  BlockDevice& operator=(const BlockDevice&) = delete;
  virtual ~BlockDevice() = default;

  // The logical block size: 512 or 4096 on the media we know.
  virtual uint32_t BlockSize() const = 0;
  // How many blocks the device claims to have.
  virtual uint64_t BlockCount() const = 0;

  virtual IoStatus Read(uint64_t first, uint32_t count, void* buffer) = 0;
  virtual IoStatus Write(uint64_t first, uint32_t count, const void* buffer) = 0;
  virtual IoStatus Sync() = 0;

  // Seconds on the device's clock, for the time a probe took. The real
  // device uses the steady clock; the simulated one counts its latency.
  virtual double Now() = 0;
};

}  // namespace zandrel::probe
