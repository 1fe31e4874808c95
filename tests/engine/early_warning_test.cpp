// The early warning of the write phase: which units are read back, what a
// damaged one is taken for, and that the warning never touches the result
// of the verify; --stop-at-first-sign ends the writing there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/canary_step.h"
#include "engine/early_warning.h"
#include "engine/speed_series.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

TEST(EarlySampleUnits, FirstAndLastUnitAndARotatingSpreadOverTheRest) {
  EXPECT_EQ(EarlySampleUnits(0, 0), std::vector<uint64_t>{});
  EXPECT_EQ(EarlySampleUnits(0, 1), std::vector<uint64_t>{0});
  EXPECT_EQ(EarlySampleUnits(5, 2), (std::vector<uint64_t>{0, 1}));

  // A run of 64 files of 1 GByte: every sample lies in what is written, and
  // over the run the spread reaches every 1/32 of the data.
  std::set<uint64_t> regions;
  for (uint64_t round = 0; round < 64; ++round) {
    const uint64_t written = (round + 1) * 1024;
    const std::vector<uint64_t> units = EarlySampleUnits(round, written);
    ASSERT_GE(units.size(), 3u);
    EXPECT_EQ(units.front(), 0u);
    EXPECT_EQ(units.back(), written - 1);
    for (size_t i = 1; i < units.size(); ++i) EXPECT_LT(units[i - 1], units[i]);
    for (size_t i = 1; i + 1 < units.size(); ++i) regions.insert(units[i] * 32 / written);
    EXPECT_EQ(units, EarlySampleUnits(round, written)) << "deterministic";
  }
  EXPECT_EQ(regions.size(), 32u);
}

