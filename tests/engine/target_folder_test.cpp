// The run keeps to the folder it opened at its start: a user who renames
// the target mid-run and puts another folder (or a link to one) in its place
// must not get test files in that other folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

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
