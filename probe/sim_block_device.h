// A sparse in-memory block device that plays every kind of medium the probe
// must tell apart: a genuine one, and counterfeits whose storage ends before
// what they claim and which then wrap around, drop writes, keep them only in
// a small cache, fail reads or time out. Only written blocks take memory, so
// a device claiming 16 TiB costs no more than one claiming 16 MiB.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "probe/block_device.h"

namespace zandrel::probe {

struct SimKind {
  enum Behaviour {
    kGenuine,     // keeps every block it claims
    kWrap,        // block b lands on b mod realBlocks
    kDrop,        // writes past the real end vanish; reads give `lost`
    kCache,       // writes past the real end live only in the cache
    kReadErrors,  // reads past the real end fail; writes there vanish
    kTimeout,     // every request past the real end times out
  };
  // What a block past the real end reads as when nothing holds it.
  enum Lost { kZeros, kOnes, kStale };

  Behaviour behaviour = kGenuine;
  uint64_t claimedBlocks = 0;
  uint64_t realBlocks = 0;  // ignored by kGenuine
  uint32_t blockSize = 512;
  Lost lost = kZeros;
  uint64_t cacheBytes = 4u << 20;  // kCache: the last writes it keeps
  double latency = 0;              // seconds added by every request
  double readRate = 0;             // bytes per second a read moves; 0: no limit
  double writeRate = 0;            // bytes per second a write moves; 0: no limit
  double timeout = 30;             // kTimeout: seconds before it gives up
};

std::string Describe(const SimKind& kind);

class SimBlockDevice final : public BlockDevice {
 public:
  explicit SimBlockDevice(const SimKind& kind);

  uint32_t BlockSize() const override { return m_kind.blockSize; }
  uint64_t BlockCount() const override { return m_kind.claimedBlocks; }
  IoStatus Read(uint64_t first, uint32_t count, void* buffer) override;
  IoStatus Write(uint64_t first, uint32_t count, const void* buffer) override;
  IoStatus Sync() override;
  double Now() override { return m_clock; }

  // For tests: what the device's storage holds, as one hash over every
  // block that differs from its first content. Equal hashes, equal devices.
  uint64_t ContentHash() const;
  // For tests: puts `data` (one block) into storage at `block`, as a user's
  // files would be, bypassing cache and faults.
  void Preload(uint64_t block, const void* data);

  uint64_t requests() const { return m_requests; }
  uint64_t bytesWritten() const { return m_bytesWritten; }

 private:
  bool Stored(uint64_t block) const;  // false past the real end
  uint64_t Physical(uint64_t block) const;
  void FirstContent(uint64_t physical, uint8_t* out) const;
  void ReadOne(uint64_t block, uint8_t* out) const;
  void WriteOne(uint64_t block, const uint8_t* data);
  bool Slow(uint64_t first, uint32_t count, double rate);

  SimKind m_kind;
  double m_clock = 0;
  uint64_t m_requests = 0;
  uint64_t m_bytesWritten = 0;
  std::map<uint64_t, std::vector<uint8_t>> m_storage;  // by physical block
  // kCache: the most recent writes, oldest first; an address past the real
  // end reads from here while its last write is still in it.
  struct CacheEntry {
    uint64_t block;
    uint64_t generation;
  };
  std::deque<CacheEntry> m_cacheOrder;
  std::unordered_map<uint64_t, std::pair<uint64_t, std::vector<uint8_t>>> m_cached;
  uint64_t m_generation = 0;
};

}  // namespace zandrel::probe