TEST(InspectSample, TellsTheKindOfTheFirstDamagedSector) {
  const uint64_t at = 7 * MBYTE;
  const std::vector<unsigned char> intact = PatternData(at, 1);
  struct Case {
    const char* name;
    std::vector<unsigned char> unit;
    EarlySignKind kind;
    uint64_t offset;
    uint64_t storesAtMostMB;
  };
  std::vector<unsigned char> zeros = intact;
  std::memset(zeros.data() + 3 * SECTOR_BYTES, 0, MBYTE - 3 * SECTOR_BYTES);
  std::vector<unsigned char> ones = intact;
  std::memset(ones.data() + 10 * SECTOR_BYTES, 0xFF, SECTOR_BYTES);
  // Sector 5 holds the sector written 3 MByte further on.
  std::vector<unsigned char> aliased = intact;
  const std::vector<unsigned char> later = PatternData(at + 3 * MBYTE, 1);
  std::memcpy(aliased.data() + 5 * SECTOR_BYTES, later.data() + 5 * SECTOR_BYTES, SECTOR_BYTES);
  std::vector<unsigned char> flipped = intact;
  flipped[9 * SECTOR_BYTES + 17] ^= 0x10;
  const Case cases[] = {
      // Lost or changed data prove damage, no capacity.
      {"zeros", zeros, EarlySignKind::kBlank, at + 3 * SECTOR_BYTES, 0},
      {"0xFF", ones, EarlySignKind::kBlank, at + 10 * SECTOR_BYTES, 0},
      // The data up to the higher of the two offsets do not fit.
      {"another offset's data", aliased, EarlySignKind::kOverwritten, at + 5 * SECTOR_BYTES, 10},
      {"a flipped bit", flipped, EarlySignKind::kCorrupted, at + 9 * SECTOR_BYTES, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EarlyWarning sign = InspectSample(c.unit.data(), at, 100);
    ASSERT_TRUE(sign.raised);
    EXPECT_EQ(sign.kind, c.kind);
    EXPECT_EQ(sign.offset, c.offset);
    EXPECT_EQ(sign.writtenMB, 100u);
    EXPECT_EQ(sign.storesAtMostMB, c.storesAtMostMB);
    if (c.kind == EarlySignKind::kOverwritten) {
      EXPECT_EQ(sign.foreignOffset, at + 3 * MBYTE + 5 * SECTOR_BYTES);
    }
  }
  EXPECT_FALSE(InspectSample(intact.data(), at, 100).raised);
}

// Reports 64 MByte, stores 16 (as in the run tests): the warning comes when
// the file is closed, and the verify's figures are exactly those of a run
// that never sampled.
TEST(EarlyWarningRun, WrapAroundRaisesTheWarningAndLeavesTheReportAlone) {
  SimStick stick(64 * MBYTE, 16 * MBYTE);
  // The wrap also covers the canary written before the test files.
  EXPECT_EQ(stick.Run(48, true, true), 1);
  EXPECT_EQ(stick.job.ErrorText(), std::optional<std::string>(CanaryLostText()));
  const TestProgress p = stick.job.Snapshot();
  ASSERT_TRUE(p.m_earlyWarning.raised);
  EXPECT_EQ(p.m_earlyWarning.kind, EarlySignKind::kOverwritten);
  EXPECT_EQ(p.m_earlyWarning.offset, 0u);
  EXPECT_EQ(p.m_earlyWarning.foreignOffset, 32 * MBYTE);
  EXPECT_EQ(p.m_earlyWarning.writtenMB, 48u);
  EXPECT_EQ(p.m_writtenMB, 48u);
  EXPECT_EQ(p.m_sectorsOk, 16u * 2048);
  EXPECT_EQ(p.m_sectorsOverwritten, 32u * 2048);
  EXPECT_EQ(p.m_firstErrorOffset, 0u);
  EXPECT_EQ(p.m_firstErrorFound, 32 * MBYTE);
}

TEST(EarlyWarningRun, GenuineMediumNeverWarns) {
  SimStick stick(2 * GBYTE);
  EXPECT_EQ(stick.Run(1026, true, true), 0);
  EXPECT_FALSE(stick.job.Snapshot().m_earlyWarning.raised);
  EXPECT_EQ(stick.job.Snapshot().m_sectorsOk, 1026u * 2048);
}

// Reports 3 GByte, stores 16 MByte: file 1 already covers its own start.
// With the flag the writing ends after file 1 and the verify covers exactly
// that; without it all three files are written.
TEST(EarlyWarningRun, StopAtFirstSignVerifiesWhatWasWritten) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop at the first sign" : "go on");
    SimStick stick(3 * GBYTE, 16 * MBYTE);
    // 3072 MByte, all that is free, give the canary's room up to it: the
    // canary is there in both runs and lost in the wrap.
    EXPECT_EQ(stick.Run(stop ? 3072 : 1030, true, true, false, stop), 1);
    const TestProgress p = stick.job.Snapshot();
    ASSERT_TRUE(p.m_earlyWarning.raised);
    EXPECT_EQ(p.m_earlyWarning.writtenMB, 1024u);
    EXPECT_EQ(p.m_writtenMB, stop ? 1024u : 1030u);
    EXPECT_EQ(p.m_verifiedMB, p.m_writtenMB);
    EXPECT_EQ(p.m_totalMB, 2 * p.m_writtenMB);
    EXPECT_EQ(stick.job.RequestedMB(), p.m_writtenMB);
    EXPECT_EQ(stick.job.ErrorText(), std::optional<std::string>(CanaryLostText()));
    EXPECT_TRUE(p.m_errorFound);
    EXPECT_EQ(stick.volume.Exists(stick.FileName(2)), !stop);
  }
}

