// What a run has to say, decided once for both front ends: each read-path
// note is told once and the cache note outranks the direct-I/O note; the
// early warning is told at the first look that sees it.
#include "run/run_notes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/early_warning_text.h"
#include "report/report.h"
#include "run/run_controller.h"
#include "texts/texts.h"

namespace zandrel::testing {
namespace {

using N = ReadPathNote;

struct Look {
  bool withoutDirectIo;
  bool cacheNotRuledOut;
  std::optional<N> told;  // the note told at this look
  N standing;             // the note the dialog shows after it
};

TEST(RunNotes, EachNoteOnceAndTheCacheNoteOutranksDirectIo) {
  const struct {
    const char* name;
    std::vector<Look> looks;
  } cases[] = {
      {"nothing to say", {{false, false, std::nullopt, N::kNone}, {false, false, std::nullopt, N::kNone}}},
      {"direct I/O once",
       {{true, false, N::kWithoutDirectIo, N::kWithoutDirectIo},
        {true, false, std::nullopt, N::kWithoutDirectIo}}},
      {"the cache note after the direct-I/O note is told as well",
       {{true, false, N::kWithoutDirectIo, N::kWithoutDirectIo},
        {true, true, N::kCacheNotRuledOut, N::kCacheNotRuledOut},
        {true, true, std::nullopt, N::kCacheNotRuledOut}}},
      {"the cache note first takes the direct-I/O note's place",
       {{false, true, N::kCacheNotRuledOut, N::kCacheNotRuledOut},
        {true, true, std::nullopt, N::kCacheNotRuledOut}}},
      {"both at once: the cache note alone",
       {{true, true, N::kCacheNotRuledOut, N::kCacheNotRuledOut}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunNotes notes;
    for (const Look& look : c.looks) {
      EXPECT_EQ(notes.Look(look.withoutDirectIo, look.cacheNotRuledOut, TestProgress()).newReadPath,
                look.told);
      EXPECT_EQ(notes.Standing(), look.standing);
    }
  }
}

TEST(RunNotes, TheEarlyWarningOnce) {
  RunNotes notes;
  TestProgress snapshot;
  EXPECT_FALSE(notes.Look(false, false, snapshot).newEarlyWarning);
  snapshot.m_earlyWarning.raised = true;
  snapshot.m_earlyWarning.offset = 0x1200;
  const RunNews first = notes.Look(false, false, snapshot);
  ASSERT_TRUE(first.newEarlyWarning);
  EXPECT_EQ(first.newEarlyWarning->offset, 0x1200u);
  EXPECT_FALSE(notes.Look(false, false, snapshot).newEarlyWarning);
}


// The verdict and the final text always say the same: no success text where
// the reads were not proven to reach the medium or where the first sign
// ended the run; counts read on an unproven path are not the medium's.
TEST(FinalTextOf, SaysWhatTheVerdictSays) {
  g_language = 0;
  TestProgress clean;
  clean.m_writeStarted = clean.m_verifyStarted = true;
  clean.m_sectorsOk = 2048;
  TestProgress wrong = clean;
  wrong.m_sectorsCorrupted = 3;
  wrong.m_errorFound = true;
  TestProgress sign = clean;
  sign.m_earlyWarning.raised = true;
  sign.m_earlyWarning.kind = EarlySignKind::kCorrupted;
  const std::string failure = "Fehler beim Lesen der Datei 1.zdl.\r\n";
  const auto outcome = [](const TestProgress& p, bool cache, bool firstSign,
                          std::optional<std::string> error = std::nullopt) {
    RunOutcome o;
    o.snapshot = p;
    o.cacheNotRuledOut = cache;
    o.endedAtFirstSign = firstSign;
    o.errorText = std::move(error);
    return o;
  };
  const std::string success = BuildSuccessText(clean, std::nullopt);
  const std::string counts = "Die Zahlen oben sind deshalb nicht die des Datenträgers";
  const std::string unconfirmed = "Nicht bestätigt: Beim Prüfen wurde kein Fehler gefunden";
  const std::string ended = LangText(MessageId::kEndedAtFirstSign);
  const std::string again = "wieder anstecken, dann „V“ starten.";
  const struct {
    const char* name;
    RunOutcome outcome;
    Verdict verdict;
    std::vector<std::string> has;
    std::vector<std::string> hasNot;
  } cases[] = {
      {"clean", outcome(clean, false, false), Verdict::kOk, {success}, {again}},
      {"clean through a cache", outcome(clean, true, false), Verdict::kUnconfirmed,
       {unconfirmed, again}, {"Fertig"}},
      {"wrong sectors through a cache", outcome(wrong, true, false), Verdict::kDefective,
       {BuildDefectReport(wrong, std::nullopt, std::nullopt), counts, again}, {"Fertig", unconfirmed}},
      {"wrong sectors", outcome(wrong, false, false), Verdict::kDefective,
       {BuildDefectReport(wrong, std::nullopt, std::nullopt)}, {counts, again}},
      {"first sign, verify clean", outcome(sign, false, true), Verdict::kDefective,
       {BuildEarlyWarningText(sign.m_earlyWarning) + ended}, {"Fertig"}},
      {"failure through a cache", outcome(clean, true, false, failure), Verdict::kFailed,
       {failure, again}, {"Fertig", counts}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerdictOf(c.outcome), c.verdict);
    const std::string text = FinalTextOf(c.outcome, "„V“");
    for (const std::string& part : c.has) EXPECT_NE(text.find(part), std::string::npos) << text;
    for (const std::string& part : c.hasNot) EXPECT_EQ(text.find(part), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(BuildFinalRates(c.outcome.snapshot))) << text;
  }
}

}  // namespace
}  // namespace zandrel::testing
