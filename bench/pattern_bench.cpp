// Bytes per second of the pattern kernels on one MByte, for every path that
// the CPU supports: generating a unit and checking an intact unit, once on a
// unit that stays in the cache and once on units in memory the cache lost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/kernels/pattern_kernels.h"
#include "engine/test_job.h"
#include "engine/units.h"
#include "platform/platform.h"
#include "platform/system_services.h"

namespace zandrel {
namespace {

using kernels::KernelPath;
using kernels::KernelsFor;
using kernels::PatternKernels;

constexpr size_t UNIT_SECTORS = MBYTE / SECTOR_BYTES;

uint64_t* Words(PageBuffer& buffer) { return reinterpret_cast<uint64_t*>(buffer.get()); }

void FillUnit(benchmark::State& state, const PatternKernels* k) {
  PageBuffer buffer = AllocatePages(MBYTE);
  uint64_t offset = 0;
  for (auto _ : state) {
    k->fill(Words(buffer), UNIT_SECTORS, offset);
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
    offset += MBYTE;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MBYTE));
}

// As in a run: every unit lands in memory that the CPU has not touched for a
// while (the medium took or brought it by DMA), so 64 MiB of units in turn.
constexpr size_t COLD_UNITS = 64;

void FillColdUnit(benchmark::State& state, const PatternKernels* k) {
  PageBuffer buffer = AllocatePages(COLD_UNITS * MBYTE);
  uint64_t offset = 0;
  size_t unit = 0;
  for (auto _ : state) {
    k->fill(Words(buffer) + unit * (MBYTE / 8), UNIT_SECTORS, offset);
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
    offset += MBYTE;
    unit = (unit + 1) % COLD_UNITS;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MBYTE));
}

void CheckColdUnit(benchmark::State& state, const PatternKernels* k) {
  PageBuffer buffer = AllocatePages(COLD_UNITS * MBYTE);
  const uint64_t offset = 5 * GBYTE;
  for (size_t unit = 0; unit < COLD_UNITS; ++unit) {
    KernelsFor(KernelPath::kScalar).fill(Words(buffer) + unit * (MBYTE / 8), UNIT_SECTORS, offset);
  }
  uint32_t damaged[UNIT_SECTORS];
  size_t unit = 0;
  for (auto _ : state) {
    benchmark::ClobberMemory();
    const size_t n =
        k->findDamaged(Words(buffer) + unit * (MBYTE / 8), UNIT_SECTORS, offset, damaged);
    benchmark::DoNotOptimize(n);
    if (n != 0) state.SkipWithError("an intact unit was found damaged");
    unit = (unit + 1) % COLD_UNITS;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MBYTE));
}

void CheckIntactUnit(benchmark::State& state, const PatternKernels* k) {
  PageBuffer buffer = AllocatePages(MBYTE);
  const uint64_t offset = 5 * GBYTE;
  KernelsFor(KernelPath::kScalar).fill(Words(buffer), UNIT_SECTORS, offset);
  uint32_t damaged[UNIT_SECTORS];
  for (auto _ : state) {
    benchmark::ClobberMemory();
    const size_t n = k->findDamaged(Words(buffer), UNIT_SECTORS, offset, damaged);
    benchmark::DoNotOptimize(n);
    if (n != 0) state.SkipWithError("an intact unit was found damaged");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MBYTE));
}

// The job's own operations, as the phases use them: FillPattern and
// CheckBuffer (intact unit: kernel check plus one lock for the OK count).
void JobFillPattern(benchmark::State& state, KernelPath path) {
  kernels::SelectKernelPath(path);
  CTestJob job(SystemPlatform());
  uint64_t offset = 0;
  for (auto _ : state) {
    job.FillPattern(offset);
    benchmark::DoNotOptimize(job.Buffer());
    benchmark::ClobberMemory();
    offset += MBYTE;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MBYTE));
  kernels::SelectKernelPath(kernels::WidestKernelPath());
}

void JobCheckBuffer(benchmark::State& state, KernelPath path) {
  kernels::SelectKernelPath(path);
  CTestJob job(SystemPlatform());
  const uint64_t offset = 5 * GBYTE;
  job.FillPattern(offset);
  for (auto _ : state) {
    benchmark::ClobberMemory();
    job.CheckBuffer(offset);
  }
  if (job.Snapshot().m_sectorsOk != state.iterations() * UNIT_SECTORS) {
    state.SkipWithError("an intact unit was not counted as intact");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MBYTE));
  kernels::SelectKernelPath(kernels::WidestKernelPath());
}

int RegisterAll() {
  for (KernelPath path : kernels::ALL_KERNEL_PATHS) {
    if (!kernels::KernelPathSupported(path)) continue;
    const PatternKernels* k = &KernelsFor(path);
    benchmark::RegisterBenchmark((std::string("FillPattern/") + k->name).c_str(), FillUnit, k);
    benchmark::RegisterBenchmark((std::string("CheckIntact/") + k->name).c_str(),
                                 CheckIntactUnit, k);
    benchmark::RegisterBenchmark((std::string("CTestJob::FillPattern/") + k->name).c_str(),
                                 JobFillPattern, path);
    benchmark::RegisterBenchmark((std::string("CTestJob::CheckBuffer/") + k->name).c_str(),
                                 JobCheckBuffer, path);
    benchmark::RegisterBenchmark((std::string("FillPatternCold/") + k->name).c_str(),
                                 FillColdUnit, k);
    benchmark::RegisterBenchmark((std::string("CheckIntactCold/") + k->name).c_str(),
                                 CheckColdUnit, k);
  }
  return 0;
}

const int registered = RegisterAll();

}  // namespace
}  // namespace zandrel

BENCHMARK_MAIN();
