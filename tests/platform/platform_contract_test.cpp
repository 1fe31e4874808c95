// What the engine relies on from any backend: the real file system and the
// simulated medium must answer alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/fault_injecting_platform.h"
#include "platform/folder_access.h"
#include "platform/platform.h"
#include "platform/sim_volume.h"
#include "platform/system_services.h"
#include "platform/transfer_queue.h"
#include "tests/platform/test_backends.h"
#include "tests/platform/path_calls.h"

namespace zandrel::testing {
namespace {

// 1 MiB, the size of one unit written or read at a time.
constexpr size_t kUnit = size_t{1} << 20;

class PlatformContract : public ::testing::TestWithParam<BackendFactory> {
 protected:
  // Each test gets a backend of its own from the parameter's factory.
  void SetUp() override { m_backend = GetParam().make(); }
  Platform& platform() { return m_backend->platform(); }
  TestBackend& backend() { return *m_backend; }
  std::string PathOf(const std::string& name) const { return m_backend->Folder() + "/" + name; }

 private:
  std::unique_ptr<TestBackend> m_backend;
};

// Refusal cases are an existing file, an existing folder under the name, and a missing parent
// folder. Exact codes are checked only on backends that report errno values.
TEST_P(PlatformContract, CreateNewRefusesEveryTakenOrUnreachableName) {
  const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
  backend().MakeFile(PathOf("1.zdl"), kept);
  backend().MakeFolder(PathOf("2.zdl"));
  struct Case {
    std::string path;
    ErrorCondition expected;
    int code;
  };
  const Case cases[] = {
      {PathOf("1.zdl"), ErrorCondition::kFileExists, EEXIST},
      {PathOf("2.zdl"), ErrorCondition::kFileExists, EEXIST},
      {PathOf("missing/1.zdl"), ErrorCondition::kFileNotFound, ENOENT},
  };
  for (const Case& c : cases) {
    SystemError err;
    EXPECT_EQ(CreateNewAt(platform(), c.path, &err), nullptr) << c.path;
    EXPECT_EQ(err.condition, c.expected) << c.path;
    if (backend().CodesAreErrno()) {
      EXPECT_EQ(err.code, static_cast<uint32_t>(c.code)) << c.path;
    }
  }
  // The refused create must not have truncated or rewritten the file that was there.
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), kept);
}

// A missing file and a missing parent both read as FileNotFound. A folder under the name must read
// as AccessDenied with EISDIR instead.
TEST_P(PlatformContract, OpenExistingTellsAMissingFileFromOtherFailures) {
  backend().MakeFolder(PathOf("3.zdl"));
  struct Case {
    std::string path;
    ErrorCondition expected;
    int code;
  };
  const Case cases[] = {
      {PathOf("1.zdl"), ErrorCondition::kFileNotFound, ENOENT},
      {PathOf("missing/1.zdl"), ErrorCondition::kFileNotFound, ENOENT},
      // A folder in the place of a test file is no end of the set.
      {PathOf("3.zdl"), ErrorCondition::kAccessDenied, EISDIR},
  };
  for (const Case& c : cases) {
    SystemError err;
    EXPECT_EQ(OpenExistingAt(platform(), c.path, &err), nullptr) << c.path;
    EXPECT_EQ(err.condition, c.expected) << c.path;
    if (backend().CodesAreErrno()) {
      EXPECT_EQ(err.code, static_cast<uint32_t>(c.code)) << c.path;
    }
  }
}

// A missing path and a path naming a file both give FileNotFound; only the code, ENOENT or
// ENOTDIR, tells them apart.
TEST_P(PlatformContract, OpenFolderRefusesAMissingFolderAndAFile) {
  backend().MakeFile(PathOf("file"), {'x'});
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {{PathOf("missing"), ENOENT}, {PathOf("file"), ENOTDIR}};
  for (const Case& c : cases) {
    SystemError err;
    EXPECT_EQ(platform().OpenFolder(c.path, &err), nullptr) << c.path;
    EXPECT_EQ(err.condition, ErrorCondition::kFileNotFound) << c.path;
    if (backend().CodesAreErrno()) {
      EXPECT_EQ(err.code, static_cast<uint32_t>(c.code)) << c.path;
    }
  }
  // Neither is a folder that a front end may use; the backend's is.
  for (const Case& c : cases) EXPECT_FALSE(IsUsableFolder(platform(), c.path, false)) << c.path;
  EXPECT_TRUE(IsUsableFolder(platform(), backend().Folder(), true));
}

