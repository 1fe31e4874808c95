// One test run as every front end drives it: the command line, the Qt
// progress dialog and any other desktop program. No toolkit here.
//
// The controller prepares the job from an accepted start decision (with what
// the start checks saw of the target), owns the worker thread, passes a stop
// request on, hands out snapshots and live figures, tells the front end once
// that the run has ended, and builds the final text. Its destructor asks a
// running worker to stop and waits for it, so a program that ends while a
// test runs waits for the unit in hand and leaves whole files.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/job_done_target.h"
#include "engine/test_job.h"
#include "report/report.h"
#include "run/run_notes.h"
#include "run/start_checks.h"

namespace zandrel {

// How a run ended, as read once its end was posted.
struct RunOutcome {
  TestProgress snapshot;
  std::optional<std::string> errorText;
  // The failed system call behind errorText, when there was one.
  std::optional<FailureDetail> errorDetail;
  std::optional<std::string> notice;
  uint64_t requestedMB = 0;
  bool stopped = false;  // the stop was requested: no report
  bool withoutDirectIo = false;
  // The verify may have read the system's cache instead of the medium.
  bool cacheNotRuledOut = false;
  // The caches could not be dropped, so the medium was mounted anew before
  // the reads, which then came from it (CTestJob::Remounted).
  bool remounted = false;
  // --stop-at-first-sign met a damaged sample: the run counts as defective.
  bool endedAtFirstSign = false;
  SpeedSeries speed;  // the speed along the medium of both phases
};

class RunController final {
 public:
  // Starts a thread that runs `body`; throws std::system_error when the
  // system cannot start one (as std::thread does). Tests replace it.
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;
  static std::thread StartThread(std::function<void()> body);

  // `frontEnd` receives the end of the run once (on the worker thread, or on
  // the caller's thread when the run could not start); it must outlive the
  // controller.
  RunController(CTestJob& job, JobDoneTarget& frontEnd, ThreadStarter starter = &StartThread);
  ~RunController();
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  // Prepares the job with the decision's run parameters and the target facts
  // its checks saw, and starts the worker. A thread that cannot start ends the run
  // at once as failed, with its text; the end is posted all the same. One
  // run per controller.
  void Start(const StartDecision& decision);

  void RequestStop();
  bool StopRequested() const;

  // True once the end of the run was posted to the front end.
  bool Ended() const;
  // Waits at most `timeout` for the end; true once it was posted to the
  // front end.
  bool WaitForEnd(std::chrono::milliseconds timeout);

  TestProgress Snapshot() const { return m_job.Snapshot(); }
  // The figures of one live update from `snapshot` (no failure text yet).
  ProgressView LiveView(const TestProgress& snapshot) const;
  // The job fell back from direct I/O in this run.
  bool WithoutDirectIo() const { return m_job.WithoutDirectIo(); }
  // The verify could not rule out that it read the system's cache.
  bool CacheNotRuledOut() const { return m_job.CacheNotRuledOut(); }
  std::optional<std::string> NoticeText() const { return m_job.NoticeText(); }

  // ---- After the end ----
  RunOutcome Outcome() const;
  // The last update of the figures, with the failure text.
  ProgressView FinalView() const;
  // The result box's text of a run that was not stopped (FinalTextOf);
  // `verifyAgain` names the front end's verify, quoted.
  std::string FinalText(const std::string& verifyAgain) const;

 private:
  // Receives the worker's end, tells the front end, then marks the run ended.
  class EndRelay final : public JobDoneTarget {
   public:
    explicit EndRelay(RunController& owner) : m_owner(owner) {}
    void PostJobDone() override { m_owner.OnJobDone(); }
    void PostPassDone(const TestProgress& pass) override { m_owner.m_frontEnd.PostPassDone(pass); }

   private:
    RunController& m_owner;
  };

  void OnJobDone();
  void Join();

  CTestJob& m_job;
  JobDoneTarget& m_frontEnd;
  ThreadStarter m_starter;
  EndRelay m_relay{*this};
  std::thread m_worker;  // joinable from Start until the destructor
  bool m_started = false;

  mutable std::mutex m_endMutex;
  std::condition_variable m_endPosted;
  bool m_ended = false;  // guarded by m_endMutex
};

// The final text of an ended run that was not stopped, by g_language, saying
// what VerdictOf says: the success text only for kOk; for kUnconfirmed the
// text that nothing was proven and what to do (verify again, `verifyAgain`,
// after plugging the medium in afresh); the defect report or the failure
// text followed by the same advice where the cache was not ruled out, since
// its counts are not the medium's; a run ended at the first sign whose verify
// found no wrong sector is told as the defect it is. Then the rates and the
// version line.
std::string FinalTextOf(const RunOutcome& outcome, const std::string& verifyAgain);

// The text of a run whose worker could not start, by g_language.
std::string ThreadStartFailedText(const std::string& reason);

}  // namespace zandrel
