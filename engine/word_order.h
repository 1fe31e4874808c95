// Test data words lie on the medium least significant byte first, whatever
// the byte order of the machine that reads or writes them.
#pragma once

#include <bit>
#include <cstdint>

namespace zandrel {

inline uint64_t LittleEndianWord(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return word;
  } else {
    return __builtin_bswap64(word);
  }
}

// One step of the sector pattern's recurrence (modulo 2^64).
constexpr uint64_t NextPatternWord(uint64_t x) { return x * 0x10000000FULL + 17; }

}  // namespace zandrel
