/*
 * Simulates a block device in memory whose behaviour past realBlocks follows SimKind. Read and
 * Write first charge time and count a request through Slow, may then fail the whole request, and
 * otherwise pass each block to ReadOne or WriteOne. Written blocks are kept sparsely in m_storage
 * by physical address, and unwritten ones read as FirstContent. For kCache, WriteOne also keeps
 * past-end writes in m_cached and drops each one once m_cacheOrder exceeds cacheBytes.
 */
#include "probe/sim_block_device.h"

#include <cstring>

#include "probe/stamp.h"

namespace zandrel::probe {

std::string Describe(const SimKind& k) {
  // Both tables are indexed by enum value, so their order must follow Behaviour and Lost.
  static const char* const kNames[] = {"genuine", "wrap", "drop", "cache", "read-errors", "timeout"};
  static const char* const kLost[] = {"zeros", "ones", "stale"};
  std::string s = kNames[k.behaviour];
  s += " claimed=" + std::to_string(k.claimedBlocks) + " real=" + std::to_string(k.realBlocks) +
       " bs=" + std::to_string(k.blockSize);
  if (k.behaviour == SimKind::kDrop || k.behaviour == SimKind::kCache) s += std::string(" lost=") + kLost[k.lost];
  return s;
}

SimBlockDevice::SimBlockDevice(const SimKind& kind) : m_kind(kind) {
  // A genuine device, or one whose real size exceeds its claim, keeps every claimed block; e.g.
  // claimed 1000 and real 5000 becomes real 1000, so Stored holds over the whole claimed range.
  if (m_kind.behaviour == SimKind::kGenuine || m_kind.realBlocks > m_kind.claimedBlocks)
    m_kind.realBlocks = m_kind.claimedBlocks;
}

bool SimBlockDevice::Stored(uint64_t block) const { return block < m_kind.realBlocks; }

uint64_t SimBlockDevice::Physical(uint64_t block) const {
  // Only kWrap folds addresses: with realBlocks 1000, block 1500 lands on physical 500.
  return m_kind.behaviour == SimKind::kWrap ? block % m_kind.realBlocks : block;
}

// Old data that differs from block to block, like a used stick's.
void SimBlockDevice::FirstContent(uint64_t physical, uint8_t* out) const {
  // Every byte is set from the address, then the first eight bytes hold the address itself, so no
  // two blocks start alike; blockSize must be at least eight.
  std::memset(out, static_cast<int>(physical % 251), m_kind.blockSize);
  std::memcpy(out, &physical, sizeof physical);
}

void SimBlockDevice::ReadOne(uint64_t block, uint8_t* out) const {
  // kWrap never takes the past-end path, since its writes there land on a real block instead.
  const bool past = !Stored(block) && m_kind.behaviour != SimKind::kWrap;
  if (past) {
    if (m_kind.behaviour == SimKind::kCache) {
      auto it = m_cached.find(block);
      if (it != m_cached.end()) {
        // A cached past-end write is served until WriteOne evicts it.
        std::memcpy(out, it->second.second.data(), m_kind.blockSize);
        return;
      }
    }
    if (m_kind.lost == SimKind::kZeros) std::memset(out, 0, m_kind.blockSize);
    else if (m_kind.lost == SimKind::kOnes) std::memset(out, 0xFF, m_kind.blockSize);
    else FirstContent(block, out);
    return;
  }
  const uint64_t p = Physical(block);
  auto it = m_storage.find(p);
  // A block never written reads as its first content.
  if (it == m_storage.end()) FirstContent(p, out);
  else std::memcpy(out, it->second.data(), m_kind.blockSize);
}

void SimBlockDevice::WriteOne(uint64_t block, const uint8_t* data) {
  if (m_kind.behaviour == SimKind::kCache) {
    // Each write gets a fresh generation, so an eviction can tell whether the cached copy is still
    // the one this write made.
    const uint64_t gen = ++m_generation;
    m_cacheOrder.push_back({block, gen});
    // Writes inside the real end also take a place in the order and count toward cacheBytes, but
    // only past-end ones are kept for reading.
    if (!Stored(block)) m_cached[block] = {gen, std::vector<uint8_t>(data, data + m_kind.blockSize)};
    // With the default 4 MiB and 512-byte blocks, the order holds at most 8192 writes.
    while (m_cacheOrder.size() * m_kind.blockSize > m_kind.cacheBytes) {
      const CacheEntry old = m_cacheOrder.front();
      m_cacheOrder.pop_front();
      auto it = m_cached.find(old.block);
      // A block rewritten since then keeps its newer copy, because the evicted entry's generation
      // no longer matches.
      if (it != m_cached.end() && it->second.first == old.generation) m_cached.erase(it);
    }
  }
  // Past-end writes vanish for every behaviour but kWrap; for kCache they survive only in
  // m_cached.
  if (!Stored(block) && m_kind.behaviour != SimKind::kWrap) return;
  m_storage[Physical(block)].assign(data, data + m_kind.blockSize);
}

// Counts the request's time; true when it times out.
bool SimBlockDevice::Slow(uint64_t first, uint32_t count, double rate) {
  ++m_requests;
  m_clock += m_kind.latency;
  // E.g. 128 blocks of 512 bytes at 65536 bytes per second add one second on top of the latency.
  if (rate > 0) m_clock += static_cast<double>(count) * m_kind.blockSize / rate;
  // A request that reaches even one block past the real end times out as a whole, after its
  // transfer time has been counted.
  if (m_kind.behaviour == SimKind::kTimeout && first + count > m_kind.realBlocks) {
    m_clock += m_kind.timeout;
    return true;
  }
  return false;
}

IoStatus SimBlockDevice::Read(uint64_t first, uint32_t count, void* buffer) {
  if (Slow(first, count, m_kind.readRate)) return {IoStatus::kTimeout, 110};
  // A read that touches any block past the real end fails entirely and leaves the buffer
  // untouched.
  if (m_kind.behaviour == SimKind::kReadErrors && first + count > m_kind.realBlocks)
    return {IoStatus::kIoError, 5};
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < count; ++i) ReadOne(first + i, out + size_t{i} * m_kind.blockSize);
  return {};
}

