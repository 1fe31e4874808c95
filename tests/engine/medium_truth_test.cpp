// What keeps a verdict true when the system or the medium lies: caches
// dropped before every read of the medium, the run's canary of random data
// against media that discard writes, and runs that would test nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/canary.h"
#include "engine/canary_step.h"
#include "run/start_checks.h"
#include "run/target_status.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

using Op = SimVolume::Op;

// Accepts /stick/zandrel-canary- followed by exactly 16 characters and .tmp: the length is the
// folder, one separator, the 15 characters of "zandrel-canary-", 16 more and the 4 of the
// extension.
bool IsCanary(const std::string& path) {
  return path.rfind(std::string(kStick) + "/zandrel-canary-", 0) == 0 &&
         path.size() == std::string(kStick).size() + 1 + 15 + 16 + 4 &&
         path.compare(path.size() - 4, 4, ".tmp") == 0;
}

TEST(ReadFromMedium, EveryFileReadHasItsCacheDroppedJustBefore) {
  SimStick stick(4 * GBYTE);
  std::vector<std::pair<Op, std::string>> events;
  // Records only drops and opens, in the order the hook sees them.
  stick.volume.SetHook([&](Op op, uint64_t, const std::string& path) {
    if (op == Op::kDropCache || op == Op::kOpen) events.emplace_back(op, path);
  });
  // A 3 MByte write and verify on a 4 GByte stick.
  ASSERT_EQ(stick.Run(3, true, true), 0);
  // Every open (the write phase's samples, the canary, the verify's files)
  // comes right after the drop of the same file.
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].first != Op::kOpen) continue;
    // An open in first place would have no drop before it.
    ASSERT_GT(i, 0u) << events[i].second;
    EXPECT_EQ(events[i - 1], std::make_pair(Op::kDropCache, events[i].second)) << i;
  }
  // The canary after the writing, then the verify: 1.zdl, and 2.zdl that
  // ends the set.
  using Events = std::vector<std::pair<Op, std::string>>;
  Events opens;
  for (const auto& event : events) {
    if (event.first == Op::kOpen) opens.push_back(event);
  }
  ASSERT_GE(opens.size(), 3u);
  // Earlier opens belong to the write phase; only the last three have a fixed order.
  const Events tail(opens.end() - 3, opens.end());
  EXPECT_TRUE(IsCanary(tail[0].second)) << tail[0].second;
  EXPECT_EQ(tail[1], std::make_pair(Op::kOpen, stick.FileName(1)));
  // 2.zdl is opened although only 1.zdl was written: the verify needs it to find where the set
  // ends.
  EXPECT_EQ(tail[2], std::make_pair(Op::kOpen, stick.FileName(2)));
}

TEST(ReadFromMedium, ACacheThatCannotBeDroppedIsReportedNotFailed) {
  for (const bool guaranteed : {true, false}) {
    for (const bool write : {true, false}) {
      SCOPED_TRACE(std::string(guaranteed ? "guaranteed" : "not guaranteed") +
                   (write ? ", write" : ", verify only"));
      SimStick stick(GBYTE);
      // A verify-only run needs the data already on the stick: 2 MByte of pattern from offset 0.
      if (!write) stick.volume.PutFile(stick.FileName(1), PatternData(0, 2));
      stick.volume.SetCacheDropGuaranteed(guaranteed);
      EXPECT_EQ(stick.Run(2, write, true), 0);
      EXPECT_FALSE(stick.job.ErrorText().has_value());
      // A cache that may not have been dropped leaves the run successful but noted as not ruled
      // out.
      EXPECT_EQ(bool(stick.job.CacheNotRuledOut()), !guaranteed);
      // 2 MByte is 2 × 2048 sectors of 512 bytes, all good.
      EXPECT_EQ(stick.job.Snapshot().m_sectorsOk, 2u * 2048);
    }
  }
}