// A user renames the folder of a running test and puts another folder (or a
// link to one) in its place: the run's files stay in the folder it opened.
TEST_P(PlatformContract, OpenFolderKeepsToTheFolderWhenItsPathIsSwapped) {
  const std::string target = PathOf("target");
  const std::string moved = PathOf("moved");
  backend().MakeFolder(target);
  backend().MakeFile(target + "/1.zdl", {'1'});
  SystemError err;
  // The folder is opened before the swap; every later call goes through this object, not through
  // the path.
  const std::unique_ptr<Folder> folder = platform().OpenFolder(target, &err);
  ASSERT_NE(folder, nullptr);
  uint64_t idBefore = 0;
  ASSERT_TRUE(folder->VolumeId(&idBefore, &err));

  // Some backends cannot move a folder that is held open. The move must succeed exactly where the
  // backend says a held folder can move.
  const bool movedAway = backend().MoveFolder(target, moved);
  EXPECT_EQ(movedAway, backend().HeldFolderCanMove());
  // This is where the folder's files really lie after the move attempt.
  const std::string original = movedAway ? moved : target;
  // An empty folder now stands at the old path; a backend that resolved names through the path
  // would write here.
  if (movedAway) backend().MakeFolder(target);  // the user's other folder

  auto created = folder->CreateNew("2.zdl", &err);
  ASSERT_NE(created, nullptr);
  ASSERT_TRUE(created->Close(&err));
  EXPECT_TRUE(backend().Content(original + "/2.zdl").has_value());
  if (movedAway) {
    EXPECT_FALSE(backend().Content(target + "/2.zdl").has_value());
  }

  // Open, drop, listing, volume id, space and remove all still act on the opened folder. Its
  // volume id must match the one read before the move.
  auto opened = folder->OpenExisting("1.zdl", &err);
  ASSERT_NE(opened, nullptr);
  opened.reset();
  EXPECT_TRUE(folder->DropCachedData("2.zdl"));
  EXPECT_TRUE(folder->AnyNameWithExtension("zdl"));
  uint64_t idAfter = 0, freeBytes = 0;
  ASSERT_TRUE(folder->VolumeId(&idAfter, &err));
  EXPECT_EQ(idAfter, idBefore);
  EXPECT_TRUE(folder->VolumeSpace(&freeBytes, nullptr, &err));
  EXPECT_TRUE(folder->RemoveFile("2.zdl", &err));
  EXPECT_FALSE(backend().Content(original + "/2.zdl").has_value());
  // A second remove of the same name fails as FileNotFound, which the engine can tell from other
  // failures.
  EXPECT_FALSE(folder->RemoveFile("2.zdl", &err));
  EXPECT_EQ(err.condition, ErrorCondition::kFileNotFound);

  // A name is one component: nothing leaves the folder by it.
  for (const std::string name : {"", "..", "../1.zdl", "sub/1.zdl"}) {
    // An empty name, "..", and names with a separator are all refused. "../1.zdl" would otherwise
    // land at the file checked just below.
    EXPECT_EQ(folder->CreateNew(name, &err), nullptr) << name;
    EXPECT_EQ(folder->OpenExisting(name, &err), nullptr) << name;
  }
  EXPECT_FALSE(backend().Content(PathOf("1.zdl")).has_value());
}

