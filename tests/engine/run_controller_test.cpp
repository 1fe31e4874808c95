// The run controller that both front ends use: it keeps the run on the
// volume that the start checks saw, ends a run whose thread cannot start as
// failed, and never lets its owner go while the worker runs.
#include "run/run_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "engine_fixture.h"
#include "run/start_checks.h"
#include "tests/platform/path_calls.h"

namespace zandrel::testing {
namespace {

using Op = SimVolume::Op;

// A folder path whose volume can change under it, as a mount point's does:
// every call goes to the volume mounted there now.
class MountPoint final : public Platform {
 public:
  explicit MountPoint(Platform* mounted) : m_mounted(mounted) {}
  void Mount(Platform* volume) { m_mounted = volume; }

  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override {
    return m_mounted.load()->OpenFolder(path, err);
  }
  std::string ErrorText(const SystemError& err) override { return m_mounted.load()->ErrorText(err); }
  char Separator() const override { return '/'; }

 private:
  std::atomic<Platform*> m_mounted;
};

TEST(RunController, MediumUnmountedAfterTheStartChecksEndsTheRunWithoutWritingElsewhere) {
  LanguageScope german(0);
  SimVolume stick(64 * MBYTE);
  SimVolume systemDisk(GBYTE);
  stick.AddFolder(kStick);
  systemDisk.AddFolder(kStick);  // the empty mount point
  MountPoint mountPoint(&stick);
  CTestJob job(mountPoint);
  job.SetTargetDir(kStick);

  for (const bool allFreeSpace : {true, false}) {
    SCOPED_TRACE(allFreeSpace ? "all free space" : "typed amount");
    mountPoint.Mount(&stick);
    StartRequest request;
    request.allFreeSpace = allFreeSpace;
    request.typedMB = 8;
    const StartDecision decision = CheckStart(job, request);
    ASSERT_FALSE(decision.Refused());
    // The capacity warning is open; the user pulls the stick meanwhile.
    mountPoint.Mount(&systemDisk);

    DoneCounter done;
    RunController run(job, done);
    run.Start(decision);
    ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60)));
    const RunOutcome outcome = run.Outcome();
    ASSERT_TRUE(outcome.errorText.has_value());
    EXPECT_EQ(outcome.errorText->rfind("Das Ziel '/stick' liegt nicht mehr auf dem Datenträger", 0), 0u)
        << *outcome.errorText;
    EXPECT_FALSE(systemDisk.Exists(std::string(kStick) + "/1.zdl"));
    EXPECT_EQ(systemDisk.CallCount(Op::kCreate), 0u);
    EXPECT_EQ(stick.CallCount(Op::kCreate), 0u);
  }
}

TEST(RunController, ThreadThatCannotStartIsAFailedRunWithItsText) {
  for (const int32_t language : {0, 1}) {
    LanguageScope scope(language);
    SimStick stick(64 * MBYTE);
    const StartDecision decision = CheckStart(stick.job, StartRequest{true, false, 4});
    ASSERT_FALSE(decision.Refused());
    RunController run(stick.job, stick.done, [](std::function<void()>) -> std::thread {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "no thread");
    });
    run.Start(decision);
    EXPECT_TRUE(run.Ended());
    EXPECT_EQ(stick.done.Count(), 1);
    const RunOutcome outcome = run.Outcome();
    EXPECT_FALSE(outcome.stopped);
    ASSERT_TRUE(outcome.errorText.has_value());
    EXPECT_EQ(*outcome.errorText, ThreadStartFailedText(std::system_error(
        std::make_error_code(std::errc::resource_unavailable_try_again), "no thread").what()));
    EXPECT_EQ(outcome.errorText->rfind(language == 0 ? "Der Test konnte nicht gestartet werden: "
                                                     : "Не удалось запустить тест: ", 0), 0u);
    EXPECT_EQ(run.FinalText("V").rfind(*outcome.errorText, 0), 0u);
    EXPECT_EQ(stick.volume.CallCount(Op::kCreate), 0u);
  }
}

TEST(RunController, PostsTheEndOnceAndBuildsTheFinalText) {
  SimStick stick(GBYTE);
  const StartDecision decision = CheckStart(stick.job, StartRequest{true, false, 4});
  RunController run(stick.job, stick.done);
  run.Start(decision);
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60)));
  ASSERT_TRUE(stick.done.WaitFor(1));
  const RunOutcome outcome = run.Outcome();
  EXPECT_EQ(outcome.snapshot.m_sectorsOk, 4u * 2048);
  EXPECT_FALSE(outcome.errorText.has_value());
  EXPECT_EQ(run.FinalText("V"), BuildFinalText(outcome.snapshot, std::nullopt, outcome.notice));
  EXPECT_EQ(stick.done.Count(), 1);
}

// A worker that is slow to tell the front end (preempted, say) must not let
// the wait return first: whoever wakes from it counts on the end message.
TEST(RunController, TheEndHasReachedTheFrontEndWhenTheWaitReturns) {
  class SlowFrontEnd final : public JobDoneTarget {
   public:
    void PostJobDone() override {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      told = true;
    }
    std::atomic<bool> told{false};
  };
  SimStick stick(64 * MBYTE);
  SlowFrontEnd frontEnd;
  RunController run(stick.job, frontEnd);
  run.Start(CheckStart(stick.job, StartRequest{true, false, 4}));
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60)));
  EXPECT_TRUE(frontEnd.told);
  EXPECT_TRUE(run.Ended());
}

// The owner of a running test goes away (the program quits): the controller
// asks the worker to stop and returns only once it has ended, so the job and
// its files are never used after their owner is gone.
TEST(RunController, DestructionStopsTheWorkerAndWaitsForIt) {
  SimStick stick(GBYTE);
  std::atomic<bool> writing{false};
  stick.volume.SetHook([&](Op op, uint64_t, const std::string&) {
    if (op == Op::kWrite) {
      writing = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const StartDecision decision = CheckStart(stick.job, StartRequest{true, false, 256});
  {
    RunController run(stick.job, stick.done);
    run.Start(decision);
    while (!writing) std::this_thread::yield();
  }
  EXPECT_EQ(stick.done.Count(), 1);
  EXPECT_TRUE(stick.job.StopRequested());
  EXPECT_LT(stick.job.Snapshot().m_writtenMB, 256u);
  // The test file was closed: nothing holds it any more.
  SystemError err;
  EXPECT_NE(OpenExistingAt(stick.volume, stick.FileName(1), &err), nullptr);
}

}  // namespace
}  // namespace zandrel::testing
