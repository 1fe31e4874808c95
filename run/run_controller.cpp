/*
 * Drives one test run on a worker thread and relays its end to the front end. Start prepares the
 * job and starts the worker through the injected starter. The worker's end comes back through
 * m_relay to OnJobDone, which notifies the front end and only then sets m_ended under m_endMutex
 * and wakes WaitForEnd. After the end, Outcome gathers the job's state into a RunOutcome, and
 * FinalTextOf turns it into the result text according to the verdict.
 */
#include "run/run_controller.h"

#include <exception>

#include "engine/sector_rules.h"
#include "engine/text_format.h"
#include "platform/system_services.h"
#include "report/early_warning_text.h"
#include "run/cache_note.h"
#include "texts/texts.h"

namespace zandrel {

std::string ThreadStartFailedText(const std::string& reason) {
  return FormatText(LangText(MessageId::kThreadStartFailed),
                    reason);
}

std::thread RunController::StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

RunController::RunController(CTestJob& job, JobDoneTarget& frontEnd, ThreadStarter starter)
    : m_job(job), m_frontEnd(frontEnd), m_starter(std::move(starter)) {}

RunController::~RunController() {
  // A controller whose worker never started, or whose start threw, has nothing to stop or join.
  if (m_worker.joinable()) {
    RequestStop();
    Join();
  }
}

void RunController::Start(const StartDecision& decision) {
  // A second Start is ignored, so the job is prepared and a worker started at most once per
  // controller.
  if (m_started) return;
  m_started = true;
  m_job.PrepareRun(decision.run, decision.seen, decision.folderHold);
  try {
    // The lambda captures this, so the controller must outlive the worker; the destructor's join
    // ensures that.
    m_worker = m_starter([this] {
      // The worker holds it: on Windows it belongs to the thread that set it.
      const SleepBlock awake(LangText(MessageId::kSleepBlockReason));
      WorkerThreadProc(&m_job, &m_relay);
    });
  } catch (const std::exception& e) {
    // Without a worker nothing else would ever end the run.
    m_job.SetErrorText(ThreadStartFailedText(e.what()));
    m_job.CloseTargetFolder();
    OnJobDone();
  }
}

void RunController::RequestStop() { m_job.RequestStop(); }

bool RunController::StopRequested() const { return m_job.StopRequested(); }

bool RunController::Ended() const {
  std::lock_guard<std::mutex> lock(m_endMutex);
  return m_ended;
}

bool RunController::WaitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_endMutex);
  // The predicate absorbs spurious wakeups and returns true at once if the end was posted before
  // the wait began.
  return m_endPosted.wait_for(lock, timeout, [this] { return m_ended; });
}

void RunController::OnJobDone() {
  // The front end first: whoever sees the run ended, or wakes from
  // WaitForEnd, may count on the end having reached it.
  m_frontEnd.PostJobDone();
  std::lock_guard<std::mutex> lock(m_endMutex);
  m_ended = true;
  m_endPosted.notify_all();
}

void RunController::Join() {
  if (m_worker.joinable()) m_worker.join();
}

ProgressView RunController::LiveView(const TestProgress& snapshot) const {
  return BuildProgressView(snapshot, std::nullopt, m_job.RequestedMB(), m_job.NoticeText(),
                           QueryTicks());
}

RunOutcome RunController::Outcome() const {
  RunOutcome outcome;
  outcome.snapshot = m_job.Snapshot();
  outcome.errorText = m_job.ErrorText();
  outcome.errorDetail = m_job.ErrorDetail();
  outcome.notice = m_job.NoticeText();
  outcome.requestedMB = m_job.RequestedMB();
  // stopped is read from the snapshot's m_abort flag, not from StopRequested.
  outcome.stopped = outcome.snapshot.m_abort;
  outcome.withoutDirectIo = m_job.WithoutDirectIo();
  outcome.cacheNotRuledOut = m_job.CacheNotRuledOut();
  outcome.remounted = m_job.Remounted();
  // A raised early warning counts only when stopAtFirstSign was set; otherwise the run falls to
  // its other verdicts.
  outcome.endedAtFirstSign = m_job.Parameters().stopAtFirstSign && outcome.snapshot.m_earlyWarning.raised;
  outcome.speed = m_job.SpeedSnapshot();
  return outcome;
}

ProgressView RunController::FinalView() const {
  return BuildProgressView(m_job.Snapshot(), m_job.ErrorText(), m_job.RequestedMB(), m_job.NoticeText(),
                           QueryTicks());
}

std::string RunController::FinalText(const std::string& verifyAgain) const {
  return FinalTextOf(Outcome(), verifyAgain);
}

std::string FinalTextOf(const RunOutcome& outcome, const std::string& verifyAgain) {
  const TestProgress& s = outcome.snapshot;
  const std::string notice = outcome.notice.value_or(std::string());
  std::string text;
  switch (VerdictOf(outcome)) {
    case Verdict::kUnconfirmed:
      text = FormatText(LangText(MessageId::kUnconfirmedResult), notice, verifyAgain);
      break;
    case Verdict::kDefective:
      if (!FoundWrongSectors(s)) {
        // Ended at the first sign, and the verify read everything right.
        text = outcome.errorText.value_or(std::string()) + notice +
               BuildEarlyWarningText(s.m_earlyWarning) + LangText(MessageId::kEndedAtFirstSign);
        if (outcome.cacheNotRuledOut) text += CacheNotRuledOutNote(verifyAgain) + "\r\n";
        break;
      }
      // With wrong sectors found, the defective case shares the default body, which is the defect
      // report.
      [[fallthrough]];
    default:
      text = BuildFinalBody(s, outcome.errorText, outcome.notice);
      // Where the cache was not ruled out, wrong-sector counts get the not-confirmed advice and
      // other bodies get the cache note. The remount note is added only when the cache was ruled
      // out.
      if (outcome.cacheNotRuledOut) {
        text += FoundWrongSectors(s) ? FormatText(LangText(MessageId::kCountsNotConfirmed), verifyAgain)
                                     : CacheNotRuledOutNote(verifyAgain) + "\r\n";
      } else if (outcome.remounted) {
        text += std::string(LangText(MessageId::kReadAfterRemount)) + "\r\n";
      }
      break;
  }
  // Every branch, the first-sign case included, ends with the rate lines and the version line.
  return text + BuildFinalRates(s);
}

}  // namespace zandrel
