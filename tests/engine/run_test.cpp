#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "engine/canary.h"
#include "engine/canary_step.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

using Op = SimVolume::Op;

TEST(Run, WriteAndVerifyLeavesThePatternInTheFiles) {
  SimStick stick(GBYTE);
  EXPECT_EQ(stick.Run(3, true, true), 0);
  EXPECT_EQ(stick.done.Count(), 1);
  EXPECT_FALSE(stick.job.ErrorText().has_value());
  EXPECT_EQ(stick.volume.FileContent(stick.FileName(1)), PatternData(0, 3));
  EXPECT_FALSE(stick.volume.Exists(stick.FileName(2)));
  const TestProgress p = stick.job.Snapshot();
  EXPECT_TRUE(p.m_writeStarted);
  EXPECT_FALSE(p.m_writeRunning);
  EXPECT_FALSE(p.m_verifyRunning);
  EXPECT_EQ(p.m_writtenMB, 3u);
  EXPECT_EQ(p.m_verifiedMB, 3u);
  EXPECT_EQ(p.m_totalMB, 6u);
  EXPECT_EQ(p.m_sectorsOk, 3u * 2048);
  EXPECT_FALSE(p.m_errorFound);
  EXPECT_EQ(stick.volume.CallCount(Op::kFlush), 2u);  // the test file and the canary
  EXPECT_FALSE(stick.job.WithoutDirectIo());
}

TEST(Run, FilesOfOneGByteAndTheRemainder) {
  SimStick stick(2 * GBYTE);
  stick.volume.SetDirectIo(false);
  EXPECT_EQ(stick.Run(1025, true, true), 0);
  EXPECT_EQ(stick.done.Count(), 1);
  const auto second = stick.volume.FileContent(stick.FileName(2));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, PatternData(GBYTE, 1));  // offsets run on from file 1
  EXPECT_EQ(stick.job.Snapshot().m_sectorsOk, 1025u * 2048);
  EXPECT_TRUE(stick.job.WithoutDirectIo());
}

TEST(Run, AmountZeroCreatesNoFileAndIsNoSuccess) {
  SimStick stick(MBYTE - 512);  // less than 1 MByte free
  EXPECT_EQ(stick.Run(0, true, true), 1);
  EXPECT_TRUE(stick.job.UseAllSpace());
  EXPECT_TRUE(stick.job.ErrorText().has_value());
  EXPECT_EQ(stick.volume.CallCount(Op::kCreate), 0u);
  EXPECT_FALSE(stick.job.Snapshot().m_writeStarted);
  EXPECT_EQ(stick.job.Snapshot().m_writtenMB, 0u);
  EXPECT_EQ(stick.done.Count(), 1);
}

TEST(Run, FakeCapacityShowsOverwrittenSectorsAndTheirForeignOffsets) {
  // Reports 64 MByte, stores 16: the last 16 MByte written cover the rest.
  SimStick stick(64 * MBYTE, 16 * MBYTE);
  // The wrap also covers the canary written before the test files.
  EXPECT_EQ(stick.Run(48, true, true), 1);
  EXPECT_EQ(stick.job.ErrorText(), std::optional<std::string>(CanaryLostText()));
  const TestProgress p = stick.job.Snapshot();
  EXPECT_EQ(p.m_sectorsOk, 16u * 2048);
  EXPECT_EQ(p.m_sectorsOverwritten, 32u * 2048);
  EXPECT_EQ(p.m_sectorsAliased, 16u * 2048);  // each stored sector stands in two places
  EXPECT_EQ(p.m_sectorsSlightlyChanged + p.m_sectorsCorrupted, 0u);
  ASSERT_TRUE(p.m_errorFound);
  EXPECT_EQ(p.m_firstErrorOffset, 0u);
  EXPECT_EQ(p.m_firstErrorExpected, 0u);
  EXPECT_EQ(p.m_firstErrorFound, 32 * MBYTE);
}

