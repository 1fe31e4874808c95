// The run keeps to the folder it opened at its start: a user who renames
// the target mid-run and puts another folder (or a link to one) in its place
// must not get test files in that other folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/fault_injecting_platform.h"
#include "platform/forwarding_folder.h"
#include "platform/posix_platform.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

// Swapped right after the canary, the first file of the run: the test file,
// the canary's read-back and removal, and the verify all stay with the
// folder the run opened.
TEST(TargetFolder, SwappedFolderOnTheSimulatedMediumKeepsTheRunInTheOriginal) {
  SimStick stick(GBYTE);
  stick.volume.SwapFolderAfterCreate(std::string(kStick) + "/zandrel-canary-", kStick, "/moved");
  ASSERT_EQ(stick.Run(8, true, true), 0) << stick.job.ErrorText().value_or("");
  EXPECT_EQ(stick.volume.FilePaths(), std::vector<std::string>{"/moved/1.zdl"});
  EXPECT_EQ(stick.job.Snapshot().m_sectorsOk, 8u * 2048);
  EXPECT_EQ(stick.job.GetTestDataMB(), 0u) << "the path leads to the new, empty folder";
}

// A target folder that cannot be opened when the run starts (after the start
// checks saw it) ends the run with its cause: only a folder that is gone may
// suggest a removed medium. Nothing is written anywhere.
TEST(TargetFolder, FolderThatCannotBeOpenedEndsTheRunWithItsCause) {
  const struct {
    const char* what;
    int32_t language;
    SystemError error;
    std::string text;
  } cases[] = {
      {"permission denied", 0, {ErrorCondition::kAccessDenied, EACCES},
       "Fehler beim Öffnen des Zielordners '/stick'.\r\n(Permission denied Code 13)\r\n"},
      {"permission denied, English", 2, {ErrorCondition::kAccessDenied, EACCES},
       "Error opening the target folder '/stick'.\r\n(Permission denied Code 13)\r\n"},
      {"input/output error, second language", 1, {ErrorCondition::kIoError, EIO},
       "Ошибка открытия целевой папки '/stick'.\r\n(Input/output error Code 5)\r\n"},
      {"the folder is gone", 0, {ErrorCondition::kFileNotFound, ENOENT},
       "Das Ziel '/stick' liegt nicht mehr auf dem Datenträger, auf dem der Test begann "
       "(wurde der Datenträger entfernt?).\r\n(No such file or directory Code 2)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageScope language(c.language);
    SimVolume volume(64 * MBYTE);
    volume.AddFolder(kStick);
    FaultInjectingPlatform faults(volume);
    CTestJob job(faults);
    job.SetTargetDir(kStick);
    const TargetFacts seen = job.QueryTargetFacts();
    faults.FailOpenFolder(c.error);
    job.PrepareRun({.amountMB = 4, .write = true, .verify = true}, seen);
    DoneCounter done;
    EXPECT_EQ(WorkerThreadProc(&job, &done), 1);
    EXPECT_EQ(done.Count(), 1);
    EXPECT_EQ(job.ErrorText(), c.text);
    ASSERT_TRUE(job.ErrorDetail().has_value());
    EXPECT_EQ(job.ErrorDetail()->path, kStick);
    EXPECT_EQ(job.ErrorDetail()->error.code, c.error.code);
    EXPECT_EQ(job.ErrorDetail()->error.condition, c.error.condition);
    EXPECT_EQ(volume.CallCount(SimVolume::Op::kCreate), 0u);
  }
}

// A failed file call keeps its path and the system's text apart from the
// failure text, for the front ends that show them on their own.
TEST(TargetFolder, FailedFileCallLeavesItsDetail) {
  SimStick stick(64 * MBYTE);
  stick.job.PrepareRun({.amountMB = 4, .write = true, .verify = true});
  stick.volume.FailAt(SimVolume::Op::kCreate, stick.FileName(1), 0, {ErrorCondition::kDiskFull, ENOSPC});
  EXPECT_EQ(WorkerThreadProc(&stick.job, &stick.done), 1);
  ASSERT_TRUE(stick.job.ErrorDetail().has_value());
  EXPECT_EQ(stick.job.ErrorDetail()->path, stick.FileName(1));
  EXPECT_EQ(stick.job.ErrorDetail()->error.code, static_cast<uint32_t>(ENOSPC));
  EXPECT_EQ(stick.job.ErrorDetail()->systemText, "No space left on device");

  // The next run starts without it.
  stick.job.PrepareRun({.amountMB = 4, .write = false, .verify = true});
  EXPECT_FALSE(stick.job.ErrorDetail().has_value());
}

// Forwards to the real backend, and swaps the folder's path for a link to
// another folder right before the second test file is created.
class SwappingFolder final : public ForwardingFolder {
 public:
  SwappingFolder(std::unique_ptr<Folder> inner, std::function<void()> swap)
      : ForwardingFolder(std::move(inner)), m_swap(std::move(swap)) {}
  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    if (name == "2.zdl") m_swap();
    return Inner().CreateNew(name, err);
  }

 private:
  std::function<void()> m_swap;
};

class SwappingPlatform final : public Platform {
 public:
  explicit SwappingPlatform(std::function<void()> swap) : m_swap(std::move(swap)) {}
  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override {
    auto inner = m_real.OpenFolder(path, err);
    return inner ? std::make_unique<SwappingFolder>(std::move(inner), m_swap) : nullptr;
  }
  std::string ErrorText(const SystemError& err) override { return m_real.ErrorText(err); }
  char Separator() const override { return '/'; }

 private:
  PosixPlatform m_real;
  std::function<void()> m_swap;
};

TEST(TargetFolder, RenamedAndLinkedAwayMidRunTheNextFileLandsInTheOriginal) {
  TempDir base(fs::current_path().string());
  const std::string target = base.path() + "/target";
  const std::string moved = base.path() + "/moved";
  const std::string other = base.path() + "/other";
  fs::create_directory(target);
  fs::create_directory(other);
  bool swapped = false;
  SwappingPlatform platform([&] {
    fs::rename(target, moved);
    fs::create_directory_symlink(other, target);
    swapped = true;
  });
  CTestJob job(platform);
  job.SetTargetDir(target.c_str());
  DoneCounter done;
  job.PrepareRun({.amountMB = 1025, .write = true});
  ASSERT_EQ(WorkerThreadProc(&job, &done), 0) << job.ErrorText().value_or("");
  ASSERT_TRUE(swapped);
  EXPECT_EQ(fs::file_size(moved + "/1.zdl"), GBYTE);
  EXPECT_EQ(fs::file_size(moved + "/2.zdl"), MBYTE);
  EXPECT_TRUE(fs::is_empty(other)) << "a test file went into the user's other folder";
  // Only the test files stay: the canary went from the folder it was made in.
  EXPECT_EQ(std::distance(fs::directory_iterator(moved), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace zandrel::testing
