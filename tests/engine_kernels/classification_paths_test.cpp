// The classification of a unit (CheckBuffer's) on every kernel path ends in exactly the state that the plain
// classification of all 2048 sectors, one after the other, leaves behind:
// the same counters, the same set of foreign offsets and the same
// first-error record, over units that hold every kind of damage.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/kernels/pattern_kernels.h"
#include "engine/progress_board.h"
#include "engine/sector_classifier.h"

namespace zandrel {
namespace {

using kernels::KernelPath;

struct Outcome {
  uint64_t ok, overwritten, slight, corrupted, aliased;
  bool errorFound;
  uint64_t firstOffset, firstExpected, firstFound;
  std::vector<uint64_t> foreign;

  bool operator==(const Outcome&) const = default;
};

// A classifier with the board it counts on.
struct Classifier {
  ProgressBoard board;
  SectorClassifier sectors{board};
};

Outcome OutcomeOf(Classifier& classifier) {
  const TestProgress p = classifier.board.Snapshot();
  return {p.m_sectorsOk,
          p.m_sectorsOverwritten,
          p.m_sectorsSlightlyChanged,
          p.m_sectorsCorrupted,
          p.m_sectorsAliased,
          p.m_errorFound,
          p.m_errorFound ? p.m_firstErrorOffset : 0,
          p.m_errorFound ? p.m_firstErrorExpected : 0,
          p.m_errorFound ? p.m_firstErrorFound : 0,
          classifier.sectors.ForeignOffsets().Offsets()};
}

std::string Describe(const Outcome& o) {
  return "ok " + std::to_string(o.ok) + ", overwritten " + std::to_string(o.overwritten) +
         ", slight " + std::to_string(o.slight) + ", corrupted " + std::to_string(o.corrupted) +
         ", aliased " + std::to_string(o.aliased) + ", first error " +
         (o.errorFound ? std::to_string(o.firstOffset) + " " + std::to_string(o.firstExpected) +
                             " " + std::to_string(o.firstFound)
                       : "none") +
         ", " + std::to_string(o.foreign.size()) + " foreign";
}

// A unit of test data at `offset` with damage of every class, drawn from
// `rng`: bit flips (few and many), foreign patterns (some repeated, one with
// a flipped bit), zero sectors, a foreign word 0 that is no multiple of 512.
std::vector<uint64_t> DamagedUnit(std::mt19937_64& rng, uint64_t offset, int damage) {
  std::vector<uint64_t> words(SECTORS_PER_UNIT * 64);
  kernels::KernelsFor(KernelPath::kScalar).fill(words.data(), SECTORS_PER_UNIT, offset);
  const uint64_t foreign[] = {0, offset + 7 * GBYTE, offset - 512, rng() & ~uint64_t{511}};
  for (int d = 0; d < damage; ++d) {
    uint64_t* sector = &words[(rng() % SECTORS_PER_UNIT) * 64];
    switch (rng() % 6) {
      case 0:
        sector[rng() % 64] ^= uint64_t{1} << (rng() % 64);
        break;
      case 1:
        for (int f = 0; f < 9; ++f) sector[rng() % 64] ^= uint64_t{1} << (rng() % 64);
        break;
      case 2:
        kernels::KernelsFor(KernelPath::kScalar).fill(sector, 1, foreign[rng() % 4]);
        break;
      case 3:
        kernels::KernelsFor(KernelPath::kScalar).fill(sector, 1, foreign[rng() % 4]);
        sector[1 + rng() % 63] ^= 4;
        break;
      case 4:
        std::memset(sector, 0, 512);
        break;
      default:
        sector[0] = offset + 0x201;
        break;
    }
  }
  return words;
}

class ClassificationPaths : public ::testing::TestWithParam<KernelPath> {
 protected:
  void SetUp() override {
    const char* why = "";
    if (!kernels::KernelPathSupported(GetParam(), &why)) GTEST_SKIP() << why;
  }
  void TearDown() override { kernels::SelectKernelPath(kernels::WidestKernelPath()); }
};

TEST_P(ClassificationPaths, CheckBufferEqualsSectorBySectorClassification) {
  std::mt19937_64 rng(0x5EC7025);
  for (int round = 0; round < 60; ++round) {
    const uint64_t offset = (rng() % (1u << 20)) * MBYTE;
    const int damage = round % 5 == 0 ? 0 : static_cast<int>(rng() % (round < 30 ? 8 : 400));
    const std::vector<uint64_t> unit = DamagedUnit(rng, offset, damage);

    Classifier reference;
    for (uint64_t i = 0; i < SECTORS_PER_UNIT; ++i) {
      reference.sectors.ClassifySector(unit.data() + i * 64, offset + i * 512);
    }

    Classifier job;
    ASSERT_TRUE(kernels::SelectKernelPath(GetParam()));
    job.sectors.CheckUnit(reinterpret_cast<const unsigned char*>(unit.data()), offset);

    const Outcome expected = OutcomeOf(reference);
    const Outcome got = OutcomeOf(job);
    EXPECT_EQ(got.ok + got.overwritten + got.slight + got.corrupted, SECTORS_PER_UNIT);
    EXPECT_TRUE(got == expected) << "round " << round << "\n  expected " << Describe(expected)
                                 << "\n  got      " << Describe(got);
  }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, ClassificationPaths,
                         ::testing::ValuesIn(kernels::ALL_KERNEL_PATHS),
                         [](const ::testing::TestParamInfo<KernelPath>& param) {
                           return std::string(kernels::KernelPathName(param.param));
                         });

}  // namespace
}  // namespace zandrel
