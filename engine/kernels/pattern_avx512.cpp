// 512-bit version: a sector is 8 vectors of 8 words. The 8 vectors of the
// current sector and their 8 steps stay in registers (see pattern_kernels.h).
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/kernels/pattern_constants.h"
#include "engine/kernels/read_once.h"

namespace zandrel::kernels {
namespace {

constexpr size_t VECTORS = WORDS_PER_SECTOR / 8;
// Truth table of a | (b ^ c) for _mm512_ternarylogic_epi64.
constexpr int OR_XOR = 0xF6;

// The words of the sector at `offset` in `v`, and what each word grows by
// from one sector to the next in `step`.
__attribute__((target("avx512f"))) inline void LoadSectorAndStep(uint64_t offset, __m512i* v,
                                                               __m512i* step) {
  alignas(64) uint64_t first[WORDS_PER_SECTOR];
  SectorWordsAt(offset, first);
  for (size_t j = 0; j < VECTORS; ++j) {
    v[j] = _mm512_load_si512(first + 8 * j);
    step[j] = _mm512_load_si512(PATTERN_CONSTANTS.step + 8 * j);
  }
}

}  // namespace

// A filled unit goes to the medium, not back to this core: streaming stores
// skip reading each line into the cache before writing it, which halves the
// fill's memory traffic beside the copying of a fast medium (bench/README.md).
// A buffer off a 64-byte boundary (tests) takes ordinary stores.
__attribute__((target("avx512f"))) void FillPatternAvx512(uint64_t* words, size_t sectors,
                                                          uint64_t offset) {
  __m512i v[VECTORS];
  __m512i step[VECTORS];
  LoadSectorAndStep(offset, v, step);
  const bool aligned = reinterpret_cast<uintptr_t>(words) % 64 == 0;
  for (size_t i = 0; i < sectors; ++i) {
    uint64_t* sector = words + i * WORDS_PER_SECTOR;
    for (size_t j = 0; j < VECTORS; ++j) {
      if (aligned) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(sector + 8 * j), v[j]);
      } else {
        _mm512_storeu_si512(sector + 8 * j, v[j]);
      }
      v[j] = _mm512_add_epi64(v[j], step[j]);
    }
  }
  // Streamed data is seen by the device and other cores only after a fence.
  _mm_sfence();
}

__attribute__((target("avx512f"))) size_t FindDamagedAvx512(const uint64_t* words,
                                                            size_t sectors, uint64_t offset,
                                                            uint32_t* damaged) {
  __m512i v[VECTORS];
  __m512i step[VECTORS];
  LoadSectorAndStep(offset, v, step);
  size_t count = 0;
  for (size_t i = 0; i < sectors; ++i) {
    const uint64_t* sector = words + i * WORDS_PER_SECTOR;
    if (i + 1 < sectors) AskForSectorReadOnce(sector + WORDS_PER_SECTOR);
    __m512i diff0 = _mm512_xor_si512(_mm512_loadu_si512(sector), v[0]);
    __m512i diff1 = _mm512_xor_si512(_mm512_loadu_si512(sector + 8), v[1]);
    for (size_t j = 2; j < VECTORS; j += 2) {
      diff0 = _mm512_ternarylogic_epi64(diff0, _mm512_loadu_si512(sector + 8 * j), v[j], OR_XOR);
      diff1 = _mm512_ternarylogic_epi64(diff1, _mm512_loadu_si512(sector + 8 * j + 8), v[j + 1],
                                        OR_XOR);
    }
    for (size_t j = 0; j < VECTORS; ++j) v[j] = _mm512_add_epi64(v[j], step[j]);
    damaged[count] = static_cast<uint32_t>(i);
    count += _mm512_test_epi64_mask(diff0, diff0) != 0 || _mm512_test_epi64_mask(diff1, diff1) != 0
                 ? 1
                 : 0;
  }
  return count;
}

}  // namespace zandrel::kernels

#endif  // __x86_64__
