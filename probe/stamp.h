// The probe's stamp: one block that says which run wrote it and for which
// block address, checked by a hash over all of it. A stamp read back at
// another address tells where a write landed; anything else read back
// tells what the device gave instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel::probe {

// Random for every run, so that a stamp left by an earlier run or a copy
// made elsewhere never counts as this run's.
struct RunId {
  uint64_t hi = 0;
  uint64_t lo = 0;
  bool operator==(const RunId&) const = default;
};

RunId NewRunId();

// A 64-bit hash for checks against chance damage, not against an attacker.
uint64_t HashBytes(const void* data, size_t len, uint64_t seed = 0);

// Writes the stamp of `block` for run `id` into `out` (`blockSize` bytes,
// at least 64).
void MakeStamp(const RunId& id, uint64_t block, uint32_t blockSize, uint8_t* out);

// What one block read back holds.
struct BlockSeen {
  enum Kind {
    kOwnStamp,    // this run's stamp of this very address
    kOtherStamp,  // this run's stamp of another address: `stampedBlock`
    kZeros,
    kOnes,
    kOther,       // anything else: old data, damage, another run's stamp
  };
  Kind kind = kOther;
  uint64_t stampedBlock = 0;
};

BlockSeen Inspect(const RunId& id, uint64_t block, const uint8_t* data, uint32_t blockSize);

// True when `data` is a whole, intact stamp of run `id`, whatever its address.
bool IsStampOf(const RunId& id, const uint8_t* data, uint32_t blockSize);

}  // namespace zandrel::probe
