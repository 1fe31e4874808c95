// What a run has to say, decided once for both front ends: each read-path
// note is told once and the cache note outranks the direct-I/O note; the
// early warning is told at the first look that sees it.
#include "run/run_notes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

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

}  // namespace
}  // namespace zandrel::testing
