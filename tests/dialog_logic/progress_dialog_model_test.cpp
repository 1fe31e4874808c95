// The progress dialog's logic through timer ticks on a simulated stick: the
// light red box from the first defect on, Cancel as a stop request and its
// state, a language switch during the run, and how the end colours box and
// bar.
#include "dialog_logic/progress_dialog_model.h"

#include <functional>
#include <vector>

#include "dialog_logic_fixture.h"
#include "report/early_warning_text.h"
#include "run/start_checks.h"

namespace zandrel::testing {
namespace {

using ProgressDialogLogic = DialogFixture;

const std::string kStickFile1 = std::string(kStick) + "/1.zdl";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// 2 MByte of test data on the stick whose sector 100 reads back with a
// flipped bit; the job set up to verify it.
StartDecision VerifyDamagedData(SimVolume& volume, CTestJob& job, bool endless) {
  volume.PutFile(kStickFile1, PatternData(0, 2));
  volume.FlipBits(kStickFile1, 100, 7, 0x10);
  job.SetTargetDir(kStick);
  StartRequest request;
  request.write = false;
  request.endless = endless;
  const StartDecision decision = CheckStart(job, request);
  EXPECT_FALSE(decision.Refused());
  return decision;
}

TEST_F(ProgressDialogLogic, DefectTurnsTheBoxLightRedDuringTheRunAndCancelOnlyAsksToStop) {
  ProgressDialogModel progress(job, done, VerifyDamagedData(volume, job, /*endless=*/true));
  EXPECT_FALSE(progress.OnInitDialog().result.lightRed);

  // The first tick after the defect: the report on light red while the run
  // goes on; the bar turns red only at the end.
  ASSERT_TRUE(TickUntil(progress, [](const ProgressDialogState& s) { return s.result.lightRed; }));
  const ProgressDialogState& running = progress.State();
  EXPECT_FALSE(running.jobDone);
  EXPECT_FALSE(running.barError);
  EXPECT_TRUE(Contains(running.result.body, "Der Datenträger ist wahrscheinlich defekt.")) << running.result.body;
  // Endless: the verify group names the pass of its figures.
  ASSERT_TRUE(TickUntil(progress, [](const ProgressDialogState& s) {
    return s.controls.at(IDC_VERIFY_GROUP).text.starts_with("Prüfen (Durchgang ");
  }));

  // The language switched while the run goes on: the next tick relabels all.
  g_language = 1;
  const ProgressDialogState& relabelled = progress.OnTimer();
  EXPECT_EQ(relabelled.caption, "Zandrel | Прогресс");
  EXPECT_EQ(relabelled.controls.at(IDCANCEL).text, "Прервать");
  EXPECT_EQ(relabelled.controls.at(IDC_COPY).text, "Копировать в буфер обмена");
  EXPECT_EQ(relabelled.controls.at(IDC_WRITE_GROUP).text, "Запись");
  EXPECT_TRUE(relabelled.controls.at(IDC_VERIFY_GROUP).text.starts_with("Проверка (проход "));
  EXPECT_TRUE(relabelled.result.lightRed);
  g_language = 0;

  // Cancel twice: a stop request shown on the disabled button, the dialog
  // stays open and keeps ticking.
  for (int press = 0; press < 2; ++press) {
    const ProgressDialogState& stopping = progress.OnCancel();
    EXPECT_TRUE(progress.Run().StopRequested());
    EXPECT_FALSE(stopping.close);
    EXPECT_TRUE(stopping.timerRunning);
    EXPECT_EQ(stopping.controls.at(IDCANCEL).text, "Wird abgebrochen …");
    EXPECT_FALSE(stopping.controls.at(IDCANCEL).enabled);
  }
  // The end of a stopped run shows what the verify had found by then, on
  // light red with a red bar, without the final report; OK closes.
  const ProgressDialogState& stopped = RunToEnd(progress);
  EXPECT_FALSE(stopped.close);
  EXPECT_FALSE(stopped.timerRunning);
  EXPECT_TRUE(stopped.result.body.starts_with("Abgebrochen. Bis dahin 1 fehlerhafte Sektoren in "))
      << stopped.result.body;
  EXPECT_TRUE(stopped.result.lightRed);
  EXPECT_TRUE(stopped.barError);
  EXPECT_FALSE(Contains(stopped.result.Text(), "Zandrel v1.4"));
  EXPECT_EQ(progress.CopyText(), stopped.result.Text());
  EXPECT_EQ(stopped.controls.at(IDCANCEL).text, "OK");
  EXPECT_TRUE(progress.OnCancel().close);
}

// Windows ends the session: the endless run is asked to stop and its worker
// has ended (its file closed) when the call returns, within the wait.
TEST_F(ProgressDialogLogic, SessionEndStopsTheRunAndWaitsForItsWorker) {
  volume.PutFile(kStickFile1, PatternData(0, 2));
  job.SetTargetDir(kStick);
  StartRequest request;
  request.write = false;
  request.endless = true;
  ProgressDialogModel progress(job, done, CheckStart(job, request));
  progress.OnInitDialog();
  ASSERT_TRUE(TickUntil(progress, [](const ProgressDialogState& s) {
    return s.controls.at(IDC_VERIFY_GROUP).text.starts_with("Prüfen (Durchgang ");
  }));
  EXPECT_TRUE(progress.Running());
  EXPECT_TRUE(progress.OnSessionEnd(std::chrono::seconds(10)));
  EXPECT_TRUE(progress.Run().StopRequested());
  EXPECT_FALSE(progress.Running());
  EXPECT_EQ(done.Count(), 1);
  // The end message still arrives for the view afterwards.
  EXPECT_TRUE(progress.OnJobDone().jobDone);
  EXPECT_TRUE(progress.OnSessionEnd(std::chrono::seconds(0)));
}

// The result box is note + early warning + body; the warning alone stands
// on light red, and the cache note, once seen, replaces the direct-I/O note.
TEST_F(ProgressDialogLogic, NotesAndTheEarlyWarningStandAboveTheBody) {
  volume.PutFile(kStickFile1, PatternData(0, 2));
  volume.SetDirectIo(false);
  job.SetTargetDir(kStick);
  StartRequest request;
  request.write = false;
  request.endless = true;
  const StartDecision decision = CheckStart(job, request);
  ProgressDialogModel progress(job, done, decision);
  progress.OnInitDialog();
  ASSERT_TRUE(TickUntil(progress, [](const ProgressDialogState& s) {
    return s.result.note == ProgressDialogModel::DirectIoNote();
  }));

  EarlyWarning warning;
  warning.raised = true;
  warning.kind = EarlySignKind::kBlank;
  warning.offset = 0x100000;
  warning.writtenMB = 2;
  warning.storesAtMostMB = 1;
  job.RecordEarlySamples(0, warning);
  ASSERT_TRUE(TickUntil(progress, [](const ProgressDialogState& s) { return !s.result.warning.empty(); }));
  const ResultBoxState& result = progress.State().result;
  EXPECT_EQ(result.warning, BuildEarlyWarningText(warning) + EarlyWarningDialogAdvice());
  EXPECT_TRUE(result.Text().starts_with(ProgressDialogModel::DirectIoNote() + result.warning));
  EXPECT_FALSE(result.lightRed);

  volume.SetCacheDropGuaranteed(false);
  ASSERT_TRUE(TickUntil(progress, [](const ProgressDialogState& s) {
    return s.result.note == ProgressDialogModel::CacheNote();
  }));
  // Stopped once something was verified: that is what the box says.
  ASSERT_TRUE(TickUntil(progress, [this](const ProgressDialogState&) {
    const TestProgress s = job.Snapshot();
    return s.m_verifiedMB > 0 || s.m_verifyPass > 1;
  }));
  progress.OnCancel();
  const ProgressDialogState& stopped = RunToEnd(progress);
  EXPECT_FALSE(stopped.close);
  EXPECT_TRUE(stopped.result.body.starts_with("Abgebrochen. Bis dahin kein fehlerhafter Sektor in "))
      << stopped.result.body;
  EXPECT_FALSE(stopped.barError);
}

TEST_F(ProgressDialogLogic, EndShowsTheFinalTextAndColoursBoxAndBarByWhatWasFound) {
  struct Case {
    const char* name;
    std::function<StartDecision(SimVolume&, CTestJob&)> setUp;
    const char* expected;  // in the final text
  };
  const std::vector<Case> cases = {
      {"damaged sector", [](SimVolume& v, CTestJob& j) { return VerifyDamagedData(v, j, false); },
       "Der Datenträger ist wahrscheinlich defekt."},
      {"failure without a wrong sector",
       [](SimVolume& v, CTestJob& j) {
         v.FailAt(SimVolume::Op::kCreate, kStickFile1, 0, {ErrorCondition::kAccessDenied, 13});
         j.SetTargetDir(kStick);
         StartRequest request;
         request.allFreeSpace = false;
         request.typedMB = 2;
         return CheckStart(j, request);
       },
       "Fehler beim Anlegen der Datei '/stick/1.zdl'.\r\n(Permission denied Code 13)\r\n"},
      {"reads that may have come from the cache",
       [](SimVolume& v, CTestJob& j) {
         v.SetCacheDropGuaranteed(false);
         j.SetTargetDir(kStick);
         StartRequest request;
         request.allFreeSpace = false;
         request.typedMB = 2;
         return CheckStart(j, request);
       },
       "Nicht bestätigt: Beim Prüfen wurde kein Fehler gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimVolume stick(64 * MBYTE);
    stick.AddFolder(kStick);
    CTestJob stickJob(stick);
    DoneCounter stickDone;
    ProgressDialogModel progress(stickJob, stickDone, c.setUp(stick, stickJob));
    progress.OnInitDialog();
    ASSERT_TRUE(stickDone.WaitFor(1));
    const ProgressDialogState& ended = progress.OnJobDone();
    EXPECT_FALSE(ended.close);
    EXPECT_TRUE(ended.result.lightRed);
    EXPECT_TRUE(ended.barError);
    EXPECT_EQ(ended.controls.at(IDCANCEL).text, "OK");
    EXPECT_TRUE(Contains(ended.result.body, c.expected)) << ended.result.body;
    EXPECT_TRUE(ended.result.body.ends_with("Zandrel v1.4\r\n")) << ended.result.body;
    // The copied text says it once, with what to do, and never as a pass.
    EXPECT_FALSE(Contains(progress.CopyText(), "Fertig, kein Fehler")) << progress.CopyText();
    EXPECT_FALSE(Contains(progress.CopyText(), "Hinweis: Zandrel konnte nicht")) << progress.CopyText();
    EXPECT_TRUE(progress.OnCancel().close);  // OK closes
  }
}

}  // namespace
}  // namespace zandrel::testing