// An open writer makes a second open fail with SharingViolation. Afterwards an open reader does
// the same to a second reader, so the hold does not depend on the mode.
TEST_P(PlatformContract, HeldFileIsRefusedUntilClosed) {
  SystemError err;
  auto writer = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(OpenExistingAt(platform(), PathOf("1.zdl"), &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  if (backend().CodesAreErrno()) {
    EXPECT_EQ(err.code, static_cast<uint32_t>(EBUSY));
    // The text of an EBUSY failure is strerror's text for it.
    EXPECT_EQ(platform().ErrorText(err), std::strerror(EBUSY));
  }
  ASSERT_TRUE(writer->Close(&err));

  auto reader = OpenExistingAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(reader, nullptr);
  // err is cleared so the condition checked next comes from this open, not from an earlier call.
  err = {};
  EXPECT_EQ(OpenExistingAt(platform(), PathOf("1.zdl"), &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  reader.reset();  // destroying an open file releases it as well
  EXPECT_NE(OpenExistingAt(platform(), PathOf("1.zdl"), &err), nullptr);
}

// Two runs into one folder, each with a Folder of its own as two processes
// have; the second comes through the fault wrapper, which passes holds on.
TEST_P(PlatformContract, HoldForRunKeepsASecondRunOutUntilItEnds) {
  FaultInjectingPlatform faults(platform());
  SystemError err;
  auto first = platform().OpenFolder(backend().Folder(), &err);
  auto second = faults.OpenFolder(backend().Folder(), &err);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // No hold has been taken yet, so the second folder sees none.
  EXPECT_FALSE(second->HeldForRun());

  std::unique_ptr<FolderHold> hold;
  // A hold taken through one Folder is seen by both, the wrapped one included.
  ASSERT_TRUE(first->HoldForRun(&hold, &err));
  ASSERT_NE(hold, nullptr);
  EXPECT_TRUE(second->HeldForRun());
  EXPECT_TRUE(first->HeldForRun());
  std::unique_ptr<FolderHold> refused;
  err = {};
  // A refused hold leaves the out pointer null and reports SharingViolation, with EBUSY on errno
  // backends.
  EXPECT_FALSE(second->HoldForRun(&refused, &err));
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  if (backend().CodesAreErrno()) {
    EXPECT_EQ(err.code, static_cast<uint32_t>(EBUSY));
  }
  // The hold is no test file, and a look does not take it.
  EXPECT_FALSE(second->AnyNameWithExtension("zdl"));
  EXPECT_TRUE(second->HeldForRun());

  // The hold outlives its folder; its end sets the folder free and leaves
  // nothing in it.
  first.reset();
  // The folder that took the hold is gone, but the hold keeps the folder held.
  EXPECT_TRUE(second->HeldForRun());
  hold.reset();
  EXPECT_FALSE(second->HeldForRun());
  // Releasing the hold removes its file, kFolderHoldName, from the folder.
  EXPECT_FALSE(backend().Content(PathOf(kFolderHoldName)).has_value());
  ASSERT_TRUE(second->HoldForRun(&hold, &err));
  // A freshly opened Folder sees the new hold as well.
  EXPECT_TRUE(platform().OpenFolder(backend().Folder(), &err)->HeldForRun());
}

// A killed run leaves its hold's file behind: it holds nothing. Taken over,
// it stays afterwards, as every file this run did not create.
TEST_P(PlatformContract, HoldForRunTakesOverAFileThatAKilledRunLeft) {
  // This is a leftover hold file from a run that was killed, with nothing holding it.
  backend().MakeFile(PathOf(kFolderHoldName), {});
  SystemError err;
  auto folder = platform().OpenFolder(backend().Folder(), &err);
  ASSERT_NE(folder, nullptr);
  // The file alone does not count as held.
  EXPECT_FALSE(folder->HeldForRun());
  std::unique_ptr<FolderHold> hold;
  ASSERT_TRUE(folder->HoldForRun(&hold, &err));
  EXPECT_TRUE(platform().OpenFolder(backend().Folder(), &err)->HeldForRun());
  hold.reset();
  EXPECT_FALSE(folder->HeldForRun());
  // The file was not created by this hold, so releasing the hold leaves it in place.
  EXPECT_TRUE(backend().Content(PathOf(kFolderHoldName)).has_value());
}

// Two units are written and the size is checked before and after a reopen. Then two threads read
// units 1 and 0 twenty times each, so all 2 × 20 = 40 reads must match.
TEST_P(PlatformContract, UnitsWrittenReadBackInPlace) {
  auto buffer = AllocatePages(kUnit);
  SystemError err;
  auto file = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  for (uint64_t unit = 0; unit < 2; ++unit) {
    const auto data = Unit(kUnit, unit);
    std::memcpy(buffer.get(), data.data(), kUnit);
    ASSERT_TRUE(file->Write(buffer.get(), kUnit, &err)) << unit;
  }
  uint64_t size = 0;
  ASSERT_TRUE(file->Size(&size, &err));
  EXPECT_EQ(size, 2 * kUnit);
  ASSERT_TRUE(file->Flush(&err));
  ASSERT_TRUE(file->Close(&err));

  file = OpenExistingAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Size(&size, &err));
  EXPECT_EQ(size, 2 * kUnit);
  // Reads name their offset and do not depend on one another, so they may
  // come in any order and from several threads at once.
  std::vector<std::thread> readers;
  std::atomic<int> matching{0};
  for (uint64_t unit : {1, 0}) {
    readers.emplace_back([&, unit] {
      auto own = AllocatePages(kUnit);
      for (int round = 0; round < 20; ++round) {
        size_t got = 0;
        SystemError readErr;
        // The buffer is cleared before each read so data from the last round cannot pass for this
        // one.
        std::memset(own.get(), 0, kUnit);
        if (file->Read(own.get(), kUnit, unit * kUnit, &got, &readErr) && got == kUnit &&
            std::memcmp(own.get(), Unit(kUnit, unit).data(), kUnit) == 0) {
          ++matching;
        }
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(matching, 40);
  EXPECT_TRUE(file->Close(&err));
}

// The canary is written over in place: the first unit changes, the second
// and the length stay, and the file is held like any other open file.
TEST_P(PlatformContract, OpenForUpdateWritesOverTheStartInPlace) {
  backend().MakeFile(PathOf("c.tmp"), {});
  SystemError err;
  // Opening for update fails as FileNotFound for a missing name and as AccessDenied for a folder.
  EXPECT_EQ(OpenForUpdateAt(platform(), PathOf("missing.tmp"), &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kFileNotFound);
  backend().MakeFolder(PathOf("d.tmp"));
  EXPECT_EQ(OpenForUpdateAt(platform(), PathOf("d.tmp"), &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kAccessDenied);

  auto buffer = AllocatePages(kUnit);
  auto file = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  for (uint64_t unit : {0, 1}) {
    std::memcpy(buffer.get(), Unit(kUnit, unit).data(), kUnit);
    ASSERT_TRUE(file->Write(buffer.get(), kUnit, &err));
  }
  ASSERT_TRUE(file->Close(&err));

  file = OpenForUpdateAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  // A file open for update is held like any open file.
  EXPECT_EQ(OpenExistingAt(platform(), PathOf("1.zdl"), &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  size_t got = 0;
  ASSERT_TRUE(file->Read(buffer.get(), kUnit, kUnit, &got, &err));
  EXPECT_EQ(std::memcmp(buffer.get(), Unit(kUnit, 1).data(), kUnit), 0);
  std::memcpy(buffer.get(), Unit(kUnit, 7).data(), kUnit);
  // The read at offset kUnit does not move where Write goes. The expected content shows that this
  // write lands at offset 0: unit 7, then the old unit 1.
  ASSERT_TRUE(file->Write(buffer.get(), kUnit, &err));
  ASSERT_TRUE(file->Close(&err));

  std::vector<unsigned char> expected = Unit(kUnit, 7);
  const std::vector<unsigned char> second = Unit(kUnit, 1);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), expected);
}

TEST_P(PlatformContract, ReadAcrossTheEndReturnsTheRestThenNothing) {
  // The file is one unit plus one 512-byte sector long.
  std::vector<unsigned char> content = Unit(kUnit + 512, 0);
  backend().MakeFile(PathOf("1.zdl"), content);
  auto buffer = AllocatePages(kUnit);
  SystemError err;
  auto file = OpenExistingAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  struct Case {
    uint64_t offset;
    size_t expected;
  };
  // A read at 0 returns a full unit, and a read at 1 MiB returns the 512 bytes left. Reads at or
  // past the end succeed with 0 bytes.
  const Case cases[] = {{0, kUnit}, {kUnit, 512}, {2 * kUnit, 0}, {5 * kUnit, 0}};
  for (const Case& c : cases) {
    // got starts at 99, so a read that leaves it untouched fails the count check.
    size_t got = 99;
    ASSERT_TRUE(file->Read(buffer.get(), kUnit, c.offset, &got, &err)) << c.offset;
    ASSERT_EQ(got, c.expected) << c.offset;
  }
  size_t got = 0;
  ASSERT_TRUE(file->Read(buffer.get(), kUnit, kUnit, &got, &err));
  EXPECT_EQ(std::memcmp(buffer.get(), content.data() + kUnit, 512), 0);
}

// The rules are those of "*.zdl": case does not matter, folders count, and ".zdl" matches with an
// empty stem. A name without a dot before "zdl", or with more after it, does not match.
TEST_P(PlatformContract, AnyNameWithExtensionMatchesLikeAStarPattern) {
  struct Case {
    const char* name;
    bool folder;
    bool matches;
  };
  const Case cases[] = {
      {"1.zdl", false, true},    {"17.ZDL", false, true}, {"x.zdl", true, true},
      {".zdl", false, true},     {"zdl", false, false},   {"1zdl", false, false},
      {"1.zdlx", false, false},  {"1.zdl.txt", false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each name gets a folder of its own, so one match cannot hide another name's miss.
    const std::string dir = PathOf("case" + std::to_string(i));
    backend().MakeFolder(dir);
    const std::string entry = dir + "/" + cases[i].name;
    if (cases[i].folder) {
      backend().MakeFolder(entry);
    } else {
      backend().MakeFile(entry, {});
    }
    EXPECT_EQ(AnyNameWithExtensionIn(platform(), dir, "zdl"), cases[i].matches) << cases[i].name;
  }
  backend().MakeFolder(PathOf("empty"));
  EXPECT_FALSE(AnyNameWithExtensionIn(platform(), PathOf("empty"), "zdl"));
  // A missing folder answers false, as an empty one does.
  EXPECT_FALSE(AnyNameWithExtensionIn(platform(), PathOf("missing"), "zdl"));

  // The same names, listed together in one folder.
  backend().MakeFolder(PathOf("all"));
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const std::string entry = PathOf("all") + "/" + c.name;
    if (c.folder) {
      backend().MakeFolder(entry);
    } else {
      backend().MakeFile(entry, {});
    }
    if (c.matches) expected.push_back(c.name);
  }
  SystemError err;
  auto all = platform().OpenFolder(PathOf("all"), &err);
  ASSERT_NE(all, nullptr);
  // The listing order is not fixed, so both lists are sorted before they are compared.
  std::vector<std::string> listed = all->NamesWithExtension("zdl");
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST_P(PlatformContract, VolumeQueriesAnswerForFoldersAndFailForMissingOnes) {
  backend().MakeFolder(PathOf("sub"));
  uint64_t freeBytes = 0, totalBytes = 0;
  SystemError err;
  ASSERT_TRUE(VolumeSpaceOf(platform(), backend().Folder(), &freeBytes, &totalBytes, &err));
  EXPECT_GT(totalBytes, 0u);
  EXPECT_LE(freeBytes, totalBytes);
  uint64_t totalOnly = 0;
  // Either out pointer may be null; the total is the same with or without the free bytes asked
  // for.
  ASSERT_TRUE(VolumeSpaceOf(platform(), backend().Folder(), nullptr, &totalOnly, &err));
  EXPECT_EQ(totalOnly, totalBytes);
  ASSERT_TRUE(VolumeSpaceOf(platform(), backend().Folder(), &freeBytes, nullptr, &err));

  // The two ids start different, so an id left unwritten fails the equality.
  uint64_t id = 0, subId = 1;
  ASSERT_TRUE(VolumeIdOf(platform(), backend().Folder(), &id, &err));
  ASSERT_TRUE(VolumeIdOf(platform(), PathOf("sub"), &subId, &err));
  EXPECT_EQ(id, subId);

  // A missing folder fails both queries as FileNotFound.
  EXPECT_FALSE(VolumeSpaceOf(platform(), PathOf("missing"), &freeBytes, &totalBytes, &err));
  EXPECT_EQ(err.condition, ErrorCondition::kFileNotFound);
  err = {};
  EXPECT_FALSE(VolumeIdOf(platform(), PathOf("missing"), &id, &err));
  EXPECT_EQ(err.condition, ErrorCondition::kFileNotFound);
}

TEST_P(PlatformContract, ErrorTextsOfRealFailuresAreOneLineWithoutBreak) {
  backend().MakeFile(PathOf("1.zdl"), {});
  // Three real failures are collected: opening a missing file, creating an existing one, and a
  // second open while holder keeps the file open.
  SystemError missing, exists, held;
  OpenExistingAt(platform(), PathOf("2.zdl"), &missing);
  CreateNewAt(platform(), PathOf("1.zdl"), &exists);
  auto holder = OpenExistingAt(platform(), PathOf("1.zdl"), &held);
  ASSERT_NE(holder, nullptr);
  OpenExistingAt(platform(), PathOf("1.zdl"), &held);
  for (const SystemError& err : {missing, exists, held}) {
    const std::string text = platform().ErrorText(err);
    EXPECT_FALSE(text.empty()) << err.code;
    // Each text must fit in one line of a failure text, which adds its own line breaks.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  }
  // Different failures must give different texts.
  EXPECT_NE(platform().ErrorText(missing), platform().ErrorText(exists));
}

// Removing one file leaves its neighbour's content as it was. A second removal of the same name
// fails as FileNotFound.
TEST_P(PlatformContract, RemoveFileDeletesOnlyWhatIsThere) {
  const std::vector<unsigned char> kept = {'k', 'e', 'p', 't'};
  backend().MakeFile(PathOf("canary.tmp"), kept);
  backend().MakeFile(PathOf("other.tmp"), kept);
  SystemError err;
  EXPECT_TRUE(RemoveFileAt(platform(), PathOf("canary.tmp"), &err));
  EXPECT_FALSE(backend().Content(PathOf("canary.tmp")).has_value());
  EXPECT_EQ(backend().Content(PathOf("other.tmp")), kept);
  EXPECT_FALSE(RemoveFileAt(platform(), PathOf("canary.tmp"), &err));
  EXPECT_EQ(err.condition, ErrorCondition::kFileNotFound);
}

// This machine's temporary folder lies on a stack the backends know (a
// kernel file system or memory), so the drop is guaranteed there; a file
// that is not there cannot have its cache dropped.
TEST_P(PlatformContract, DropCachedDataAnswersForWrittenFilesAndRefusesMissingOnes) {
  SystemError err;
  auto file = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  const std::vector<unsigned char> unit = Unit(kUnit, 3);
  auto buffer = AllocatePages(kUnit);
  std::memcpy(buffer.get(), unit.data(), kUnit);
  ASSERT_TRUE(file->Write(buffer.get(), kUnit, &err));
  ASSERT_TRUE(file->Close(&err));
  // Dropping the cache of a written, closed file succeeds, and its content stays the same.
  EXPECT_TRUE(DropCachedDataAt(platform(), PathOf("1.zdl")));
  EXPECT_FALSE(DropCachedDataAt(platform(), PathOf("2.zdl")));
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), unit);
}

// The same faults, put over each backend by the forwarding wrapper: a
// failed call reports the chosen error and reaches nothing below it.
TEST_P(PlatformContract, InjectedCreateAndOpenFailuresLeaveTheMediumAsItWas) {
  FaultInjectingPlatform faults(platform());
  SystemError err;
  // The folder is opened before the switches are set, so only the later OpenFolder below is
  // refused.
  auto folder = faults.OpenFolder(backend().Folder(), &err);
  ASSERT_NE(folder, nullptr);
  backend().MakeFile(PathOf("1.zdl"), {'1'});

  faults.FailOpenFolder({ErrorCondition::kAccessDenied, 13});
  faults.FailCreate({ErrorCondition::kDiskFull, 28});
  faults.FailOpen({ErrorCondition::kIoError, 5});
  EXPECT_EQ(faults.OpenFolder(backend().Folder(), &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kAccessDenied);
  EXPECT_EQ(err.code, 13u);
  EXPECT_EQ(folder->CreateNew("2.zdl", &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kDiskFull);
  EXPECT_EQ(err.code, 28u);
  // The refused create leaves no file behind.
  EXPECT_FALSE(backend().Content(PathOf("2.zdl")).has_value());
  EXPECT_EQ(folder->OpenExisting("1.zdl", &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kIoError);
  EXPECT_EQ(err.code, 5u);

  // Reset turns every switch off; the same calls then reach the backend.
  faults.Reset();
  EXPECT_NE(faults.OpenFolder(backend().Folder(), &err), nullptr);
  auto created = folder->CreateNew("2.zdl", &err);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->Close(&err));
  // Not held by the refused open: the file opens once the switch is off.
  EXPECT_NE(folder->OpenExisting("1.zdl", &err), nullptr);
}

TEST_P(PlatformContract, InjectedWriteAndReadFailuresHitTheirBytesOnly) {
  FaultInjectingPlatform faults(platform());
  SystemError err;
  auto folder = faults.OpenFolder(backend().Folder(), &err);
  ASSERT_NE(folder, nullptr);
  auto buffer = AllocatePages(kUnit);

  // A medium full after two units: the third write transfers nothing.
  faults.FailWriteAfter(2 * kUnit, {ErrorCondition::kDiskFull, 28});
  auto file = folder->CreateNew("1.zdl", &err);
  ASSERT_NE(file, nullptr);
  for (uint64_t unit = 0; unit < 3; ++unit) {
    std::memcpy(buffer.get(), Unit(kUnit, unit).data(), kUnit);
    EXPECT_EQ(file->Write(buffer.get(), kUnit, &err), unit < 2) << unit;
  }
  EXPECT_EQ(err.condition, ErrorCondition::kDiskFull);
  ASSERT_TRUE(file->Close(&err));
  std::vector<unsigned char> expected = Unit(kUnit, 0);
  const std::vector<unsigned char> unit1 = Unit(kUnit, 1);
  expected.insert(expected.end(), unit1.begin(), unit1.end());
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), expected);

  // A bad spot in the second unit fails the read that covers it, directly
  // and through the file's queue.
  faults.FailReadAt(kUnit + 4096, {ErrorCondition::kIoError, 5});
  file = folder->OpenExisting("1.zdl", &err);
  ASSERT_NE(file, nullptr);
  for (uint64_t unit = 0; unit < 2; ++unit) {
    size_t got = 0;
    err = {};
    // err is cleared each round, so unit 0's kNone is its own. The read of unit 1 covers kUnit +
    // 4096 and fails.
    EXPECT_EQ(file->Read(buffer.get(), kUnit, unit * kUnit, &got, &err), unit == 0) << unit;
    EXPECT_EQ(err.condition, unit == 0 ? ErrorCondition::kNone : ErrorCondition::kIoError);
  }
  // Two reads go to a queue of depth 2, tagged 0 and 1. They may finish in either order, so each
  // result is checked by its tag.
  std::unique_ptr<TransferQueue> queue = file->Queue(2);
  auto second = AllocatePages(kUnit);
  queue->Submit(TransferQueue::Kind::kRead, buffer.get(), kUnit, 0, 0);
  queue->Submit(TransferQueue::Kind::kRead, second.get(), kUnit, kUnit, 1);
  for (int i = 0; i < 2; ++i) {
    const TransferQueue::Done done = queue->WaitOne();
    EXPECT_EQ(done.ok, done.tag == 0) << done.tag;
    if (done.tag == 1) {
      EXPECT_EQ(done.err.condition, ErrorCondition::kIoError);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, PlatformContract, ::testing::ValuesIn(AllBackends()),
                         [](const auto& backend) { return backend.param.name; });

}  // namespace
}  // namespace zandrel::testing

namespace zandrel::testing {
namespace {

// A name another run holds: the real medium lets the other run win the new
// file's lock; the simulated one must answer the same way.
TEST(SimVolume, CreateNewOfAHeldNameFailsAsSharingViolationAndLeavesTheEmptyFile) {
  SimVolume volume(64 * kUnit);
  volume.AddFolder("/stick");
  // The name is marked as held open by another run before CreateNew is tried.
  volume.HoldOpen("/stick/1.zdl", true);
  SystemError err;
  EXPECT_EQ(CreateNewAt(volume, "/stick/1.zdl", &err), nullptr);
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  EXPECT_EQ(err.code, static_cast<uint32_t>(EBUSY));
  // The refused create still leaves an empty file under the name.
  EXPECT_EQ(volume.FileContent("/stick/1.zdl"), std::vector<unsigned char>{});
  volume.HoldOpen("/stick/1.zdl", false);
  // Once the hold ends, the empty file opens.
  EXPECT_NE(OpenExistingAt(volume, "/stick/1.zdl", &err), nullptr);
}

}  // namespace
}  // namespace zandrel::testing