// All free space: 15 MByte free, 14 beside the canary, so the tolerance is
// 1 MByte.
TEST(Run, FullMediumWithinTheToleranceShortensTheRun) {
  SimStick stick(15 * MBYTE);
  stick.volume.SetWriteLimit(13 * MBYTE + Canary::kBytes);
  EXPECT_EQ(stick.Run(0, true, true), 0);
  EXPECT_FALSE(stick.job.ErrorText().has_value());
  EXPECT_EQ(stick.job.RequestedMB(), 13u);
  EXPECT_EQ(stick.job.NoticeText(), "Achtung: Nur 13 von 15 MByte getestet.\r\n");
  const TestProgress p = stick.job.Snapshot();
  EXPECT_EQ(p.m_totalMB, 26u);
  EXPECT_EQ(p.m_verifiedMB, 13u);
  EXPECT_EQ(p.m_sectorsOk, 13u * 2048);
  EXPECT_EQ(stick.volume.CallCount(Op::kFlush), 2u);  // the last file is kept and flushed
  EXPECT_EQ(stick.done.Count(), 1);
}

TEST(Run, FullMediumAtTheStartOfAFileEndsTheSetBeforeIt) {
  SimStick stick(GBYTE + MBYTE);
  stick.volume.FailAt(Op::kCreate, stick.FileName(2), 0, {ErrorCondition::kDiskFull, ENOSPC});
  EXPECT_EQ(stick.Run(0, true, true), 0);
  EXPECT_EQ(stick.job.RequestedMB(), 1024u);
  EXPECT_EQ(stick.job.Snapshot().m_totalMB, 2048u);
  EXPECT_EQ(stick.job.Snapshot().m_verifiedMB, 1024u);
  EXPECT_FALSE(stick.volume.Exists(stick.FileName(2)));
  EXPECT_EQ(stick.done.Count(), 1);
}

TEST(Run, FullMediumToleranceGrowsWithEveryTByte) {
  struct Case {
    uint64_t requestedMB;
    uint64_t writtenMB;
    bool accepted;
  };
  // The rule meets the amount only at the end of a write, so the large
  // amounts are checked on a volume that pretends to have written them.
  const std::vector<Case> cases = {
      {15000, 14999, true},  {15000, 14998, false}, {2000000, 1999998, true},
      {2000000, 1999997, false}, {1048576, 1048574, true}, {1048575, 1048573, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requestedMB - c.writtenMB);
    SimStick stick(GBYTE);
    stick.job.PrepareRun({.amountMB = 0, .write = true, .verify = false});
    // A medium that is full once the canary is written: the amount and
    // writtenMB are set at the first unit as if the earlier units had gone
    // through.
    stick.volume.SetWriteLimit(Canary::kBytes);
    stick.volume.SetHook([&](Op op, uint64_t, const std::string& path) {
      if (op != Op::kWrite || path != stick.FileName(1)) return;
      stick.job.SetTestAmount(c.requestedMB);
      TestJobProbe::Progress(stick.job).m_writtenMB = c.writtenMB;
    });
    EXPECT_EQ(WorkerThreadProc(&stick.job, &stick.done), c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(stick.job.RequestedMB(), c.writtenMB);
      EXPECT_EQ(stick.job.Snapshot().m_totalMB, 2 * c.writtenMB);
    } else {
      EXPECT_EQ(stick.job.ErrorText(),
                "Datenträger schneller als erwartet voll!\r\nZu Beginn waren " +
                    std::to_string(c.requestedMB) + " MByte frei, aber es konnten nur\r\n" +
                    std::to_string(c.writtenMB) + " MByte geschrieben werden.\r\n");
    }
  }
}

