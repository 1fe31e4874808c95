#include "cli/test_run.h"

#include <chrono>

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/job_done_waiter.h"
#include "cli/stop_request.h"
#include "report/early_warning_text.h"
#include "report/report.h"

namespace zandrel::cli {

namespace {

// How often a stop signal is looked for, and how often the figures refresh.
constexpr std::chrono::milliseconds kSignalPoll{100};
constexpr std::chrono::milliseconds kRefreshPeriod{1000};

// Says the early warning once, as soon as the worker recorded it.
void NoteEarlyWarning(const TestProgress& snapshot, ProgressPrinter& progress, bool* noted) {
  if (*noted || !snapshot.m_earlyWarning.raised) return;
  *noted = true;
  progress.Note(BuildEarlyWarningText(snapshot.m_earlyWarning) + EarlyWarningAdvice());
}

ProgressView ViewOf(CTestJob& job, const TestProgress& snapshot,
                    const std::optional<std::string>& failureText) {
  return BuildProgressView(snapshot, failureText, job.RequestedMB(), job.NoticeText(), QueryTicks());
}

// Each note once per run. A cache that was not ruled out says more than
// buffered transfers, so it takes the place of that note.
void NoteReadPath(CTestJob& job, ProgressPrinter& progress, bool* directIoNoted, bool* cacheNoted) {
  if (job.m_cacheNotRuledOut && !*cacheNoted) {
    progress.Note(CacheNotRuledOutCliNote());
    *cacheNoted = true;
    *directIoNoted = true;
  }
  if (job.m_withoutDirectIo && !*directIoNoted) {
    progress.Note(WithoutDirectIoNote());
    *directIoNoted = true;
  }
}

}  // namespace

RunOutcome RunTest(CTestJob& job, ProgressPrinter& progress) {
  StopRequest stop;
  job.PrepareRun();
  if (const auto notice = job.NoticeText()) progress.Note(*notice);

  JobDoneWaiter waiter;
  {
    StopRequest::BlockedInScope onlyMainThreadGetsSignals;
    BeginWorkerThread(job, waiter);
  }

  bool abortSent = false;
  bool directIoNoted = false;
  bool warningNoted = false;
  bool cacheNoted = false;
  auto nextRefresh = std::chrono::steady_clock::now() + kRefreshPeriod;
  while (!waiter.WaitFor(kSignalPoll)) {
    if (stop.Requested() && !abortSent) {
      job.m_progress.m_abort = true;
      abortSent = true;
    }
    NoteReadPath(job, progress, &directIoNoted, &cacheNoted);
    NoteEarlyWarning(job.Snapshot(), progress, &warningNoted);
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextRefresh) {
      nextRefresh = now + kRefreshPeriod;
      const TestProgress snapshot = job.Snapshot();
      progress.Update(snapshot, ViewOf(job, snapshot, std::nullopt));
    }
  }

  RunOutcome outcome;
  outcome.snapshot = job.Snapshot();
  outcome.errorText = job.m_errorText;
  outcome.notice = job.NoticeText();
  outcome.requestedMB = job.RequestedMB();
  outcome.stopped = outcome.snapshot.m_abort;
  outcome.endedAtFirstSign = job.m_stopAtFirstSign && outcome.snapshot.m_earlyWarning.raised;
  outcome.speed = job.SpeedSnapshot();
  NoteEarlyWarning(outcome.snapshot, progress, &warningNoted);
  NoteReadPath(job, progress, &directIoNoted, &cacheNoted);
  progress.Finish(outcome.snapshot, ViewOf(job, outcome.snapshot, outcome.errorText));
  return outcome;
}

std::string FinalText(const RunOutcome& outcome) {
  return BuildFinalText(outcome.snapshot, outcome.errorText, outcome.notice);
}

bool FoundWrongSectors(const TestProgress& snapshot) {
  return snapshot.m_errorFound || snapshot.m_sectorsOverwritten != 0 ||
         snapshot.m_sectorsSlightlyChanged != 0 || snapshot.m_sectorsCorrupted != 0;
}

int ExitStatusOf(const RunOutcome& outcome) {
  if (outcome.stopped) return kExitStopped;
  if (FoundWrongSectors(outcome.snapshot) || outcome.endedAtFirstSign) return kExitDefective;
  if (outcome.errorText) return kExitFailed;
  return kExitOk;
}

const char* ResultWordOf(const RunOutcome& outcome) {
  switch (ExitStatusOf(outcome)) {
    case kExitStopped: return "stopped";
    case kExitDefective: return "defective";
    case kExitFailed: return "failed";
    default: return "ok";
  }
}

}  // namespace zandrel::cli
