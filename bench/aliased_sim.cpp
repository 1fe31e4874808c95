// What a verify pass over a fake medium costs in memory and time, without
// the medium: every 1 MiB unit of the test data is made as the fake would
// return it, and handed to the classification of the real engine
// (SectorClassifier::CheckUnit, driver "engine"), or the foreign offsets that the
// classification would insert go straight into the set ("set"), or into the
// former set, a std::unordered_set ("oldset"). Run it under /usr/bin/time -v
// for the peak resident memory (bench/aliased_memory.sh does).
//
//   aliased_sim DRIVER SHAPE CLAIMED_MIB KEPT_MIB [SEED]
//
// Shapes, for a medium that claims CLAIMED_MIB and keeps KEPT_MIB:
//   wrap       the medium stores KEPT_MIB and wraps around: a unit reads back
//              the last test data written to its place, offset t + k * KEPT
//              (the data of the last lap), so the first CLAIMED - KEPT MiB
//              hold runs of foreign sectors.
//   dropped    the first KEPT_MIB read back; the rest reads zeros and 0xFF
//              in turn (writes that were dropped).
//   scattered  the first KEPT_MIB read back; every later sector holds the
//              pattern of a random sector of the test data.
//
// Prints one line of key=value pairs; times are CPU time of the thread.
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>

#include "engine/kernels/pattern_kernels.h"
#include "engine/progress_board.h"
#include "engine/sector_classifier.h"
#include "engine/units.h"
#include "platform/system_services.h"

// Built against an engine from before the compressed set, the "set" driver
// and the set's preparation for a pass are left out.
#if __has_include("engine/foreign_offset_set.h")
#include "engine/foreign_offset_set.h"
#define HAVE_FOREIGN_OFFSET_SET 1
#endif

namespace zandrel {
namespace {

// CPU time of this thread: the machine may be shared with other work.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::nanoseconds;
  static time_point now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }
};

enum class Shape { kWrap, kDropped, kScattered };

struct Medium {
  Shape shape;
  uint64_t claimed;  // bytes
  uint64_t kept;     // bytes
  std::mt19937_64 rng;

  // The test data offset whose data the unit at t holds (wrap-around).
  uint64_t WrapSource(uint64_t t) const { return t + (claimed - 1 - t) / kept * kept; }
  bool Intact(uint64_t t) const { return shape == Shape::kWrap ? WrapSource(t) == t : t < kept; }
  uint64_t RandomSector() { return rng() % (claimed / SECTOR_BYTES) * SECTOR_BYTES; }

  // The unit at t as the medium returns it.
  void Fill(uint64_t* words, uint64_t t) {
    if (shape == Shape::kWrap) {
      kernels::FillPatternWords(words, SECTORS_PER_UNIT, WrapSource(t));
    } else if (Intact(t)) {
      kernels::FillPatternWords(words, SECTORS_PER_UNIT, t);
    } else if (shape == Shape::kDropped) {
      std::memset(words, (t / UNIT_BYTES) % 2 != 0 ? 0xFF : 0, UNIT_BYTES);
    } else {
      for (uint64_t i = 0; i < SECTORS_PER_UNIT; ++i) {
        kernels::FillPatternWords(words + i * (SECTOR_BYTES / 8), 1, RandomSector());
      }
    }
  }

