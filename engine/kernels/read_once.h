// How the vector checks bring in a unit that they read once.
//
// The medium writes the next unit into the same buffer, often from another
// core: a loop device's worker, the host of a virtual disk. Every line this
// core still holds, that writer must first take back, one line at a time.
// Lines asked for as non-temporal leave this core when they leave its
// first-level cache, so the writer finds them free; asking one sector ahead
// also keeps the loads from waiting. The verify ran about 10% faster on a
// RAM-backed loop device and on a virtual disk, for 0.005 s more CPU time a
// GiB (bench/README.md).
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/pattern_kernels.h"

namespace zandrel::kernels {

inline void AskForSectorReadOnce(const uint64_t* sector) {
  const char* bytes = reinterpret_cast<const char*>(sector);
  for (size_t line = 0; line < WORDS_PER_SECTOR * sizeof(uint64_t); line += 64) {
    _mm_prefetch(bytes + line, _MM_HINT_NTA);
  }
}

}  // namespace zandrel::kernels

#endif  // __x86_64__