TEST(ReadFromMedium, WhereTheCacheStaysTheMediumIsMountedAnewAndTheRunFollowsIt) {
  struct Case {
    const char* name;
    bool cacheDrops;
    bool write;
    const char* mountedAgainAt;  // where the disk service brings the medium back
  };
  const Case cases[] = {
      {"write, same place", false, true, "/stick"},
      {"write, elsewhere", false, true, "/media/stick"},
      {"verify only, elsewhere", false, false, "/media/stick"},
      {"cache drops: no remount", true, true, "/media/stick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimStick stick(GBYTE);
    stick.volume.AddFolder("/media");
    if (!c.write) stick.volume.PutFile(stick.FileName(1), PatternData(0, 2));
    stick.volume.SetCacheDropGuaranteed(c.cacheDrops);
    // The volume offers to bring /stick back at the case's place after a remount.
    stick.volume.OfferRemount(kStick, c.mountedAgainAt);
    EXPECT_EQ(stick.Run(2, c.write, true), 0);
    EXPECT_FALSE(stick.job.ErrorText().has_value()) << *stick.job.ErrorText();
    EXPECT_FALSE(stick.job.CacheNotRuledOut());
    EXPECT_EQ(stick.job.Snapshot().m_sectorsOk, 2u * 2048);
    // A remount is expected only when the cache cannot be dropped.
    const bool remount = !c.cacheDrops;
    EXPECT_EQ(bool(stick.job.Remounted()), remount);
    EXPECT_EQ(stick.volume.CallCount(Op::kRemount), remount ? 1u : 0u);
    const std::string folder = remount ? c.mountedAgainAt : kStick;
    // After a remount the job's target folder follows the medium to its new place.
    EXPECT_EQ(stick.job.TargetDir(), folder);
    // The canary went from where the run found it in the end.
    EXPECT_EQ(stick.volume.FilePaths(), std::vector<std::string>{folder + "/1.zdl"});
  }
}

TEST(ReadFromMedium, EveryEndlessPassReadsAFreshMount) {
  // Each pass reads what the one before it left in the cache.
  SimStick stick(GBYTE);
  stick.volume.PutFile(stick.FileName(1), PatternData(0, 2));
  stick.volume.SetCacheDropGuaranteed(false);
  stick.volume.OfferRemount(kStick, kStick);
  // Atomic because the verify's reads run on several threads at once.
  std::atomic<int> passes{0};
  stick.volume.SetHook([&](Op op, uint64_t unit, const std::string& path) {
    // Counts passes by their read of unit 0 of 1.zdl and stops the job during the third.
    if (op == Op::kRead && unit == 0 && path == stick.FileName(1) && ++passes == 3) stick.job.RequestStop();
  });
  EXPECT_EQ(stick.Run(2, false, true, true), 0);
  EXPECT_EQ(passes.load(), 3);
  // One remount per pass: three passes, three remounts.
  EXPECT_EQ(stick.volume.CallCount(Op::kRemount), 3u);
  EXPECT_FALSE(stick.job.CacheNotRuledOut());
  EXPECT_TRUE(stick.job.Remounted());
}

TEST(ReadFromMedium, WithoutARemountTheCacheNoteStands) {
  // Offered for another mount point only: the platform cannot.
  SimStick stick(GBYTE);
  stick.volume.SetCacheDropGuaranteed(false);
  // The remount is tried once, but the offer names another mount point, so the stick stays where
  // it was and the note stands.
  stick.volume.OfferRemount("/elsewhere", "/elsewhere");
  EXPECT_EQ(stick.Run(2, true, true), 0);
  EXPECT_TRUE(stick.job.CacheNotRuledOut());
  EXPECT_FALSE(stick.job.Remounted());
  EXPECT_EQ(stick.volume.CallCount(Op::kRemount), 1u);
  EXPECT_EQ(stick.job.TargetDir(), std::string(kStick));
}

TEST(Canary, ReadsBackWhatItWroteAndTellsAChangedByte) {
  SimVolume volume(GBYTE);
  // The folder is added with a trailing slash and opened without one.
  volume.AddFolder("/stick/");
  SystemError opened;
  const std::unique_ptr<Folder> stick = volume.OpenFolder("/stick", &opened);
  ASSERT_TRUE(stick);
  for (const bool changed : {false, true}) {
    // A new canary each iteration; each must remove its own file, as the check after the loop
    // requires.
    Canary canary(*stick, "/stick/");
    SystemError err;
    ASSERT_TRUE(canary.Write(&err));
    ASSERT_TRUE(canary.Created());
    EXPECT_EQ(canary.Path().rfind("/stick/zandrel-canary-", 0), 0u) << canary.Path();
    const auto content = volume.FileContent(canary.Path());
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->size(), Canary::kBytes);
    // Flips one bit of the canary's byte at offset 4097.
    if (changed) volume.PatchFile(canary.Path(), 4097, {static_cast<unsigned char>((*content)[4097] ^ 0x10)});
    Canary::Verdict verdict = Canary::Verdict::kKept;
    bool ruledOut = false;
    ASSERT_TRUE(canary.ReadBack(&verdict, &ruledOut, &err));
    // In both iterations ReadBack reports the cache as ruled out on this volume.
    EXPECT_TRUE(ruledOut);
    EXPECT_EQ(verdict, changed ? Canary::Verdict::kLost : Canary::Verdict::kKept);
  }
  EXPECT_TRUE(volume.FilePaths().empty()) << "a canary outlived its run";
}