TEST(Run, StopDuringWriteKeepsTheUnitsAndSkipsTheVerify) {
  SimStick stick(GBYTE);
  // Write 0 is the canary's; 1 to 3 are the units of 1.zdl.
  stick.volume.SetHook([&](Op op, uint64_t index, const std::string&) {
    if (op == Op::kWrite && index == 3) stick.job.RequestStop();
  });
  // More units than can be in flight at once.
  EXPECT_EQ(stick.Run(40, true, true), 0);
  EXPECT_EQ(stick.done.Count(), 1);
  EXPECT_FALSE(stick.job.ErrorText().has_value());
  // Units already on their way when the stop came finish and count; the
  // file holds exactly the units counted.
  const uint64_t written = stick.job.Snapshot().m_writtenMB;
  EXPECT_GE(written, 3u);
  EXPECT_LT(written, 40u);
  EXPECT_EQ(stick.volume.FileContent(stick.FileName(1)), PatternData(0, written));
  EXPECT_EQ(stick.volume.CallCount(Op::kFlush), 1u);  // the canary; the test file is closed without
  EXPECT_EQ(stick.volume.CallCount(Op::kOpen), 0u);
  EXPECT_FALSE(stick.job.Snapshot().m_writeRunning);
  EXPECT_FALSE(stick.job.Snapshot().m_verifyStarted);
}

TEST(Run, StopDuringVerifyEndsThePassQuietly) {
  SimStick stick(GBYTE);
  stick.volume.PutFile(stick.FileName(1), PatternData(0, 6));
  // Units are read ahead on other threads, so the stop reaches the worker
  // while it takes unit 0, 1 or 2; unit 1's read cannot finish before it.
  stick.volume.SetHook([&](Op op, uint64_t index, const std::string&) {
    if (op == Op::kRead && index == 1) stick.job.RequestStop();
  });
  EXPECT_EQ(stick.Run(6, false, true, true), 0);
  EXPECT_EQ(stick.done.Count(), 1);
  EXPECT_FALSE(stick.job.ErrorText().has_value());
  const TestProgress p = stick.job.Snapshot();
  EXPECT_LE(p.m_verifiedMB, 2u);
  EXPECT_EQ(p.m_sectorsOk, p.m_verifiedMB * 2048);
  EXPECT_FALSE(p.m_verifyRunning);
  EXPECT_EQ(stick.volume.CallCount(Op::kOpen), 1u);  // no further pass
}

TEST(Run, EndlessPassesRestartTheirFiguresUntilStopped) {
  SimStick stick(GBYTE);
  stick.volume.PutFile(stick.FileName(1), PatternData(0, 2));
  // The fifth open is file 1 of pass 3: the stop comes before its first unit.
  int opens = 0;
  stick.volume.SetHook([&](Op op, uint64_t, const std::string&) {
    if (op == Op::kOpen && ++opens == 5) stick.job.RequestStop();
  });
  EXPECT_EQ(stick.Run(2, false, true, true), 0);
  EXPECT_EQ(stick.done.Count(), 1);
  const TestProgress p = stick.job.Snapshot();
  EXPECT_EQ(p.m_verifiedMB, 0u);
  EXPECT_EQ(p.m_sectorsOk, 0u);
  EXPECT_EQ(stick.volume.CallCount(Op::kOpen), 5u);  // files 1 and 2 twice, then file 1
}

TEST(Run, EndlessModeEndsWithThePassThatFoundAnError) {
  SimStick stick(GBYTE);
  stick.volume.PutFile(stick.FileName(1), PatternData(0, 2));
  stick.volume.FlipBits(stick.FileName(1), 3000, 17, 0x04);
  EXPECT_EQ(stick.Run(2, false, true, true), 0);
  EXPECT_EQ(stick.done.Count(), 1);
  const TestProgress p = stick.job.Snapshot();
  EXPECT_EQ(p.m_sectorsSlightlyChanged, 1u);
  EXPECT_EQ(p.m_sectorsOk, 2u * 2048 - 1);
  ASSERT_TRUE(p.m_errorFound);
  EXPECT_EQ(p.m_firstErrorOffset, 3000u * 512 + 16);
  EXPECT_EQ(stick.volume.CallCount(Op::kOpen), 2u);  // one pass
}

}  // namespace
}  // namespace zandrel::testing
