#include <gtest/gtest.h>

#include "report/report.h"
#include "tests/report/language.h"

namespace zandrel {
namespace {

using test::kGerman;
using test::kSecond;
using test::ScopedLanguage;

constexpr uint64_t kFrequency = 1000;
constexpr uint64_t kStart = 5000000;

// 65 MByte of 257 done in 65 s: at that speed the phase ends 257 s after its
// start, 192 s from the moment of the last finished MByte.
constexpr uint64_t kEnd = kStart + 65 * kFrequency;

TEST(FormatPhaseTime, RunningPhaseShowsElapsedAndRemainingTime) {
  {
    ScopedLanguage scoped(kGerman);
    EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, true, 65, 257, kEnd), "1:05 min (noch 3:12 min)");
  }
  {
    ScopedLanguage scoped(kSecond);
    EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, true, 65, 257, kEnd),
              "1:05 min (3:12 min осталось)");
  }
}

TEST(FormatPhaseTime, TimesCountInWholeSecondsRoundedDown) {
  ScopedLanguage scoped(kGerman);
  // 65.999 s elapsed; 191.5 s left when the display looks half a second
  // after the last MByte.
  const uint64_t end = kEnd + 999;
  EXPECT_EQ(FormatPhaseTime(kStart, end, kFrequency, false, 65, 257, end), "1:05 min");
  EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, true, 65, 257, kEnd + 500), "1:05 min (noch 3:11 min)");
}

TEST(FormatPhaseTime, EndedPhaseShowsTheElapsedTimeAlone) {
  for (int32_t language : {kGerman, kSecond}) {
    ScopedLanguage scoped(language);
    EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, false, 65, 257, kEnd + 99999), "1:05 min");
  }
}

TEST(FormatPhaseTime, PhaseBehindItsEstimatedEndShowsNoTimeLeft) {
  // All 65 MByte but the last are done and the last is 3 s late: the
  // estimate is -3 s, which must not wrap into billions of hours. The time
  // runs on to now.
  {
    ScopedLanguage scoped(kGerman);
    EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, true, 65, 65, kEnd + 3 * kFrequency),
              "1:08 min (noch 0 s)");
  }
  {
    ScopedLanguage scoped(kSecond);
    EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, true, 65, 65, kEnd + 3 * kFrequency),
              "1:08 min (0 s осталось)");
  }
}

TEST(FormatPhaseTime, NoEstimateBeforeTheFirstMByte) {
  // The end value lies a few ticks after the start until the first MByte is
  // done; extrapolating from that would show noise.
  ScopedLanguage scoped(kGerman);
  EXPECT_EQ(FormatPhaseTime(kStart, kStart + 3, kFrequency, true, 0, 30000, kStart + 1500), "1 s");
  // A slow medium still on its first MByte: the time counts from the start.
  EXPECT_EQ(FormatPhaseTime(kStart, kStart + 3, kFrequency, true, 0, 30000, kStart + 75 * kFrequency),
            "1:15 min");
}

TEST(FormatPhaseTime, AbsurdInputsStayWellDefined) {
  ScopedLanguage scoped(kGerman);
  // An unknown amount extrapolates beyond any signed 64-bit second count;
  // the figure saturates instead of overflowing the conversion.
  EXPECT_EQ(FormatPhaseTime(kStart, kEnd, kFrequency, true, 1, UINT64_MAX, kEnd),
            "1:05 min (noch 2562047788015215:30:07 h)");
  // A frequency of 0 cannot divide anything.
  EXPECT_EQ(FormatPhaseTime(kStart, kEnd, 0, true, 65, 257, kEnd), "0 s");
  EXPECT_EQ(FormatPhaseTime(kStart, kEnd, 0, false, 65, 257, kEnd), "0 s");
}

}  // namespace
}  // namespace zandrel