TEST(Canary, TwoCanariesNeverShareAName) {
  SimVolume volume(GBYTE);
  SystemError err;
  const std::unique_ptr<Folder> root = volume.OpenFolder("/", &err);
  ASSERT_TRUE(root);
  Canary first(*root, "/");
  Canary second(*root, "/");
  ASSERT_TRUE(first.Write(&err));
  ASSERT_TRUE(second.Write(&err));
  EXPECT_NE(first.Path(), second.Path());
  // The contents differ as well, not only the names.
  EXPECT_NE(volume.FileContent(first.Path()), volume.FileContent(second.Path()));
}

TEST(Canary, AMediumThatDiscardsWritesFailsTheRunWithItsOwnText) {
  for (const int language : {0, 1}) {
    LanguageScope scope(language);
    SimStick stick(GBYTE);
    // Every write is discarded, so the canary reads back changed and the run fails with the
    // canary's own text.
    stick.volume.SetDiscardWrites(true);
    EXPECT_EQ(stick.Run(2, true, true), 1);
    ASSERT_TRUE(stick.job.ErrorText().has_value());
    EXPECT_EQ(*stick.job.ErrorText(), CanaryLostText());
    // Only 1.zdl is left: the canary was removed despite the failure.
    EXPECT_EQ(stick.volume.FilePaths(), std::vector<std::string>{stick.FileName(1)});
  }
  LanguageScope german(0);
  // The German text must begin with this sentence.
  EXPECT_EQ(std::string(CanaryLostText()).find("Der Datenträger behält nicht, was auf ihn geschrieben wird"), 0u);
}

