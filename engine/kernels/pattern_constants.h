// The closed form of the pattern, shared by the vector versions:
// word k of the sector at offset s is scale[k] * s + bias[k] (mod 2^64), and
// step[k] = 512 * scale[k] is what word k grows by from one sector to the
// next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kernels/pattern_kernels.h"

namespace zandrel::kernels {

struct PatternConstants {
  alignas(64) uint64_t scale[WORDS_PER_SECTOR];
  alignas(64) uint64_t bias[WORDS_PER_SECTOR];
  alignas(64) uint64_t step[WORDS_PER_SECTOR];
};

constexpr PatternConstants MakePatternConstants() {
  PatternConstants c{};
  uint64_t scale = 1;
  uint64_t bias = 0;
  for (size_t k = 0; k < WORDS_PER_SECTOR; ++k) {
    c.scale[k] = scale;
    c.bias[k] = bias;
    c.step[k] = scale * SECTOR_SIZE;
    // x(k+1) = m * (scale * s + bias) + 17
    scale *= PATTERN_MULTIPLIER;
    bias = bias * PATTERN_MULTIPLIER + PATTERN_INCREMENT;
  }
  return c;
}

inline constexpr PatternConstants PATTERN_CONSTANTS = MakePatternConstants();

// The 64 words of the sector at `offset`, from the closed form.
inline void SectorWordsAt(uint64_t offset, uint64_t* words) {
  for (size_t k = 0; k < WORDS_PER_SECTOR; ++k) {
    words[k] = PATTERN_CONSTANTS.scale[k] * offset + PATTERN_CONSTANTS.bias[k];
  }
}

// Entry points of the vector versions (defined only on x86-64).
void FillPatternAvx2(uint64_t* words, size_t sectors, uint64_t offset);
size_t FindDamagedAvx2(const uint64_t* words, size_t sectors, uint64_t offset,
                       uint32_t* damaged);
void FillPatternAvx512(uint64_t* words, size_t sectors, uint64_t offset);
size_t FindDamagedAvx512(const uint64_t* words, size_t sectors, uint64_t offset,
                         uint32_t* damaged);

// The reference versions.
void FillPatternScalar(uint64_t* words, size_t sectors, uint64_t offset);
size_t FindDamagedScalar(const uint64_t* words, size_t sectors, uint64_t offset,
                         uint32_t* damaged);

}  // namespace zandrel::kernels
