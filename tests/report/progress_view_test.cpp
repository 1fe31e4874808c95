/*
 * Checks BuildProgressView, which turns a progress snapshot, an optional failure text, the size of
 * one pass in MByte, an optional notice and the current tick count into the progress dialog's
 * strings, result text and bar position. Each test fixes the language with ScopedLanguage, so the
 * expected strings carry German wording and the decimal comma. The cases cover which phase shows
 * figures, how failure text and notice are joined, the defect report during a run, and the bar
 * percentage at its rounding and 64-bit limits.
 */
#include <gtest/gtest.h>

#include "report/report.h"
#include "tests/report/language.h"

namespace zandrel {
namespace {

using test::kGerman;
using test::kSecond;
using test::ScopedLanguage;

// Ticks per second, stored as m_perfFrequency; with it a span of 65000 ticks is 65 s.
constexpr uint64_t kFrequency = 1000;

// A write phase that has run 65 s for 65 of 257 MByte and a verify phase
// that has not begun.
TestProgress WritingSnapshot() {
  TestProgress s;
  s.m_perfFrequency = kFrequency;
  s.m_writeStarted = true;
  s.m_writeRunning = true;
  s.m_writtenMB = 65;
  s.m_writeStartTicks = 1000;
  s.m_writeEndTicks = 1000 + 65 * kFrequency;
  // The total counts both passes, 257 written plus 257 verified, so the bar's denominator is 514.
  s.m_totalMB = 2 * 257;
  return s;
}

TEST(BuildProgressView, ShowsFiguresOfStartedPhasesOnly) {
  ScopedLanguage scoped(kGerman);
  TestProgress s = WritingSnapshot();
  const uint64_t now = s.m_writeEndTicks;
  ProgressView view = BuildProgressView(s, std::nullopt, 257, std::nullopt, now);
  ASSERT_TRUE(view.write.has_value());
  EXPECT_EQ(view.write->amount, "65 MByte");
  // The 3:12 min left match 257 − 65 = 192 MByte at the measured 1 MByte/s, that is 192 s.
  EXPECT_EQ(view.write->time, "1:05 min (noch 3:12 min)");
  EXPECT_EQ(view.write->rate, "1,00 MByte/s");
  EXPECT_FALSE(view.verify.has_value());
  EXPECT_FALSE(view.resultText.has_value());
  EXPECT_FALSE(view.errorShown);
  EXPECT_EQ(view.position, 12);  // 65 × 100 / 514

  // A verify pass that has just begun: nothing done yet, no rate.
  s.m_writeRunning = false;
  s.m_writtenMB = 257;
  s.m_verifyStarted = true;
  s.m_verifyRunning = true;
  s.m_verifyStartTicks = 90000;
  // Two ticks after the start, that is 2 ms at 1000 ticks per second, with no MByte verified yet.
  s.m_verifyEndTicks = 90002;
  view = BuildProgressView(s, std::nullopt, 257, std::nullopt, 90500);
  // Once writing no longer runs, its time shows no remaining part.
  EXPECT_EQ(view.write->time, "1:05 min");
  ASSERT_TRUE(view.verify.has_value());
  EXPECT_EQ(view.verify->amount, "0 MByte");
  EXPECT_EQ(view.verify->time, "0 s");
  EXPECT_EQ(view.verify->rate, "0,00 KByte/s");
  // (257 written + 0 verified) × 100 / 514 gives 50.
  EXPECT_EQ(view.position, 50);
}

TEST(BuildProgressView, FailureTextIsFollowedByTheNotice) {
  ScopedLanguage scoped(kGerman);
  const ProgressView view = BuildProgressView(WritingSnapshot(), std::string("Fehler A\r\n"), 257,
                                              std::string("Hinweis B\r\n"), 0);
  EXPECT_EQ(view.resultText, "Fehler A\r\nHinweis B\r\n");
  EXPECT_TRUE(view.errorShown);
  // The notice alone never replaces the box: the dialog put it there itself.
  const ProgressView quiet = BuildProgressView(WritingSnapshot(), std::nullopt, 257, std::string("Hinweis B\r\n"), 0);
  EXPECT_FALSE(quiet.resultText.has_value());
  EXPECT_FALSE(quiet.errorShown);
}

TEST(BuildProgressView, RecordedWrongSectorShowsTheDefectReportDuringTheRun) {
  for (int32_t language : {kGerman, kSecond}) {
    ScopedLanguage scoped(language);
    TestProgress s = WritingSnapshot();
    s.m_errorFound = true;
    s.m_sectorsCorrupted = 1;
    const std::optional<std::string> notice("Hinweis\r\n");
    const ProgressView view = BuildProgressView(s, std::nullopt, 257, notice, 0);
    // In both languages the result text is whatever BuildDefectReport makes of the same snapshot
    // and notice.
    EXPECT_EQ(view.resultText, BuildDefectReport(s, std::nullopt, notice));
    EXPECT_TRUE(view.errorShown);
  }
}

TEST(BuildProgressView, PositionIsAnExactPercentageLimitedTo100) {
  constexpr uint64_t kMax = UINT64_MAX;
  const struct {
    uint64_t written, verified, total;
    int position;
  } cases[] = {
      {0, 0, 0, 0},
      {500, 500, 0, 0},                       // no amount known: empty bar
      {0, 0, 1000, 0},
      {1, 0, 3, 33},
      {2, 0, 3, 66},                          // rounded down
      {1000, 999, 2000, 99},
      {1000, 1000, 2000, 100},
      {1000, 700, 1000, 100},                 // above 100: full bar
      {uint64_t{1} << 62, 0, uint64_t{1} << 63, 50},  // the product would wrap
      {kMax / 3, kMax / 3, kMax, 66},
      {kMax, 1, kMax, 100},                   // the sum would wrap
  };
  for (const auto& c : cases) {
    TestProgress s;
    s.m_writtenMB = c.written;
    s.m_verifiedMB = c.verified;
    s.m_totalMB = c.total;
    // Only the position is compared here, so pass size, texts and time are zero or empty.
    EXPECT_EQ(BuildProgressView(s, std::nullopt, 0, std::nullopt, 0).position, c.position)
        << c.written << " + " << c.verified << " of " << c.total;
  }
}

}  // namespace
}  // namespace zandrel
