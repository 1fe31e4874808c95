// Fast generation and checking of the sector pattern, in one portable scalar
// version and in vector versions chosen at run time for the CPU.
//
// Every word of a sector is a closed form of the sector's offset s:
//   x(0) = s,  x(k) = x(k-1) * 0x10000000F + 17  (mod 2^64)
//        = A_k * s + B_k  with A_k = m^k and B_k = 17 * (m^k - 1) / (m - 1).
// So word k of the sector at s + 512 is word k at s plus 512 * A_k: the
// vector versions step from sector to sector with one addition per word,
// while the scalar version runs the recurrence word after word exactly as
// the pattern is defined. The scalar version is the reference that every
// vector version must match bit for bit.
//
// Words lie in memory least significant byte first, as on the medium; the
// vector versions exist only for x86-64, which stores them so natively.
//
// All functions are pure: they touch only the words they are given and are
// safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel::kernels {

constexpr uint64_t PATTERN_MULTIPLIER = 0x10000000F;  // 2^32 + 15
constexpr uint64_t PATTERN_INCREMENT = 17;
constexpr size_t WORDS_PER_SECTOR = 64;
constexpr uint64_t SECTOR_SIZE = 512;

// Writes `sectors` consecutive sectors of the pattern into `words`
// (sectors * 64 words), the first for test data offset `offset`, each next
// one for the offset 512 bytes further (64-bit wrap-around included).
using FillFn = void (*)(uint64_t* words, size_t sectors, uint64_t offset);

// Looks at `sectors` consecutive sectors laid out like FillFn's output and
// writes into `damaged` the indexes of those that are not exactly the
// pattern of their own offset, in ascending order; returns how many there
// are. `damaged` has room for `sectors` entries; `sectors` is below 2^32.
using FindDamagedFn = size_t (*)(const uint64_t* words, size_t sectors, uint64_t offset,
                                 uint32_t* damaged);

enum class KernelPath { kScalar, kAvx2, kAvx512 };

struct PatternKernels {
  KernelPath path;
  const char* name;  // "scalar", "avx2", "avx512"
  FillFn fill;
  FindDamagedFn findDamaged;
};

// Every path this build knows, the scalar one first.
constexpr KernelPath ALL_KERNEL_PATHS[] = {KernelPath::kScalar, KernelPath::kAvx2,
                                           KernelPath::kAvx512};

const char* KernelPathName(KernelPath path);

// True when this build contains `path` and the CPU can run it. When false
// and `why` is given, *why receives the reason.
bool KernelPathSupported(KernelPath path, const char** why = nullptr);

// The functions of `path`; requires KernelPathSupported(path).
const PatternKernels& KernelsFor(KernelPath path);

// The functions in use: the widest supported fill and the check that is
// fastest on data fresh from the medium (kernel_dispatch.cpp), unless
// SelectKernelPath chose a path.
const PatternKernels& ActiveKernels();

// Makes `path` the one in use for the whole process; returns false and
// changes nothing when it is not supported. For benchmarks and tests that
// compare the paths through the engine.
bool SelectKernelPath(KernelPath path);

// The widest supported path.
KernelPath WidestKernelPath();

inline void FillPatternWords(uint64_t* words, size_t sectors, uint64_t offset) {
  ActiveKernels().fill(words, sectors, offset);
}

inline size_t FindDamagedSectors(const uint64_t* words, size_t sectors, uint64_t offset,
                                 uint32_t* damaged) {
  return ActiveKernels().findDamaged(words, sectors, offset, damaged);
}

}  // namespace zandrel::kernels
