#include "cli/test_run.h"

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/stop_request.h"
#include "report/early_warning_text.h"
#include "run/run_notes.h"
#include "engine/sector_rules.h"
#include "report/report.h"
#include "texts/texts.h"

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

void TellReadPath(const RunNews& news, ProgressPrinter& progress) {
  if (news.newReadPath == ReadPathNote::kCacheNotRuledOut) progress.Note(CacheNotRuledOutCliNote());
  if (news.newReadPath == ReadPathNote::kWithoutDirectIo) progress.Note(WithoutDirectIoNote());
}

void TellEarlyWarning(const RunNews& news, ProgressPrinter& progress) {
  if (news.newEarlyWarning) {
    progress.Note(BuildEarlyWarningText(*news.newEarlyWarning) + EarlyWarningCliAdvice());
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

    RunNotes notes;
    auto nextRefresh = std::chrono::steady_clock::now() + kRefreshPeriod;
    while (!run.WaitForEnd(kSignalPoll)) {
      if (stop.Requested() && !run.StopRequested()) run.RequestStop();
      const bool withoutDirectIo = run.WithoutDirectIo();
      const bool cacheNotRuledOut = run.CacheNotRuledOut();
      // The snapshot before the passes: every pass it has left behind is
      // among them, so lines come out in order.
      const auto now = std::chrono::steady_clock::now();
      const bool refresh = now >= nextRefresh;
      const TestProgress snapshot = run.Snapshot();
      const ProgressView view = run.LiveView(snapshot);
      const RunNews news = notes.Look(withoutDirectIo, cacheNotRuledOut, snapshot);
      TellReadPath(news, progress);
      TellEarlyWarning(news, progress);
      for (const TestProgress& pass : passes.Take()) progress.PassDone(pass, run.LiveView(pass));
      if (refresh) {
        nextRefresh = now + kRefreshPeriod;
        progress.Update(snapshot, view);
      }
    }

    for (const TestProgress& pass : passes.Take()) progress.PassDone(pass, run.LiveView(pass));
    result.outcome = run.Outcome();
    const RunNews news = notes.Look(result.outcome.withoutDirectIo, result.outcome.cacheNotRuledOut,
                                    result.outcome.snapshot);
    TellEarlyWarning(news, progress);
    TellReadPath(news, progress);
    progress.Finish(result.outcome.snapshot, run.FinalView());
    if (!result.outcome.stopped) result.finalText = run.FinalText(LangText(MessageId::kCliVerifyAgain));
  }  // waits for the worker to return
  return result;
}

std::optional<std::string> StoppedNote(const RunOutcome& outcome) {
  // The command line tells a stop only when it found wrong sectors.
  if (LostSectors(outcome.snapshot) == 0) return std::nullopt;
  return StoppedSummary(outcome);
}

int ExitStatusOf(const RunOutcome& outcome) {
  switch (VerdictOf(outcome)) {
    case Verdict::kStopped: return kExitStopped;
    case Verdict::kDefective: return kExitDefective;
    case Verdict::kFailed: return kExitFailed;
    case Verdict::kUnconfirmed: return kExitUnconfirmed;
    case Verdict::kOk: break;
  }
  return kExitOk;
}

const char* ResultWordOf(const RunOutcome& outcome) {
  switch (ExitStatusOf(outcome)) {
    case kExitStopped: return "stopped";
    case kExitDefective: return "defective";
    case kExitFailed: return "failed";
    case kExitUnconfirmed: return "unconfirmed";
    default: return "ok";
  }
}

}  // namespace zandrel::cli
