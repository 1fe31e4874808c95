#include "cli/test_run.h"

#include <chrono>

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/stop_request.h"
#include "report/report.h"

namespace zandrel::cli {

namespace {

// How often a stop signal is looked for, and how often the figures refresh.
constexpr std::chrono::milliseconds kSignalPoll{100};
constexpr std::chrono::milliseconds kRefreshPeriod{1000};

// The controller's end event needs a receiver; the main thread waits on the
// controller itself.
class NoReceiver final : public JobDoneTarget {
 public:
  void PostJobDone() override {}
};

}  // namespace

TestRunResult RunTest(CTestJob& job, const StartDecision& decision, ProgressPrinter& progress,
                      RunController::ThreadStarter starter) {
  StopRequest stop;
  NoReceiver noReceiver;
  TestRunResult result;
  {
    RunController run(job, noReceiver, std::move(starter));
    {
      StopRequest::BlockedInScope onlyMainThreadGetsSignals;
      run.Start(decision);
    }
    if (const auto notice = run.NoticeText()) progress.Note(*notice);

    bool directIoNoted = false;
    auto nextRefresh = std::chrono::steady_clock::now() + kRefreshPeriod;
    while (!run.WaitForEnd(kSignalPoll)) {
      if (stop.Requested() && !run.StopRequested()) run.RequestStop();
      if (run.WithoutDirectIo() && !directIoNoted) {
        progress.Note(WithoutDirectIoNote());
        directIoNoted = true;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextRefresh) {
        nextRefresh = now + kRefreshPeriod;
        progress.Update(run.Snapshot(), run.LiveView());
      }
    }

    result.outcome = run.Outcome();
    if (result.outcome.withoutDirectIo && !directIoNoted) progress.Note(WithoutDirectIoNote());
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
  if (FoundWrongSectors(outcome.snapshot)) return kExitDefective;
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
