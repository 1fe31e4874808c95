#include "dialog_logic/progress_dialog_model.h"

#include <utility>

#include "engine/sector_rules.h"
#include "engine/text_format.h"
#include "platform/system_services.h"
#include "report/early_warning_text.h"
#include "report/report.h"
#include "run/cache_note.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

constexpr int kFigures[] = {IDC_WRITE_AMOUNT, IDC_WRITE_TIME, IDC_WRITE_RATE,
                            IDC_VERIFY_AMOUNT, IDC_VERIFY_TIME, IDC_VERIFY_RATE};

}  // namespace

ProgressDialogModel::ProgressDialogModel(CTestJob& job, JobDoneTarget& frontEnd, StartDecision decision,
                                         RunController::ThreadStarter starter)
    : m_job(job), m_decision(std::move(decision)), m_run(job, frontEnd, std::move(starter)) {
  for (const int id : kFigures) Control(id);
  Relabel();
}

ProgressDialogModel::~ProgressDialogModel() = default;

std::string ProgressDialogModel::DirectIoNote() {
  return LangText(MessageId::kDialogDirectIoNote);
}

std::string ProgressDialogModel::CacheNote() {
  return CacheNotRuledOutNote(LangText(MessageId::kDialogVerifyAgain)) + "\r\n";
}

std::string ProgressDialogModel::SpeedChartMenuText() {
  return LangText(MessageId::kSpeedChartMenu);
}

std::string ProgressDialogModel::ShutdownBlockReason() { return LangText(MessageId::kShutdownBlockReason); }

const ProgressDialogState& ProgressDialogModel::OnInitDialog() {
  // The figures stay empty until the first tick.
  for (const int id : kFigures) Control(id).text.clear();
  m_state.barPosition = 0;
  m_state.barError = false;
  m_state.timerRunning = true;
  m_run.Start(m_decision);
  if (const std::optional<std::string> notice = m_run.NoticeText()) m_state.result.body = *notice;
  Relabel();
  return m_state;
}

const ProgressDialogState& ProgressDialogModel::OnTimer() {
  if (!m_state.jobDone) Refresh(std::nullopt);
  return m_state;
}

const ProgressDialogState& ProgressDialogModel::OnJobDone() {
  if (m_state.jobDone) return m_state;
  m_state.jobDone = true;
  m_state.timerRunning = false;
  const RunOutcome outcome = m_run.Outcome();
  if (outcome.stopped) {
    // What the verify had found by the stop stays to be read and copied;
    // a stop before it read anything closes the dialog.
    const std::optional<std::string> summary = StoppedSummary(outcome);
    if (!summary) {
      m_state.close = true;
      return m_state;
    }
    m_state.result.warning.clear();
    Refresh(std::nullopt);
    m_state.result.body = *summary + "\r\n";
    if (LostSectors(outcome.snapshot) > 0) m_state.barError = true;
    Relabel();
    return m_state;
  }
  // The final report stands alone: the verify has the whole result.
  m_state.result.warning.clear();
  // The figures from the last snapshot, then the final text as the command
  // line prints it.
  Refresh(outcome.errorText);
  m_state.result.body = m_run.FinalText(LangText(MessageId::kDialogVerifyAgain));
  // The final text says it with what to do; the note would say it twice.
  if (outcome.cacheNotRuledOut) m_state.result.note.clear();
  const Verdict verdict = VerdictOf(outcome);
  if (verdict != Verdict::kOk) m_state.barError = true;
  // Not a pass: it stands out as a defect report does.
  if (verdict == Verdict::kUnconfirmed) m_state.result.lightRed = true;
  Relabel();
  return m_state;
}

const ProgressDialogState& ProgressDialogModel::OnCancel() {
  if (m_state.jobDone) {
    m_state.close = true;
    return m_state;
  }
  // Only a request: the worker ends the unit in hand first, which can take
  // seconds, and the end of the run closes the dialog.
  m_run.RequestStop();
  m_stopping = true;
  Relabel();
  return m_state;
}

bool ProgressDialogModel::OnSessionEnd(std::chrono::milliseconds wait) {
  if (m_run.Ended()) return true;
  OnCancel();
  return m_run.WaitForEnd(wait);
}

void ProgressDialogModel::Relabel() {
  m_state.caption = LangText(MessageId::kProgressCaption);
  ControlState& cancel = Control(IDCANCEL);
  if (m_state.jobDone) {
    cancel = {"OK", true, false};
  } else if (m_stopping) {
    cancel = {LangText(MessageId::kStopping), false, false};
  } else {
    cancel = {LangText(MessageId::kCancel), true, false};
  }
  Control(IDC_COPY).text = LangText(MessageId::kCopyToClipboard);
  Control(IDC_WRITE_GROUP).text = LangText(MessageId::kWrite);
  // Endless mode: which pass the figures belong to.
  Control(IDC_VERIFY_GROUP).text =
      m_verifyPass > 0 ? FormatText(LangText(MessageId::kVerifyPass), m_verifyPass)
                       : std::string(LangText(MessageId::kVerify));
}

void ProgressDialogModel::Refresh(const std::optional<std::string>& failureText) {
  const TestProgress snapshot = m_run.Snapshot();
  const ProgressView view =
      BuildProgressView(snapshot, failureText, m_job.RequestedMB(), m_run.NoticeText(), QueryTicks());
  if (view.write) {
    Control(IDC_WRITE_AMOUNT).text = view.write->amount;
    Control(IDC_WRITE_TIME).text = view.write->time;
    Control(IDC_WRITE_RATE).text = view.write->rate;
  }
  if (view.verify) {
    if (m_decision.run.endless && snapshot.m_verifyPass > 0) m_verifyPass = snapshot.m_verifyPass;
    Control(IDC_VERIFY_AMOUNT).text = view.verify->amount;
    Control(IDC_VERIFY_TIME).text = view.verify->time;
    Control(IDC_VERIFY_RATE).text = view.verify->rate;
  }
  ResultBoxState& result = m_state.result;
  if (view.errorShown) result.lightRed = true;
  const RunNews news = m_notes.Look(m_run.WithoutDirectIo(), m_run.CacheNotRuledOut(), snapshot);
  switch (m_notes.Standing()) {
    case ReadPathNote::kCacheNotRuledOut: result.note = CacheNote(); break;
    case ReadPathNote::kWithoutDirectIo: result.note = DirectIoNote(); break;
    case ReadPathNote::kNone: result.note.clear(); break;
  }
  // Once, while the run goes on: the final report stands alone.
  if (news.newEarlyWarning && !m_state.jobDone) {
    result.warning = BuildEarlyWarningText(*news.newEarlyWarning) + EarlyWarningDialogAdvice();
  }
  if (view.resultText) result.body = *view.resultText;
  m_state.barPosition = view.position;
  Relabel();
}

}  // namespace zandrel
