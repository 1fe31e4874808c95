/*
 * Checks the report's unit formatting: FormatDuration for elapsed times, FormatSize for byte
 * counts in binary units, and FormatRate for throughput from an MByte count and a tick span.
 * German uses a decimal comma; the second language and English use a point, and an unknown
 * language index falls back to the comma. Each expectation is checked under every listed language,
 * switched in turn with ScopedLanguage.
 */
#include <gtest/gtest.h>

#include "report/report.h"
#include "tests/report/language.h"

namespace zandrel {
namespace {

using test::kGerman;
using test::kEnglish;
using test::kSecond;
using test::ScopedLanguage;

// Under 60 s the time shows as seconds, under 3600 as m:ss min, and beyond that as h:mm:ss h with
// no cap on the hours: 360000 s gives 100:00:00 h.
TEST(FormatDuration, SecondsMinutesAndUnlimitedHoursInBothLanguages) {
  const struct {
    uint64_t seconds;
    const char* text;
  } cases[] = {
      {0, "0 s"},           {59, "59 s"},           {60, "1:00 min"},        {61, "1:01 min"},
      {3599, "59:59 min"},  {3600, "1:00:00 h"},    {3661, "1:01:01 h"},     {86399, "23:59:59 h"},
      {90061, "25:01:01 h"}, {360000, "100:00:00 h"},
  };
  for (int32_t language : {kGerman, kSecond, kEnglish}) {
    ScopedLanguage scoped(language);
    for (const auto& c : cases) {
      EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds << " s, language " << language;
    }
  }
}

// Tenths are cut off, not rounded: 107374182 bytes are 102.39 MByte and print as 102,3. 1049088
// bytes are 1024.5 KByte and show as a plain 1 MByte, while 1049600 bytes are 1025 KByte and keep
// a cut tenth of 0. UINT64_MAX is just under 2^24 TByte, so it prints 16777215,9.
TEST(FormatSize, BinaryUnitsWithTruncatedTenths) {
  const struct {
    uint64_t bytes;
    const char* german;
    const char* second;
  } cases[] = {
      {0, "0 KByte", "0 KByte"},
      {512, "0,5 KByte", "0.5 KByte"},
      {1024, "1 KByte", "1 KByte"},
      {1536, "1,5 KByte", "1.5 KByte"},
      {3584, "3,5 KByte", "3.5 KByte"},
      {1048064, "1023,5 KByte", "1023.5 KByte"},
      {1048576, "1 MByte", "1 MByte"},
      {1049088, "1 MByte", "1 MByte"},
      {1049600, "1,0 MByte", "1.0 MByte"},
      {1572864, "1,5 MByte", "1.5 MByte"},
      {107374182, "102,3 MByte", "102.3 MByte"},
      {1073741312, "1023,9 MByte", "1023.9 MByte"},
      {1073741824, "1 GByte", "1 GByte"},
      {15931539456, "14,8 GByte", "14.8 GByte"},
      {1099511627776, "1 TByte", "1 TByte"},
      {1649267441664, "1,5 TByte", "1.5 TByte"},
      {UINT64_MAX, "16777215,9 TByte", "16777215.9 TByte"},
  };
  for (const auto& c : cases) {
    {
      ScopedLanguage scoped(kGerman);
      EXPECT_EQ(FormatSize(c.bytes), c.german) << c.bytes;
    }
    for (int32_t language : {kSecond, kEnglish}) {  // both with a decimal point
      ScopedLanguage scoped(language);
      EXPECT_EQ(FormatSize(c.bytes), c.second) << c.bytes << ", language " << language;
    }
  }
}

// Index 3 is none of the three constants in language.h, yet a size still formats, using the comma.
TEST(FormatSize, AnUnknownLanguageUsesTheDecimalCommaOfGerman) {
  ScopedLanguage scoped(3);
  EXPECT_EQ(FormatSize(512), "0,5 KByte");
}

// Only end − start counts, so a large kStart changes nothing. The unit and the number of decimals
// are chosen from the unrounded rate: 1 MByte in 1.0243 s is 999.7 KByte/s, which takes no
// decimals and rounds to 1000, and 99.97 MByte/s takes one decimal and shows 100,0. Up to 999 the
// rate stays in MByte/s; 1000 MByte/s is 0.977 GByte/s and shows 0,98. Zero elapsed ticks give
// 0,00 KByte/s, not a division by zero.
TEST(FormatRate, UnitStepsAndPlacesChosenBeforeRounding) {
  constexpr uint64_t kFrequency = 10000;  // ticks per second
  constexpr uint64_t kStart = 987654321;  // only the difference counts
  const struct {
    uint64_t mbytes;
    uint64_t elapsedTicks;
    const char* german;
    const char* second;
  } cases[] = {
      {7, 0, "0,00 KByte/s", "0.00 KByte/s"},
      {0, 5 * kFrequency, "0,00 KByte/s", "0.00 KByte/s"},
      {1, 1000 * kFrequency, "1,02 KByte/s", "1.02 KByte/s"},
      {1, 100 * kFrequency, "10,2 KByte/s", "10.2 KByte/s"},
      {1, 2 * kFrequency, "512 KByte/s", "512 KByte/s"},
      {1, 10243, "1000 KByte/s", "1000 KByte/s"},  // 999.7 KByte/s
      {1, 1 * kFrequency, "1,00 MByte/s", "1.00 MByte/s"},
      {25, 3 * kFrequency, "8,33 MByte/s", "8.33 MByte/s"},
      {10, 1 * kFrequency, "10,0 MByte/s", "10.0 MByte/s"},
      {123, 7 * kFrequency, "17,6 MByte/s", "17.6 MByte/s"},
      {999, 1 * kFrequency, "999 MByte/s", "999 MByte/s"},
      {1000, 1 * kFrequency, "0,98 GByte/s", "0.98 GByte/s"},
      {5000, 1 * kFrequency, "4,88 GByte/s", "4.88 GByte/s"},
      {2000000, 1 * kFrequency, "1953 GByte/s", "1953 GByte/s"},
      {9997, 100 * kFrequency, "100,0 MByte/s", "100.0 MByte/s"},  // 99.97 MByte/s
  };
  for (const auto& c : cases) {
    const uint64_t end = kStart + c.elapsedTicks;
    {
      ScopedLanguage scoped(kGerman);
      EXPECT_EQ(FormatRate(c.mbytes, kStart, end, kFrequency), c.german) << c.mbytes << " MByte";
    }
    for (int32_t language : {kSecond, kEnglish}) {
      ScopedLanguage scoped(language);
      EXPECT_EQ(FormatRate(c.mbytes, kStart, end, kFrequency), c.second) << c.mbytes << " MByte, language "
                                                                         << language;
    }
  }
}

}  // namespace
}  // namespace zandrel
