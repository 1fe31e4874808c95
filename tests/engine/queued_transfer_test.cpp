// Several units in flight at once: how many, and that failures and counts
// come out in file order whatever order the transfers finish in.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/in_flight_limit.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

using Op = SimVolume::Op;

TEST(InFlightLimit, KeepsAsManyUnitsAsTheMediumFinishesWithinTheBudget) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint64_t, uint64_t>> units;  // submitted, finished (ticks)
    std::vector<uint64_t> spent;
    size_t allowed;
  };
  // Budget 100 ticks, at most 8 units.
  const std::vector<Case> cases = {
      {"nothing finished yet", {}, {}, 1},
      {"slow medium: one unit at a time", {{0, 1000}, {1000, 2000}}, {1000, 1000}, 1},
      {"fast medium: as many as there are buffers", {{0, 10}, {10, 20}}, {10, 10}, 8},
      {"queued units count only their own share",
       {{0, 25}, {0, 50}, {0, 75}, {0, 100}},
       {25, 25, 25, 25},
       4},
      {"a medium that slows down shrinks the window",
       {{0, 10}, {10, 20}, {20, 1020}, {20, 2020}, {20, 3020}, {20, 4020}},
       {10, 10, 1000, 1000, 1000, 1000},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InFlightLimit limit(8, 100);
    std::vector<uint64_t> spent;
    for (const auto& [submitted, finished] : c.units) spent.push_back(limit.Finished(submitted, finished));
    EXPECT_EQ(spent, c.spent);
    EXPECT_EQ(limit.Allowed(), c.allowed);
  }
}

// Unit 1 of the file is slow, so the units behind it are on their way and
// finish first; units 3 and 5 fail. The phase must report unit 3, count
// units 0 to 2 only, and (writing) leave exactly those in the file.
TEST(QueuedRun, TheFirstFailingUnitInFileOrderEndsThePhase) {
  const SystemError kIoError{ErrorCondition::kIoError, EIO};
  struct Case {
    bool write;
    std::string message;
  };
  const Case cases[] = {
      {true,
       "Fehler beim Schreiben der Datei '/stick/1.zdl', Offset 0x300000.\r\n"
       "Bis hierher geschriebene Testdaten können trotzdem geprüft werden.\r\n"
       "(Input/output error Code 5)\r\n"},
      {false,
       "Fehler beim Lesen der Datei '/stick/1.zdl', Offset 0x300000.\r\n"
       "(Input/output error Code 5)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write ? "write" : "verify");
    SimStick stick(GBYTE);
    const Op op = c.write ? Op::kWrite : Op::kRead;
    if (!c.write) stick.volume.PutFile(stick.FileName(1), PatternData(0, 8));
    stick.volume.FailAt(op, stick.FileName(1), 3, kIoError);
    stick.volume.FailAt(op, stick.FileName(1), 5, kIoError);
    // Writes are counted across the volume, the canary's first.
    const uint64_t slowIndex = c.write ? 2 : 1;
    int slowSeen = 0;
    stick.volume.SetHook([&](Op hooked, uint64_t index, const std::string& path) {
      if (hooked == op && index == slowIndex && path == stick.FileName(1) && slowSeen++ == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    });
    EXPECT_EQ(stick.Run(8, c.write, !c.write), 1);
    EXPECT_EQ(stick.job.ErrorText(), c.message);
    const TestProgress p = stick.job.Snapshot();
    EXPECT_EQ(c.write ? p.m_writtenMB : p.m_verifiedMB, 3u);
    if (c.write) {
      EXPECT_EQ(stick.volume.FileContent(stick.FileName(1)), PatternData(0, 3));
    } else {
      EXPECT_EQ(p.m_sectorsOk, 3u * 2048);
    }
  }
}

}  // namespace
}  // namespace zandrel::testing
