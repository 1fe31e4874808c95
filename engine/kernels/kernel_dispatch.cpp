// Chooses the widest pattern kernels that this build and CPU support.
#include <atomic>

#include "engine/kernels/pattern_constants.h"

namespace zandrel::kernels {
namespace {

constexpr PatternKernels SCALAR{KernelPath::kScalar, "scalar", FillPatternScalar,
                                FindDamagedScalar};
#if defined(__x86_64__)
constexpr PatternKernels AVX2{KernelPath::kAvx2, "avx2", FillPatternAvx2, FindDamagedAvx2};
constexpr PatternKernels AVX512{KernelPath::kAvx512, "avx512", FillPatternAvx512,
                                 FindDamagedAvx512};
#endif

const PatternKernels& Table(KernelPath path) {
  switch (path) {
#if defined(__x86_64__)
    case KernelPath::kAvx2:
      return AVX2;
    case KernelPath::kAvx512:
      return AVX512;
#endif
    default:
      return SCALAR;
  }
}

#if defined(__x86_64__)
// The check meets units that the medium has just brought into memory, not
// units in the cache; there the AVX2 check outruns the AVX-512 one on the
// CPUs measured (pattern_bench, CheckIntactCold: 34 against 18 GiB/s). The
// fill works in the cache, where AVX-512 is fastest.
constexpr PatternKernels AVX512_FILL_AVX2_CHECK{KernelPath::kAvx512, "avx512 fill, avx2 check",
                                                FillPatternAvx512, FindDamagedAvx2};
#endif

// What the job uses until a test or benchmark selects a path of its own.
const PatternKernels& DefaultKernels() {
  const KernelPath widest = WidestKernelPath();
#if defined(__x86_64__)
  if (widest == KernelPath::kAvx512 && KernelPathSupported(KernelPath::kAvx2)) {
    return AVX512_FILL_AVX2_CHECK;
  }
#endif
  return Table(widest);
}

std::atomic<const PatternKernels*>& Active() {
  static std::atomic<const PatternKernels*> active{&DefaultKernels()};
  return active;
}

}  // namespace

const char* KernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::kScalar:
      return "scalar";
    case KernelPath::kAvx2:
      return "avx2";
    case KernelPath::kAvx512:
      return "avx512";
  }
  return "unknown";
}

bool KernelPathSupported(KernelPath path, const char** why) {
  const char* reason = nullptr;
  switch (path) {
    case KernelPath::kScalar:
      break;
#if defined(__x86_64__)
    case KernelPath::kAvx2:
      if (!__builtin_cpu_supports("avx2")) reason = "the CPU (or the OS) does not support AVX2";
      break;
    case KernelPath::kAvx512:
      if (!__builtin_cpu_supports("avx512f")) {
        reason = "the CPU (or the OS) does not support AVX-512F";
      }
      break;
#else
    default:
      reason = "this build has no x86-64 vector code";
      break;
#endif
  }
  if (reason != nullptr && why != nullptr) *why = reason;
  return reason == nullptr;
}

const PatternKernels& KernelsFor(KernelPath path) { return Table(path); }

KernelPath WidestKernelPath() {
  if (KernelPathSupported(KernelPath::kAvx512)) return KernelPath::kAvx512;
  if (KernelPathSupported(KernelPath::kAvx2)) return KernelPath::kAvx2;
  return KernelPath::kScalar;
}

const PatternKernels& ActiveKernels() { return *Active().load(std::memory_order_acquire); }

bool SelectKernelPath(KernelPath path) {
  if (!KernelPathSupported(path)) return false;
  Active().store(&Table(path), std::memory_order_release);
  return true;
}

}  // namespace zandrel::kernels