// Reads that take far longer than the writing time allows: each round still
// reads the first unit of file 1 and the last unit written, in that order,
// and no spread sample.
TEST(EarlyWarningRun, SlowReadsLeaveOnlyTheFirstAndTheLastUnit) {
  SimStick stick(2 * GBYTE);
  std::vector<std::pair<std::string, uint64_t>> reads;
  stick.volume.SetHook([&](SimVolume::Op op, uint64_t index, const std::string& path) {
    if (op != SimVolume::Op::kRead || path.find(".zdl") == std::string::npos) return;
    reads.emplace_back(path, index);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  EXPECT_EQ(stick.Run(1025, true, false), 0);
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {stick.FileName(1), 0}, {stick.FileName(1), 1023},  // after file 1
      {stick.FileName(1), 0}, {stick.FileName(2), 0},     // after file 2, of 1 MByte
  };
  EXPECT_EQ(reads, expected);
}

// A fast medium completes queued units in bursts: most units seem to take
// no time, every 16th all of it. Shown, the buckets span enough time to give
// the medium's rate; a slow medium keeps its 1 MByte buckets.
TEST(SpeedSeries, ShowsBucketsLongEnoughToMeanSomething) {
  constexpr uint64_t kMicroseconds = 1000000;
  struct Case {
    const char* medium;
    uint64_t units;
    uint64_t ticksPerUnit;  // the medium's real time per MByte
    uint64_t burst;         // units completing together
    uint64_t shownMB;
  };
  const Case cases[] = {
      {"4000 MByte/s, bursts of 16", 2048, 250, 16, 512},
      {"4 MByte/s, one at a time", 64, 250000, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.medium);
    SpeedSeries series;
    for (uint64_t mb = 0; mb < c.units; ++mb) {
      const bool last = mb % c.burst == c.burst - 1;
      series.Add(SpeedPhase::kWrite, mb, last ? c.ticksPerUnit * c.burst - (c.burst - 1) : 1);
    }
    const SpeedSeries shown = series.Smoothed(kMicroseconds);
    EXPECT_EQ(shown.BucketMB(), c.shownMB);
    const double real = static_cast<double>(kMicroseconds) / static_cast<double>(c.ticksPerUnit);
    const std::optional<SpeedStats> stats = PhaseSpeedStats(series, SpeedPhase::kWrite, kMicroseconds);
    ASSERT_TRUE(stats.has_value());
    EXPECT_NEAR(stats->min, real, real * 0.01);
    EXPECT_NEAR(stats->max, real, real * 0.01);
  }
}

TEST(SpeedSeries, MergesBucketsInPairsAndKeepsEveryMByte) {
  SpeedSeries series;
  for (uint64_t mb = 0; mb < 5000; ++mb) series.Add(SpeedPhase::kWrite, mb, 10 + mb % 3);
  for (uint64_t mb = 0; mb < 10; ++mb) series.Add(SpeedPhase::kRead, mb, 5);
  EXPECT_EQ(series.BucketMB(), 4u);  // 5000 / 2048 rounded up to a power of two
  EXPECT_LE(series.BucketCount(), SpeedSeries::kMaxBuckets);
  uint64_t mbytes = 0, ticks = 0;
  for (const auto& bucket : series.Buckets(SpeedPhase::kWrite)) {
    mbytes += bucket.mbytes;
    ticks += bucket.ticks;
  }
  EXPECT_EQ(mbytes, 5000u);
  EXPECT_EQ(ticks, 5000u * 10 + (1666u + 1) * 1 + 1666u * 2);
  ASSERT_EQ(series.Buckets(SpeedPhase::kRead).size(), 3u);  // 0-3, 4-7, 8-9
  EXPECT_EQ(series.Buckets(SpeedPhase::kRead)[2].mbytes, 2u);
  EXPECT_DOUBLE_EQ(*series.Rate(SpeedPhase::kRead, 2, 1000), 200.0);  // 2 MByte in 10 ms
  EXPECT_FALSE(series.Rate(SpeedPhase::kRead, 3, 1000).has_value());

  series.ClearPhase(SpeedPhase::kRead);
  EXPECT_TRUE(series.Buckets(SpeedPhase::kRead).empty());
  EXPECT_EQ(series.BucketMB(), 4u);
  series.Clear();
  EXPECT_EQ(series.BucketMB(), 1u);
  EXPECT_EQ(series.BucketCount(), 0u);
}

TEST(SpeedSeries, StatsAreLowestMedianAndHighestBucketRate) {
  SpeedSeries series;
  // 1, 2, 4, 10 MByte/s at 100 ticks/s: every bucket long enough to show.
  const uint64_t ticks[] = {100, 50, 25, 10};
  for (uint64_t mb = 0; mb < 4; ++mb) series.Add(SpeedPhase::kRead, mb, ticks[mb]);
  const auto stats = PhaseSpeedStats(series, SpeedPhase::kRead, 100);
  ASSERT_TRUE(stats.has_value());
  EXPECT_DOUBLE_EQ(stats->min, 1.0);
  EXPECT_DOUBLE_EQ(stats->median, 3.0);
  EXPECT_DOUBLE_EQ(stats->max, 10.0);
  EXPECT_FALSE(PhaseSpeedStats(series, SpeedPhase::kWrite, 100).has_value());
}

TEST(SpeedSeries, ARunRecordsEveryMByteOfBothPhases) {
  SimStick stick(GBYTE);
  EXPECT_EQ(stick.Run(5, true, true), 0);
  const SpeedSeries series = stick.job.SpeedSnapshot();
  for (const SpeedPhase phase : {SpeedPhase::kWrite, SpeedPhase::kRead}) {
    ASSERT_EQ(series.Buckets(phase).size(), 5u);
    for (const auto& bucket : series.Buckets(phase)) EXPECT_EQ(bucket.mbytes, 1u);
  }
}

}  // namespace
}  // namespace zandrel::testing