// The medium turns to discarding writes once the canary is on it, as test
// file 1 is created: the canary renewed after the file is lost. (Switches at
// later files: e2e case discarding_midway.) A typed amount of all that is
// free gives the canary's room up rather than go without it.
TEST(Canary, AMediumThatStopsKeepingWritesAfterTheStartFailsTheRun) {
  const struct {
    const char* what;
    uint64_t volumeBytes;
    uint64_t typedMB;
    uint64_t testedMB;
  } cases[] = {
      {"room to spare", GBYTE, 3, 3},
      {"a typed amount of all that is free", 16 * MBYTE, 16, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimStick stick(c.volumeBytes);
    stick.volume.SetHook([&](Op op, uint64_t, const std::string& path) {
      // Discarding starts exactly when 1.zdl is created, after the canary is already on the
      // medium.
      if (op == Op::kCreate && path == stick.FileName(1)) stick.volume.SetDiscardWrites(true);
    });
    EXPECT_EQ(stick.Run(c.typedMB, true, true), 1);
    EXPECT_EQ(stick.job.ErrorText(), std::optional<std::string>(CanaryLostText()));
    // With 16 MByte free and 16 typed, one MByte goes to the canary, so 15 are tested.
    EXPECT_EQ(stick.job.RequestedMB(), c.testedMB);
  }
}

TEST(Canary, IsRemovedOnEveryWayOutAndNeverWrittenByAVerify) {
  struct Case {
    const char* name;
    std::function<void(SimStick&)> arrange;
    bool write;
    bool endless;
    int exitCode;
  };
  const Case cases[] = {
      {"success", [](SimStick&) {}, true, false, 0},
      {"stop during the write",
       [](SimStick& s) {
         s.volume.SetHook([&s](Op op, uint64_t index, const std::string&) {
           // Stops at the volume's third write.
           if (op == Op::kWrite && index == 2) s.job.RequestStop();
         });
       },
       true, false, 0},
      {"stop during the verify",
       [](SimStick& s) {
         s.volume.SetHook([&s](Op op, uint64_t, const std::string& path) {
           // Stops at the first read of 1.zdl; a read hook only sets the stop flag and never
           // throws.
           if (op == Op::kRead && path == s.FileName(1)) s.job.RequestStop();
         });
       },
       true, true, 0},
      {"write failure",
       [](SimStick& s) { s.volume.FailAt(Op::kWrite, s.FileName(1), 1, {ErrorCondition::kIoError, 5}); },
       true, false, 1},
      {"endless verify until an error",
       [](SimStick& s) {
         s.volume.SetHook([&s](Op op, uint64_t, const std::string& path) {
           // Changes 1.zdl at each of its opens, so the endless verify finds an error; exit code 0
           // is still expected.
           if (op == Op::kOpen && path == s.FileName(1)) s.volume.FlipBits(path, 7, 3, 0x04);
         });
       },
       true, true, 0},
      {"verify only",
       [](SimStick& s) { s.volume.PutFile(s.FileName(1), PatternData(0, 3)); },
       false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimStick stick(GBYTE);
    c.arrange(stick);
    // 3 MByte each time, verify always on.
    EXPECT_EQ(stick.Run(3, c.write, true, c.endless), c.exitCode);
    EXPECT_EQ(stick.volume.FilePaths(), std::vector<std::string>{stick.FileName(1)});
    // A writing run creates two files, 1.zdl and the canary, and removes one, the canary; a
    // verify-only run creates and removes nothing.
    EXPECT_EQ(stick.volume.CallCount(Op::kRemove), c.write ? 1u : 0u);
    EXPECT_EQ(stick.volume.CallCount(Op::kCreate), c.write ? 2u : 0u);
  }
}

TEST(EmptyRun, AllFreeSpaceBelowOneMByteIsRefusedBeforeTheStart) {
  for (const int language : {0, 1}) {
    LanguageScope scope(language);
    // 512 bytes short of one MByte, which rounds down to 0 MByte free.
    SimStick stick(MBYTE - 512);
    StartRequest request;
    request.allFreeSpace = true;
    const StartDecision decision = CheckStart(stick.job, request);
    ASSERT_TRUE(decision.Refused());
    EXPECT_EQ(*decision.refusal, NotEnoughSpaceRefusal());
    // The free space is reported as 0 MByte, not as unknown.
    EXPECT_EQ(decision.freeMB, std::optional<uint64_t>(0));
  }
  SimStick roomy(MBYTE);
  StartRequest request;
  // Exactly one MByte free is enough for a default request.
  EXPECT_FALSE(CheckStart(roomy.job, request).Refused());
}

TEST(EmptyRun, NothingLeftToTestAtTheStartEndsTheRunUnwritten) {
  // The checks passed, then the space went (or its query failed): the run
  // says so and writes nothing, canary included.
  struct Case {
    const char* name;
    bool queryFails;
    std::string text;
  };
  LanguageScope german(0);
  const Case cases[] = {
      {"no space", false,
       "Nicht genügend Speicherplatz für die angeforderte Datenmenge!\r\n"
       "gesamter freier Platz (0 MByte)\r\n"},
      {"free space unknown", true, "Fehler beim Zugriff auf das Ziel."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimStick stick(MBYTE - 512);
    stick.volume.SetVolumeQueryFails(c.queryFails);
    // Amount 0 takes all the free space, which is 0 MByte here or unknown, so the run fails at
    // once.
    EXPECT_EQ(stick.Run(0, true, true), 1);
    ASSERT_TRUE(stick.job.ErrorText().has_value());
    EXPECT_EQ(*stick.job.ErrorText(), c.text);
    EXPECT_EQ(stick.job.RequestedMB(), 0u);
    // Nothing was created, not even the canary.
    EXPECT_EQ(stick.volume.CallCount(Op::kCreate), 0u);
    EXPECT_EQ(stick.done.Count(), 1);
  }
}

}  // namespace
}  // namespace zandrel::testing
