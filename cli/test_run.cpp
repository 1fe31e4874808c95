#include "cli/test_run.h"

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/stop_request.h"
#include "report/early_warning_text.h"
#include "report/report.h"

namespace zandrel::cli {

namespace {

// How often a stop signal is looked for, and how often the figures refresh.
constexpr std::chrono::milliseconds kSignalPoll{100};
constexpr std::chrono::milliseconds kRefreshPeriod{1000};

// Collects the ends of the verify passes for the main thread, which prints
// them in order; the end of the run it learns from the controller.
class PassCollector final : public JobDoneTarget {
 public:
  void PostJobDone() override {}
  void PostPassDone(const TestProgress& pass) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passes.push_back(pass);
  }
  std::vector<TestProgress> Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_passes, {});
  }

 private:
  std::mutex m_mutex;
  std::vector<TestProgress> m_passes;  // guarded by m_mutex
};

// Says the early warning once, as soon as the worker recorded it.
void NoteEarlyWarning(const TestProgress& snapshot, ProgressPrinter& progress, bool* noted) {
  if (*noted || !snapshot.m_earlyWarning.raised) return;
  *noted = true;
  progress.Note(BuildEarlyWarningText(snapshot.m_earlyWarning) + EarlyWarningAdvice());
}

// Each note once per run. A cache that was not ruled out says more than
// buffered transfers, so it takes the place of that note.
void NoteReadPath(bool withoutDirectIo, bool cacheNotRuledOut, ProgressPrinter& progress,
                  bool* directIoNoted, bool* cacheNoted) {
  if (cacheNotRuledOut && !*cacheNoted) {
    progress.Note(CacheNotRuledOutCliNote());
    *cacheNoted = true;
    *directIoNoted = true;
  }
  if (withoutDirectIo && !*directIoNoted) {
    progress.Note(WithoutDirectIoNote());
    *directIoNoted = true;
  }
}

}  // namespace

TestRunResult RunTest(CTestJob& job, const StartDecision& decision, ProgressPrinter& progress,
                      RunController::ThreadStarter starter) {
  StopRequest stop;
  PassCollector passes;
  TestRunResult result;
  {
    RunController run(job, passes, std::move(starter));
    {
      StopRequest::BlockedInScope onlyMainThreadGetsSignals;
      run.Start(decision);
    }
    if (const auto notice = run.NoticeText()) progress.Note(*notice);

    bool directIoNoted = false;
    bool cacheNoted = false;
    bool warningNoted = false;
    auto nextRefresh = std::chrono::steady_clock::now() + kRefreshPeriod;
    while (!run.WaitForEnd(kSignalPoll)) {
      if (stop.Requested() && !run.StopRequested()) run.RequestStop();
      NoteReadPath(run.WithoutDirectIo(), run.CacheNotRuledOut(), progress, &directIoNoted,
                   &cacheNoted);
      // The snapshot before the passes: every pass it has left behind is
      // among them, so lines come out in order.
      const auto now = std::chrono::steady_clock::now();
      const bool refresh = now >= nextRefresh;
      const TestProgress snapshot = run.Snapshot();
      const ProgressView view = run.LiveView(snapshot);
      NoteEarlyWarning(snapshot, progress, &warningNoted);
      for (const TestProgress& pass : passes.Take()) progress.PassDone(pass, run.LiveView(pass));
      if (refresh) {
        nextRefresh = now + kRefreshPeriod;
        progress.Update(snapshot, view);
      }
    }

    for (const TestProgress& pass : passes.Take()) progress.PassDone(pass, run.LiveView(pass));
    result.outcome = run.Outcome();
    NoteEarlyWarning(result.outcome.snapshot, progress, &warningNoted);
    NoteReadPath(result.outcome.withoutDirectIo, result.outcome.cacheNotRuledOut, progress,
                 &directIoNoted, &cacheNoted);
    progress.Finish(result.outcome.snapshot, run.FinalView());
    if (!result.outcome.stopped) result.finalText = run.FinalText();
  }  // waits for the worker to return
  return result;
}

uint64_t LostSectors(const TestProgress& snapshot) {
  return snapshot.m_sectorsOverwritten + snapshot.m_sectorsSlightlyChanged + snapshot.m_sectorsCorrupted;
}

std::optional<std::string> StoppedNote(const RunOutcome& outcome) {
  const uint64_t lost = LostSectors(outcome.snapshot);
  if (!outcome.stopped || lost == 0) return std::nullopt;
  return StoppedWithWrongSectorsText(lost, outcome.snapshot.m_verifiedMB);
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
