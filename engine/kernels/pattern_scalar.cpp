// The reference: the recurrence word after word, exactly as the pattern is
// defined.
#include "engine/kernels/pattern_constants.h"

namespace zandrel::kernels {

void FillPatternScalar(uint64_t* words, size_t sectors, uint64_t offset) {
  uint64_t s = offset;
  for (size_t i = 0; i < sectors; ++i, s += SECTOR_SIZE) {
    uint64_t* sector = words + i * WORDS_PER_SECTOR;
    uint64_t x = s;
    sector[0] = x;
    for (size_t k = 1; k < WORDS_PER_SECTOR; ++k) {
      x = x * PATTERN_MULTIPLIER + PATTERN_INCREMENT;
      sector[k] = x;
    }
  }
}

size_t FindDamagedScalar(const uint64_t* words, size_t sectors, uint64_t offset,
                         uint32_t* damaged) {
  size_t count = 0;
  uint64_t s = offset;
  for (size_t i = 0; i < sectors; ++i, s += SECTOR_SIZE) {
    const uint64_t* sector = words + i * WORDS_PER_SECTOR;
    uint64_t x = s;
    bool intact = sector[0] == x;
    for (size_t k = 1; k < WORDS_PER_SECTOR && intact; ++k) {
      x = x * PATTERN_MULTIPLIER + PATTERN_INCREMENT;
      intact = sector[k] == x;
    }
    if (!intact) damaged[count++] = static_cast<uint32_t>(i);
  }
  return count;
}

}  // namespace zandrel::kernels
