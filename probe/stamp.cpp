/*
 * Builds and checks stamps laid out as the magic at offset 0, the run id at 8, the block address
 * at 24, a pseudo-random body from 32, and in the last eight bytes a hash of everything before
 * them. MakeStamp fills that layout, IsStampOf checks the magic, the run id and the hash, and
 * Inspect classifies a block read back on top of IsStampOf. Every field is copied in host byte
 * order.
 */
#include "probe/stamp.h"

#include <cstring>
#include <random>

namespace zandrel::probe {
namespace {

constexpr char kMagic[8] = {'Z', 'D', 'L', 'P', 'R', 'O', 'B', 'E'};
constexpr size_t kIdAt = 8, kBlockAt = 24, kBodyAt = 32;

// Spreads every input bit over the whole word; both HashBytes and the stamp body rely on it.
uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

uint64_t Load(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool All(const uint8_t* data, uint32_t n, uint8_t value) {
  for (uint32_t i = 0; i < n; ++i)
    if (data[i] != value) return false;
  return true;
}

}  // namespace

RunId NewRunId() {
  std::random_device rd;
  // Each 64-bit word joins two draws from the random device.
  auto word = [&] { return (uint64_t{rd()} << 32) ^ rd(); };
  return {word(), word()};
}

uint64_t HashBytes(const void* data, size_t len, uint64_t seed) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Mixing the length into the start makes inputs that differ only by trailing zero bytes hash
  // apart.
  uint64_t h = Mix(seed ^ (len * 0x9e3779b97f4a7c15ULL));
  size_t i = 0;
  for (; i + 8 <= len; i += 8) h = Mix(h ^ Load(p + i)) + 0x9e3779b97f4a7c15ULL;
  uint64_t tail = 0;
  // The last zero to seven bytes go into a zeroed word; e.g. 13 bytes give one full word and a
  // five-byte tail.
  std::memcpy(&tail, p + i, len - i);
  return Mix(h ^ tail ^ 0x51afd7ed558ccd1dULL);
}

void MakeStamp(const RunId& id, uint64_t block, uint32_t blockSize, uint8_t* out) {
  std::memcpy(out, kMagic, sizeof kMagic);
  std::memcpy(out + kIdAt, &id.hi, 8);
  std::memcpy(out + kIdAt + 8, &id.lo, 8);
  std::memcpy(out + kBlockAt, &block, 8);
  // The body differs per run and block, so that no firmware can compress
  // or deduplicate stamps into less flash than they claim.
  uint64_t x = id.lo ^ Mix(block ^ id.hi);
  // The body stops eight bytes short of the end, where the hash goes; with a blockSize that is a
  // multiple of eight it fills exactly up to the hash.
  const size_t end = blockSize - 8;
  for (size_t i = kBodyAt; i < end; i += 8) {
    x = Mix(x + 0x9e3779b97f4a7c15ULL);
    std::memcpy(out + i, &x, 8);
  }
  const uint64_t h = HashBytes(out, end, id.lo);
  std::memcpy(out + end, &h, 8);
}

bool IsStampOf(const RunId& id, const uint8_t* data, uint32_t blockSize) {
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  if (Load(data + kIdAt) != id.hi || Load(data + kIdAt + 8) != id.lo) return false;
  // A stamp of another run fails at the id check, and any changed byte before the hash fails here.
  return HashBytes(data, blockSize - 8, id.lo) == Load(data + blockSize - 8);
}

BlockSeen Inspect(const RunId& id, uint64_t block, const uint8_t* data, uint32_t blockSize) {
  if (IsStampOf(id, data, blockSize)) {
    const uint64_t stamped = Load(data + kBlockAt);
    return {stamped == block ? BlockSeen::kOwnStamp : BlockSeen::kOtherStamp, stamped};
  }
  // Only blocks that are not this run's stamp reach these tests.
  if (All(data, blockSize, 0x00)) return {BlockSeen::kZeros, 0};
  if (All(data, blockSize, 0xFF)) return {BlockSeen::kOnes, 0};
  return {BlockSeen::kOther, 0};
}

}  // namespace zandrel::probe
