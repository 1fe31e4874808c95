/*
 * Checks the exact text of BuildDefectReport in German and in the second language. The report
 * starts with a verdict line, then gives the OK and lost totals and the four error classes as
 * sizes at 512 bytes a sector with the sector count in brackets, followed by the first error's
 * offset and its expected and found values as 16-digit hex, and ends with a version line. Optional
 * failure and notice texts come first, verbatim. ScopedLanguage sets the global language for one
 * block only, so each expectation reads the texts of one language.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report/report.h"
#include "tests/report/language.h"

namespace zandrel {
namespace {

using test::kGerman;
using test::kSecond;
using test::ScopedLanguage;
using ::testing::HasSubstr;

// 2047 OK sectors are 1048064 bytes, which prints as 1023,5 KByte; the expected and found values
// differ only in their lowest bit, which fits the slightly changed class.
TestProgress OneSlightlyChangedSector() {
  TestProgress s;
  s.m_sectorsOk = 2047;
  s.m_sectorsSlightlyChanged = 1;
  s.m_errorFound = true;
  s.m_firstErrorOffset = 0x1238;
  s.m_firstErrorExpected = 0x0123456789abcdef;
  s.m_firstErrorFound = 0x0123456789abcdee;
  return s;
}

TEST(BuildDefectReport, OneWrongSectorIsHalfAKByteInTheSingular) {
  const TestProgress s = OneSlightlyChangedSector();
  {
    ScopedLanguage scoped(kGerman);
    // The German form puts "Details:" on a line of its own, uses a decimal comma and switches to
    // the singular "Sektor" for a count of 1.
    EXPECT_EQ(BuildDefectReport(s, std::nullopt, std::nullopt),
              "Der Datenträger ist wahrscheinlich defekt.\r\n"
              "1023,5 KByte OK (2047 Sektoren)\r\n"
              "0,5 KByte DATEN VERLOREN (1 Sektor)\r\n"
              "Details:\r\n"
              "0 KByte überschrieben (0 Sektoren)\r\n"
              "0,5 KByte leicht verfälscht (< 8 Bit/Sektor, 1 Sektor)\r\n"
              "0 KByte mit Datenmüll (0 Sektoren)\r\n"
              "0 KByte mehrfach genutzt (0 Sektoren)\r\n"
              "Erster Fehler bei Offset: 0x0000000000001238\r\n"
              "Soll: 0x0123456789abcdef\r\n"
              "Ist: 0x0123456789abcdee\r\n"
              "Zandrel Version 1.3\r\n");
  }
  {
    ScopedLanguage scoped(kSecond);
    // The second-language form expects "Details:" joined directly to the first class line, with a
    // decimal point.
    EXPECT_EQ(BuildDefectReport(s, std::nullopt, std::nullopt),
              "The media is likely to be defective.\r\n"
              "1023.5 KByte OK (2047 sectors)\r\n"
              "0.5 KByte DATA LOST (1 sector)\r\n"
              "Details:0 KByte overwritten (0 sectors)\r\n"
              "0.5 KByte slightly changed (< 8 bit/sector, 1 sector)\r\n"
              "0 KByte corrupted (0 sectors)\r\n"
              "0 KByte aliased memory (0 sectors)\r\n"
              "First error at offset: 0x0000000000001238\r\n"
              "Expected: 0x0123456789abcdef\r\n"
              "Found: 0x0123456789abcdee\r\n"
              "Zandrel version 1.3\r\n");
  }
}

TEST(BuildDefectReport, FailureTextThenNoticeThenEveryClass) {
  TestProgress s;
  s.m_sectorsOk = 30000;
  s.m_sectorsOverwritten = 3;
  s.m_sectorsSlightlyChanged = 7;
  s.m_sectorsCorrupted = 1;
  // Lost is 3+7+1 = 11 sectors = 5632 bytes = 5,5 KByte, while the 2 aliased sectors still get
  // their own line of 1 KByte; 30000 OK sectors are 15360000 bytes, which prints as 14,6 MByte.
  s.m_sectorsAliased = 2;  // not part of the lost count
  s.m_errorFound = true;
  s.m_firstErrorOffset = 0x40000200;
  s.m_firstErrorExpected = 0xfedcba9876543210;
  s.m_firstErrorFound = 0;
  // The "%s" must come out unchanged, which shows that the failure text is appended and not passed
  // on as a format.
  const std::optional<std::string> failure("FAILURE 50%s\r\n");  // a text, not a format
  const std::optional<std::string> notice("NOTICE\r\n");
  {
    ScopedLanguage scoped(kGerman);
    EXPECT_EQ(BuildDefectReport(s, failure, notice),
              "FAILURE 50%s\r\n"
              "NOTICE\r\n"
              "Der Datenträger ist wahrscheinlich defekt.\r\n"
              "14,6 MByte OK (30000 Sektoren)\r\n"
              "5,5 KByte DATEN VERLOREN (11 Sektoren)\r\n"
              "Details:\r\n"
              "1,5 KByte überschrieben (3 Sektoren)\r\n"
              "3,5 KByte leicht verfälscht (< 8 Bit/Sektor, 7 Sektoren)\r\n"
              "0,5 KByte mit Datenmüll (1 Sektor)\r\n"
              "1 KByte mehrfach genutzt (2 Sektoren)\r\n"
              "Erster Fehler bei Offset: 0x0000000040000200\r\n"
              "Soll: 0xfedcba9876543210\r\n"
              "Ist: 0x0000000000000000\r\n"
              "Zandrel Version 1.3\r\n");
  }
  {
    ScopedLanguage scoped(kSecond);
    EXPECT_EQ(BuildDefectReport(s, failure, notice),
              "FAILURE 50%s\r\n"
              "NOTICE\r\n"
              "The media is likely to be defective.\r\n"
              "14.6 MByte OK (30000 sectors)\r\n"
              "5.5 KByte DATA LOST (11 sectors)\r\n"
              "Details:1.5 KByte overwritten (3 sectors)\r\n"
              "3.5 KByte slightly changed (< 8 bit/sector, 7 sectors)\r\n"
              "0.5 KByte corrupted (1 sector)\r\n"
              "1 KByte aliased memory (2 sectors)\r\n"
              "First error at offset: 0x0000000040000200\r\n"
              "Expected: 0xfedcba9876543210\r\n"
              "Found: 0x0000000000000000\r\n"
              "Zandrel version 1.3\r\n");
  }
}

TEST(BuildDefectReport, AbsurdCountsSaturateInsteadOfWrapping) {
  ScopedLanguage scoped(kGerman);
  TestProgress s;
  s.m_errorFound = true;
  // (2^55 + 1) × 512 = 2^64 + 512, which would leave just 512 bytes in 64 bits.
  s.m_sectorsOverwritten = (uint64_t{1} << 55) + 1;  // × 512 would wrap to 512
  // Adding anything to UINT64_MAX in the lost sum would wrap around to a small count.
  s.m_sectorsCorrupted = UINT64_MAX;                 // the lost sum would wrap
  const std::string report = BuildDefectReport(s, std::nullopt, std::nullopt);
  // Both lines expect the size printed for UINT64_MAX bytes, and the lost count stays at
  // UINT64_MAX, so size and sum saturate at the top.
  EXPECT_THAT(report, HasSubstr("\r\n16777215,9 TByte überschrieben (36028797018963969 Sektoren)\r\n"));
  EXPECT_THAT(report, HasSubstr("\r\n16777215,9 TByte DATEN VERLOREN (18446744073709551615 Sektoren)\r\n"));
}

}  // namespace
}  // namespace zandrel