  // The foreign offsets that the classification meets in the unit at t, in
  // order (the same random draws as Fill).
  template <typename Insert>
  void ForeignOffsets(uint64_t t, Insert insert) {
    if (Intact(t) || shape == Shape::kDropped) return;
    for (uint64_t i = 0; i < SECTORS_PER_UNIT; ++i) {
      const uint64_t foreign =
          shape == Shape::kWrap ? WrapSource(t) + i * SECTOR_BYTES : RandomSector();
      if (foreign != t + i * SECTOR_BYTES) insert(foreign);
    }
  }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int RunEngine(Medium& medium) {
  ProgressBoard board;
  SectorClassifier classifier(board);
  classifier.StartPass(medium.claimed / SECTOR_BYTES);  // as the verify pass does
  PageBuffer unit = AllocatePages(UNIT_BYTES);
  auto* words = reinterpret_cast<uint64_t*>(unit.get());
  Clock::duration checking{};
  for (uint64_t t = 0; t < medium.claimed; t += UNIT_BYTES) {
    medium.Fill(words, t);
    const Clock::time_point start = Clock::now();
    classifier.CheckUnit(unit.get(), t);
    checking += Clock::now() - start;
  }
  const TestProgress p = board.Snapshot();
  const uint64_t damaged =
      p.m_sectorsOverwritten + p.m_sectorsSlightlyChanged + p.m_sectorsCorrupted;
  std::printf(
      "driver=engine ok=%llu overwritten=%llu slightly_changed=%llu corrupted=%llu aliased=%llu "
      "check_cpu_seconds=%.2f ns_per_damaged_sector=%.1f\n",
      static_cast<unsigned long long>(p.m_sectorsOk),
      static_cast<unsigned long long>(p.m_sectorsOverwritten),
      static_cast<unsigned long long>(p.m_sectorsSlightlyChanged),
      static_cast<unsigned long long>(p.m_sectorsCorrupted),
      static_cast<unsigned long long>(p.m_sectorsAliased), Seconds(checking),
      damaged != 0 ? Seconds(checking) * 1e9 / static_cast<double>(damaged) : 0.0);
  return 0;
}

template <typename Set>
int RunSet(Medium& medium, const char* name, Set& set) {
  uint64_t inserted = 0;
  const Clock::time_point start = Clock::now();
  for (uint64_t t = 0; t < medium.claimed; t += UNIT_BYTES) {
    medium.ForeignOffsets(t, [&](uint64_t offset) {
      set.insert(offset);
      ++inserted;
    });
  }
  const double seconds = Seconds(Clock::now() - start);
  std::printf(
      "driver=%s overwritten=%llu aliased=%llu insert_cpu_seconds=%.2f ns_per_insert=%.1f\n", name,
      static_cast<unsigned long long>(inserted), static_cast<unsigned long long>(set.size()),
      seconds, inserted != 0 ? seconds * 1e9 / static_cast<double>(inserted) : 0.0);
  return 0;
}

#ifdef HAVE_FOREIGN_OFFSET_SET
// The set as the engine keeps it, with the two operations RunSet uses.
struct EngineSet {
  ForeignOffsetSet set;
  void insert(uint64_t offset) { set.Insert(offset); }
  uint64_t size() const { return set.Size(); }
};
#endif

int Usage() {
  std::fprintf(stderr,
               "usage: aliased_sim engine|set|oldset wrap|dropped|scattered CLAIMED_MIB KEPT_MIB "
               "[SEED]\n");
  return 2;
}

}  // namespace
}  // namespace zandrel

int main(int argc, char** argv) {
  using namespace zandrel;
  if (argc < 5) return Usage();
  const std::string driver = argv[1];
  const std::string shapeName = argv[2];
  const uint64_t claimedMiB = std::strtoull(argv[3], nullptr, 10);
  const uint64_t keptMiB = std::strtoull(argv[4], nullptr, 10);
  const uint64_t seed = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
  Shape shape;
  if (shapeName == "wrap") {
    shape = Shape::kWrap;
  } else if (shapeName == "dropped") {
    shape = Shape::kDropped;
  } else if (shapeName == "scattered") {
    shape = Shape::kScattered;
  } else {
    return Usage();
  }
  if (claimedMiB == 0 || keptMiB > claimedMiB || (shape == Shape::kWrap && keptMiB == 0)) {
    return Usage();
  }
  Medium medium{shape, claimedMiB * MBYTE, keptMiB * MBYTE, std::mt19937_64(seed)};

  if (driver == "engine") return RunEngine(medium);
  if (driver == "oldset") {
    std::unordered_set<uint64_t> set;
    return RunSet(medium, "oldset", set);
  }
#ifdef HAVE_FOREIGN_OFFSET_SET
  if (driver == "set") {
    EngineSet set;
    set.set.Clear(medium.claimed / SECTOR_BYTES);
    return RunSet(medium, "set", set);
  }
#endif
  return Usage();
}
