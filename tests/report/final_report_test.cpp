/*
 * Checks how BuildFinalText puts a run's closing text together. The order is: the failure text,
 * then the notice, then either a success text or the defect report, then the write and read rate
 * lines for the phases that started, and finally the version line. The Pieces tables hold the
 * expected fragments per language. WithPhase uses the PhaseFields member pointers to fill either
 * the write or the verify fields of a TestProgress, and the cases in EveryWayARunCanEnd combine
 * these fragments for each kind of ending.
 */
#include <gtest/gtest.h>

#include "report/report.h"
#include "tests/report/language.h"

namespace zandrel {
namespace {

using test::kEnglish;
using test::kGerman;
using test::kSecond;
using test::ScopedLanguage;

// The pieces a final text is made of, as the user reads them.
struct Pieces {
  // The index handed to ScopedLanguage, matching the constants in language.h.
  int32_t language;
  const char* successLong;
  const char* successShort;
  const char* writeLine;
  const char* readLine;
  // The whole defect report for OneCorruptedSector: 1023 OK sectors are 511,5 KByte and one
  // corrupted sector is 0,5 KByte.
  const char* report;  // for OneCorruptedSector()
};

// The rate lines follow from Written and Verified: 25 MByte in 3 s is 8,33 MByte/s, and 123 MByte
// in 7 s is 17,57, printed as 17,6 MByte/s.
const Pieces kGermanPieces{
    kGerman,
    "Fertig, kein Fehler aufgetreten.\r\n"
    "Sie können die Testdateien *.zdl jetzt löschen oder nach Belieben\r\n"
    "nochmals überprüfen.\r\n",
    "Fertig, kein Fehler aufgetreten.\r\n",
    "Schreibrate: 8,33 MByte/s\r\n",
    "Leserate: 17,6 MByte/s\r\n",
    "Der Datenträger ist wahrscheinlich defekt.\r\n"
    "511,5 KByte OK (1023 Sektoren)\r\n"
    "0,5 KByte DATEN VERLOREN (1 Sektor)\r\n"
    "Details:\r\n"
    "0 KByte überschrieben (0 Sektoren)\r\n"
    "0 KByte leicht verfälscht (< 8 Bit/Sektor, 0 Sektoren)\r\n"
    "0,5 KByte mit Datenmüll (1 Sektor)\r\n"
    "0 KByte mehrfach genutzt (0 Sektoren)\r\n"
    "Erster Fehler bei Offset: 0x00000000000ffe00\r\n"
    "Soll: 0x00000000000ffe00\r\n"
    "Ist: 0xffffffffffffffff\r\n"
    "Zandrel Version 1.3\r\n",
};

// The second-language report expects "Details:" joined to the first class line, the same form as
// in defect_report_test.cpp.
const Pieces kSecondPieces{
    kSecond,
    "Тест завершён без ошибок.\r\n"
    "Теперь вы можете удалить тестовые файлы *.zdl или проверить их снова.\r\n",
    "Тест завершён без ошибок.\r\n",
    "Скорость записи: 8.33 MByte/s\r\n",
    "Скорость чтения: 17.6 MByte/s\r\n",
    "The media is likely to be defective.\r\n"
    "511.5 KByte OK (1023 sectors)\r\n"
    "0.5 KByte DATA LOST (1 sector)\r\n"
    "Details:0 KByte overwritten (0 sectors)\r\n"
    "0 KByte slightly changed (< 8 bit/sector, 0 sectors)\r\n"
    "0.5 KByte corrupted (1 sector)\r\n"
    "0 KByte aliased memory (0 sectors)\r\n"
    "First error at offset: 0x00000000000ffe00\r\n"
    "Expected: 0x00000000000ffe00\r\n"
    "Found: 0xffffffffffffffff\r\n"
    "Zandrel version 1.3\r\n",
};

// The clean form of the report: "Details:" on a line of its own.
const Pieces kEnglishPieces{
    kEnglish,
    "Done, no errors found.\r\n"
    "You can now delete the test files *.zdl or verify them\r\n"
    "again as often as you like.\r\n",
    "Done, no errors found.\r\n",
    "Write rate: 8.33 MByte/s\r\n",
    "Read rate: 17.6 MByte/s\r\n",
    "The medium is probably defective.\r\n"
    "511.5 KByte OK (1023 sectors)\r\n"
    "0.5 KByte DATA LOST (1 sector)\r\n"
    "Details:\r\n"
    "0 KByte overwritten (0 sectors)\r\n"
    "0 KByte slightly changed (< 8 bit/sector, 0 sectors)\r\n"
    "0.5 KByte corrupted (1 sector)\r\n"
    "0 KByte aliased memory (0 sectors)\r\n"
    "First error at offset: 0x00000000000ffe00\r\n"
    "Expected: 0x00000000000ffe00\r\n"
    "Found: 0xffffffffffffffff\r\n"
    "Zandrel version 1.4\r\n",
};

// Every case ends with this line, apart from the version line inside the report piece, so a
// defective run shows both.
const std::string kVersion = "Zandrel v1.4\r\n";
const std::string kNotice = "NOTICE\r\n";
const std::string kFailure = "FAILURE\r\n";

// The fields of one phase in the progress record.
struct PhaseFields {
  // Member pointers let one helper set the started flag, the MByte count and the tick bounds of
  // whichever phase it is given.
  bool TestProgress::*started;
  uint64_t TestProgress::*mbytes;
  uint64_t TestProgress::*startTicks;
  uint64_t TestProgress::*endTicks;
};
constexpr PhaseFields kWritePhase{&TestProgress::m_writeStarted, &TestProgress::m_writtenMB,
                                  &TestProgress::m_writeStartTicks, &TestProgress::m_writeEndTicks};
constexpr PhaseFields kVerifyPhase{&TestProgress::m_verifyStarted, &TestProgress::m_verifiedMB,
                                   &TestProgress::m_verifyStartTicks, &TestProgress::m_verifyEndTicks};

// `s` with a phase as the worker leaves it (running flag cleared), at 1000
// ticks a second.
TestProgress WithPhase(TestProgress s, const PhaseFields& phase, uint64_t mbytes, uint64_t startTicks,
                       uint64_t endTicks) {
  // At 1000 ticks a second, tick differences are milliseconds: 13000 − 10000 is 3 s for writing,
  // and 27000 − 20000 is 7 s for verifying.
  s.m_perfFrequency = 1000;
  s.*phase.started = true;
  s.*phase.mbytes = mbytes;
  s.*phase.startTicks = startTicks;
  s.*phase.endTicks = endTicks;
  return s;
}

// 25 MByte written in 3 s, 123 MByte verified in 7 s.
TestProgress Written() { return WithPhase(TestProgress(), kWritePhase, 25, 10000, 13000); }
TestProgress Verified(TestProgress s) { return WithPhase(s, kVerifyPhase, 123, 20000, 27000); }
TestProgress OneCorruptedSector(TestProgress s) {
  s.m_sectorsOk = 1023;
  s.m_sectorsCorrupted = 1;
  s.m_errorFound = true;
  s.m_firstErrorOffset = 0xffe00;
  s.m_firstErrorExpected = 0xffe00;
  // The expected value equals the offset, and the found value is all ones.
  s.m_firstErrorFound = UINT64_MAX;
  return s;
}

// The same nine endings are checked in each of the three languages.
TEST(BuildFinalText, EveryWayARunCanEnd) {
  for (const Pieces& p : {kGermanPieces, kSecondPieces, kEnglishPieces}) {
    ScopedLanguage scoped(p.language);
    const struct {
      const char* name;
      TestProgress snapshot;
      std::optional<std::string> failure;
      std::optional<std::string> notice;
      // Together the cases show that a rate line appears only for a phase that started, and that
      // the short success text is used when no write phase ran.
      std::string text;
    } cases[] = {
        {"no error, write and verify", Verified(Written()), std::nullopt, std::nullopt,
         p.successLong + std::string(p.writeLine) + p.readLine + kVersion},
        {"no error, write and verify, with notice", Verified(Written()), std::nullopt, kNotice,
         kNotice + p.successLong + p.writeLine + p.readLine + kVersion},
        {"no error, verify only", Verified(TestProgress()), std::nullopt, kNotice,
         kNotice + p.successShort + p.readLine + kVersion},
        {"wrong sectors", OneCorruptedSector(Verified(Written())), std::nullopt, kNotice,
         kNotice + p.report + p.writeLine + p.readLine + kVersion},
        {"wrong sectors, verify only", OneCorruptedSector(Verified(TestProgress())), std::nullopt,
         std::nullopt, p.report + std::string(p.readLine) + kVersion},
        {"wrong sectors and a failure", OneCorruptedSector(Verified(Written())), kFailure, kNotice,
         kFailure + kNotice + p.report + p.writeLine + p.readLine + kVersion},
        {"failure while writing", Written(), kFailure, kNotice, kFailure + kNotice + p.writeLine + kVersion},
        {"failure while verifying", Verified(Written()), kFailure, std::nullopt,
         kFailure + p.writeLine + p.readLine + kVersion},
        {"failure before any phase", TestProgress(), kFailure, std::nullopt, kFailure + kVersion},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(BuildFinalText(c.snapshot, c.failure, c.notice), c.text)
          << c.name << ", language " << p.language;
    }
  }
}

// 5000 characters of path must come out whole, with the system text behind it.
TEST(BuildFinalText, LongFailureTextComesOutWhole) {
  // A path far beyond any fixed buffer, with a system text behind it.
  const std::string failure =
      "Fehler beim Lesen von /" + std::string(5000, 'x') + "/1.zdl: Input/output error (5)\r\n";
  ScopedLanguage scoped(kGerman);
  EXPECT_EQ(BuildFinalText(Written(), failure, kNotice), failure + kNotice + kGermanPieces.writeLine + kVersion);
  // The defect report still follows the failure and notice when only the write phase ran.
  const TestProgress defect = OneCorruptedSector(Written());
  EXPECT_EQ(BuildFinalText(defect, failure, kNotice),
            failure + kNotice + kGermanPieces.report + kGermanPieces.writeLine + kVersion);
}

}  // namespace
}  // namespace zandrel
