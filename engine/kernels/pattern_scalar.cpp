// The reference: the recurrence word after word, exactly as the pattern is
// defined. Words lie in memory least significant byte first on every
// machine, as on the medium.
#include "engine/kernels/pattern_constants.h"
#include "engine/word_order.h"

namespace zandrel::kernels {

void FillPatternScalar(uint64_t* words, size_t sectors, uint64_t offset) {
  uint64_t s = offset;
  for (size_t i = 0; i < sectors; ++i, s += SECTOR_SIZE) {
    uint64_t* sector = words + i * WORDS_PER_SECTOR;
    uint64_t x = s;
    sector[0] = LittleEndianWord(x);
    for (size_t k = 1; k < WORDS_PER_SECTOR; ++k) {
      x = x * PATTERN_MULTIPLIER + PATTERN_INCREMENT;
      sector[k] = LittleEndianWord(x);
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
    bool intact = LittleEndianWord(sector[0]) == x;
    for (size_t k = 1; k < WORDS_PER_SECTOR && intact; ++k) {
      x = x * PATTERN_MULTIPLIER + PATTERN_INCREMENT;
      intact = LittleEndianWord(sector[k]) == x;
    }
    if (!intact) damaged[count++] = static_cast<uint32_t>(i);
  }
  return count;
}

}  // namespace zandrel::kernels
