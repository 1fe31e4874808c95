// 256-bit version: a sector is 16 vectors of 4 words. The 16 vectors of the
// current sector stay in registers and step to the next sector with one
// addition each (see pattern_kernels.h).
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/kernels/pattern_constants.h"
#include "engine/kernels/read_once.h"

namespace zandrel::kernels {
namespace {

// 64 words at 4 per 256-bit vector make 16 vectors per sector, all held in `v` at once.
constexpr size_t VECTORS = WORDS_PER_SECTOR / 4;

// Unaligned load, so callers need not align buffers to 32 bytes; the target attribute lets this
// file build without AVX2 enabled for the whole program.
__attribute__((target("avx2"))) inline __m256i Load(const uint64_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void Store(uint64_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

}  // namespace

__attribute__((target("avx2"))) void FillPatternAvx2(uint64_t* words, size_t sectors,
                                                     uint64_t offset) {
  // Only the first sector comes from the closed form. Every later one comes from adding the step,
  // so the multiplications happen once per call.
  alignas(32) uint64_t first[WORDS_PER_SECTOR];
  SectorWordsAt(offset, first);
  __m256i v[VECTORS];
  for (size_t j = 0; j < VECTORS; ++j) v[j] = Load(first + 4 * j);
  for (size_t i = 0; i < sectors; ++i) {
    uint64_t* sector = words + i * WORDS_PER_SECTOR;
    for (size_t j = 0; j < VECTORS; ++j) {
      Store(sector + 4 * j, v[j]);
      // Word 0 has scale 1 and so step 512: for offset 1000, sector i starts with 1000 + 512 * i,
      // wrapping mod 2^64 like the scalar version.
      v[j] = _mm256_add_epi64(v[j], Load(PATTERN_CONSTANTS.step + 4 * j));
    }
  }
}

__attribute__((target("avx2"))) size_t FindDamagedAvx2(const uint64_t* words, size_t sectors,
                                                       uint64_t offset, uint32_t* damaged) {
  alignas(32) uint64_t first[WORDS_PER_SECTOR];
  SectorWordsAt(offset, first);
  __m256i v[VECTORS];
  for (size_t j = 0; j < VECTORS; ++j) v[j] = Load(first + 4 * j);
  size_t count = 0;
  for (size_t i = 0; i < sectors; ++i) {
    const uint64_t* sector = words + i * WORDS_PER_SECTOR;
    // Asks for the next sector while this one is compared, and never past the last sector the
    // caller gave.
    if (i + 1 < sectors) AskForSectorReadOnce(sector + WORDS_PER_SECTOR);
    // Two accumulators keep two independent OR chains, which are merged after the loop.
    __m256i diff0 = _mm256_setzero_si256();
    __m256i diff1 = _mm256_setzero_si256();
    // Steps by 2; VECTORS is 16, so v[j + 1] stays in range.
    for (size_t j = 0; j < VECTORS; j += 2) {
      diff0 = _mm256_or_si256(diff0, _mm256_xor_si256(Load(sector + 4 * j), v[j]));
      diff1 = _mm256_or_si256(diff1, _mm256_xor_si256(Load(sector + 4 * j + 4), v[j + 1]));
      // The expected words advance for every sector, damaged or not, so the next sector is still
      // compared with its own offset.
      v[j] = _mm256_add_epi64(v[j], Load(PATTERN_CONSTANTS.step + 4 * j));
      v[j + 1] = _mm256_add_epi64(v[j + 1], Load(PATTERN_CONSTANTS.step + 4 * j + 4));
    }
    const __m256i diff = _mm256_or_si256(diff0, diff1);
    // Branch-free: the index is always written at damaged[count], but count moves only for a
    // damaged sector, so the next index overwrites an intact one. Sector 0 intact and 1 damaged
    // give damaged[0] = 0, then damaged[0] = 1 with count 1. Since count <= i, the write stays
    // within the `sectors` entries.
    damaged[count] = static_cast<uint32_t>(i);
    // testz gives 1 only when diff is all zero, that is, when every word matched.
    count += _mm256_testz_si256(diff, diff) == 0 ? 1 : 0;
  }
  return count;
}

}  // namespace zandrel::kernels

#endif  // __x86_64__