IoStatus SimBlockDevice::Write(uint64_t first, uint32_t count, const void* buffer) {
  if (Slow(first, count, m_kind.writeRate)) return {IoStatus::kTimeout, 110};
  // Counted before WriteOne, so writes that vanish still count; timed-out writes do not.
  m_bytesWritten += uint64_t{count} * m_kind.blockSize;
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < count; ++i) WriteOne(first + i, in + size_t{i} * m_kind.blockSize);
  return {};
}

IoStatus SimBlockDevice::Sync() {
  // Sync changes no content; it only costs one request and the latency.
  ++m_requests;
  m_clock += m_kind.latency;
  return {};
}

uint64_t SimBlockDevice::ContentHash() const {
  std::vector<uint8_t> first(m_kind.blockSize);
  uint64_t h = 0;
  for (const auto& [p, data] : m_storage) {
    // Blocks rewritten with their first content hash like untouched ones, and m_storage iterates
    // in address order, so write order does not change the hash.
    FirstContent(p, first.data());
    if (std::memcmp(first.data(), data.data(), data.size()) == 0) continue;
    h = HashBytes(&p, sizeof p, h);
    h = HashBytes(data.data(), data.size(), h);
  }
  return h;
}

void SimBlockDevice::Preload(uint64_t block, const void* data) {
  const auto* d = static_cast<const uint8_t*>(data);
  // Goes through Physical but skips the past-end check, the cache and Slow, so it counts no
  // request, time or written bytes.
  m_storage[Physical(block)].assign(d, d + m_kind.blockSize);
}

}  // namespace zandrel::probe
