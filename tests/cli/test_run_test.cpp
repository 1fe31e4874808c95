// RunTest on the simulated medium: what the run tells on stderr besides
// the figures, and how a failed run comes out.
#include "cli/test_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <system_error>

#include "captured_stream.h"
#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/json_result.h"
#include "platform/fault_injecting_platform.h"
#include "platform/sim_volume.h"
#include "run/start_checks.h"
#include "texts/texts.h"

namespace zandrel::cli {
namespace {

// Each test gets a fresh 64 MByte simulated volume with the folder /stick as its target. m_write
// picks between a write-and-verify and a verify of existing files, and m_finalText keeps the
// report of the last run.
class RunTestOnSimVolume : public ::testing::Test {
 protected:
  // The job is built on the volume. This works only because m_volume is declared before m_job, so
  // it is constructed first.
  RunTestOnSimVolume() : m_volume(64 * MBYTE), m_job(m_volume) {}

  void SetUp() override {
    // The expected texts below are German, so each test starts in language 0.
    g_language = 0;
    m_volume.AddFolder("/stick");
    m_job.SetTargetDir("/stick");
  }
  std::string Printed() const { return m_captured.Text(); }

  // Asks the start checks for a fixed 4 MByte run and expects them to let it through. It then runs
  // the test, keeps the report and returns the outcome. The starter defaults to a real thread
  // start; a test can pass one that throws instead.
  RunOutcome Run(ProgressPrinter& progress,
                 RunController::ThreadStarter starter = &RunController::StartThread) {
    StartRequest request;
    request.write = m_write;
    request.allFreeSpace = false;
    // 4 of 64 MByte is why each run opens with the warning that only part of the medium was
    // tested.
    request.typedMB = 4;
    const StartDecision decision = CheckStart(m_job, request);
    EXPECT_FALSE(decision.Refused());
    const TestRunResult result = RunTest(m_job, decision, progress, std::move(starter));
    m_finalText = result.finalText;
    return result.outcome;
  }
  std::string m_finalText;

  // Counts matches without overlap, since the search resumes after each match. For example, "aa"
  // is found once in "aaa".
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t pos = 0; (pos = text.find(part, pos)) != std::string::npos; pos += part.size()) {
      ++count;
    }
    return count;
  }

  SimVolume m_volume;
  CTestJob m_job;
  bool m_write = true;
  CapturedStream m_captured;
  // Valid because m_captured is declared before it and so exists when this initialiser runs.
  std::FILE* m_file = m_captured.get();
};

TEST_F(RunTestOnSimVolume, TellsOnceThatTheFileSystemRefusedDirectIo) {
  m_volume.SetDirectIo(false);
  ProgressPrinter progress(m_file, false);
  const RunOutcome outcome = Run(progress);

  EXPECT_EQ(ExitStatusOf(outcome), kExitOk);
  const std::string printed = Printed();
  // The note about the refused direct I/O must come exactly once, even though both phases run
  // without it.
  EXPECT_EQ(Count(printed, std::string(WithoutDirectIoNote()) + "\n"), 1u) << printed;
  // Position 0 means the capacity warning is the very first thing on stderr.
  EXPECT_EQ(printed.find("Achtung: Nur 4 von 64 MByte getestet.\n"), 0u) << printed;
  // The leading newline anchors the match to a line start. Without a terminal, each phase line is
  // printed once.
  EXPECT_EQ(Count(printed, "\nSchreiben: 4 MByte, "), 1u) << printed;
  EXPECT_EQ(Count(printed, "\nPrüfen: 4 MByte, "), 1u) << printed;
}

TEST_F(RunTestOnSimVolume, DirectIoRunsWithoutTheNote) {
  ProgressPrinter progress(m_file, false);
  const RunOutcome outcome = Run(progress);
  EXPECT_EQ(ExitStatusOf(outcome), kExitOk);
  EXPECT_EQ(Count(Printed(), WithoutDirectIoNote()), 0u);
}

TEST_F(RunTestOnSimVolume, SaysOnceThatTheCacheWasNotRuledOutAndWhatToDo) {
  m_volume.SetCacheDropGuaranteed(false);
  const std::string german =
      "Hinweis: Zandrel konnte nicht sicherstellen, dass beim Prüfen vom Datenträger gelesen "
      "wurde und nicht aus dem Zwischenspeicher des Systems (keine Berechtigung für das Gerät "
      "oder unbekannter Dateisystemtreiber). Ein Ergebnis ohne Fehler ist deshalb nicht "
      "verlässlich. Bitte den Datenträger aushängen oder abziehen und wieder anstecken, dann "
      "„zandrel-cli verify“ starten.\n";
  const std::string second =
      "Примечание: Zandrel не смог гарантировать, что при проверке данные читались с диска, а "
      "не из системного кэша (нет прав на устройство или неизвестный драйвер файловой "
      "системы). Поэтому результат без ошибок ненадёжен. Отмонтируйте диск или извлеките и "
      "снова подключите его, затем запустите «zandrel-cli verify».\n";
  // Nothing wrong was read, but nothing was proven either: not a pass, and
  // the report on stdout says so with what to do.
  {
    ProgressPrinter progress(m_file, false);
    const RunOutcome outcome = Run(progress);
    // Nothing wrong was read, but the cache was not ruled out. That makes the run unconfirmed
    // rather than a pass.
    EXPECT_EQ(ExitStatusOf(outcome), kExitUnconfirmed);
    EXPECT_STREQ(ResultWordOf(outcome), "unconfirmed");
    // The report starts with the capacity warning, then the unconfirmed verdict, with lines joined
    // by CRLF.
    EXPECT_EQ(m_finalText.find("Achtung: Nur 4 von 64 MByte getestet.\r\nNicht bestätigt: Beim Prüfen "
                               "wurde kein Fehler gefunden"),
              0u)
        << m_finalText;
    EXPECT_NE(m_finalText.find("wieder anstecken, dann „zandrel-cli verify“ starten.\r\n"), std::string::npos);
    EXPECT_EQ(m_finalText.find("Fertig"), std::string::npos);
  }
  // A verify of the same files, in the second language.
  g_language = 1;
  // The second run verifies the files the first run wrote, this time in language 1.
  m_write = false;
  {
    ProgressPrinter progress(m_file, false);
    EXPECT_EQ(ExitStatusOf(Run(progress)), kExitUnconfirmed);
    EXPECT_NE(m_finalText.find("Не подтверждено: "), std::string::npos) << m_finalText;
  }
  // Restored before the checks so that a failed expectation cannot leave another language set.
  g_language = 0;
  const std::string printed = Printed();
  // Each run prints the cache note once, in the language active during that run.
  EXPECT_EQ(Count(printed, german), 1u) << printed;
  EXPECT_EQ(Count(printed, second), 1u) << printed;
  EXPECT_EQ(Count(printed, "Hinweis: Das Dateisystem"), 0u) << printed;
}

TEST_F(RunTestOnSimVolume, AMediumMountedAnewIsAPassThatSaysHowItWasRead) {
  m_volume.SetCacheDropGuaranteed(false);
  // The simulated volume offers a remount of /stick to itself. That gives the run a way to read
  // from the medium even though the cache could not be dropped.
  m_volume.OfferRemount("/stick", "/stick");
  ProgressPrinter progress(m_file, false);
  const RunOutcome outcome = Run(progress);
  EXPECT_EQ(ExitStatusOf(outcome), kExitOk);
  EXPECT_NE(m_finalText.find("Fertig"), std::string::npos) << m_finalText;
  EXPECT_NE(m_finalText.find("\r\nGelesen wurde vom Datenträger: Da sich der Zwischenspeicher des Systems "
                             "nicht leeren ließ, hat Zandrel den Datenträger vor dem Prüfen über die "
                             "Laufwerksverwaltung des Systems aus- und wieder eingehängt.\r\n"),
            std::string::npos)
      << m_finalText;
  EXPECT_EQ(Count(Printed(), "Hinweis: Zandrel konnte nicht sicherstellen"), 0u) << Printed();
  // The JSON document records how the data was read, and leaves no reason for an unconfirmed
  // result.
  const auto document = RunDocument({"write", "/stick", "de"}, outcome, m_finalText);
  EXPECT_EQ(document["result"], "ok");
  EXPECT_EQ(document["read_path"], "remounted");
  EXPECT_EQ(document["unconfirmed_reason"], nullptr);
}

TEST_F(RunTestOnSimVolume, FailedWriteEndsAsFailedWithItsText) {
  // The write to /stick/1.zdl fails with an I/O error, code 5, at the point marked 2.
  m_volume.FailAt(SimVolume::Op::kWrite, "/stick/1.zdl", 2, {ErrorCondition::kIoError, 5});
  ProgressPrinter progress(m_file, false);
  const RunOutcome outcome = Run(progress);

  EXPECT_FALSE(outcome.stopped);
  ASSERT_TRUE(outcome.errorText.has_value());
  EXPECT_EQ(ExitStatusOf(outcome), kExitFailed);
  EXPECT_STREQ(ResultWordOf(outcome), "failed");
  // rfind with position 0 acts as a starts-with check: the report begins with the error text.
  EXPECT_EQ(m_finalText.rfind(*outcome.errorText, 0), 0u) << m_finalText;
  // The two units before the failure were written; no verify followed.
  EXPECT_EQ(Count(Printed(), "\nSchreiben: 2 MByte, "), 1u) << Printed();
  EXPECT_EQ(Count(Printed(), "Prüfen:"), 0u) << Printed();
}

TEST_F(RunTestOnSimVolume, ThreadThatCannotStartEndsAsFailedNotThroughMain) {
  ProgressPrinter progress(m_file, false);
  // The starter throws as a failed thread start would. RunTest must turn this into a failed
  // outcome instead of letting it reach the caller.
  const RunOutcome outcome = Run(progress, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(ExitStatusOf(outcome), kExitFailed);
  ASSERT_TRUE(outcome.errorText.has_value());
  EXPECT_EQ(outcome.errorText->rfind("Der Test konnte nicht gestartet werden: ", 0), 0u);
  EXPECT_EQ(m_finalText.rfind(*outcome.errorText, 0), 0u) << m_finalText;
  // A run whose thread never started has not created any test file.
  EXPECT_FALSE(m_volume.Exists("/stick/1.zdl"));
}

// A folder that was readable at the start checks and refuses the run's open:
// the report says so with the system's text, and the JSON carries the path
// and the error apart.
TEST(RunTestWithFaults, RefusedTargetFolderShowsItsCauseInTheReportAndTheJson) {
  // English, so that the system's error text can be compared. As a plain TEST there is no SetUp,
  // so the language is reset by hand afterwards.
  g_language = 2;
  SimVolume volume(64 * MBYTE);
  volume.AddFolder("/stick");
  FaultInjectingPlatform faults(volume);
  CTestJob job(faults);
  job.SetTargetDir("/stick");
  StartRequest request;
  request.allFreeSpace = false;
  request.typedMB = 4;
  const StartDecision decision = CheckStart(job, request);
  ASSERT_FALSE(decision.Refused());
  // The fault is armed only after the start checks passed, so only the run's own open of the
  // folder is refused.
  faults.FailOpenFolder({ErrorCondition::kAccessDenied, 13});

  CapturedStream captured;
  ProgressPrinter progress(captured.get(), false);
  const TestRunResult result = RunTest(job, decision, progress);
  g_language = 0;

  EXPECT_EQ(ExitStatusOf(result.outcome), kExitFailed);
  EXPECT_EQ(result.finalText.rfind("Error opening the target folder '/stick'.\r\n"
                                   "(Permission denied Code 13)\r\n", 0), 0u)
      << result.finalText;
  const auto document = RunDocument({"write", "/stick", "en"}, result.outcome, result.finalText);
  EXPECT_EQ(document["result"], "failed");
  const auto& detail = document["failure_detail"];
  EXPECT_EQ(detail["path"], "/stick");
  EXPECT_EQ(detail["condition"], "access_denied");
  EXPECT_EQ(detail["error_code"], 13);
  EXPECT_EQ(detail["system_error"], "Permission denied");
  // The failed open stopped the run before any file was created.
  EXPECT_EQ(volume.CallCount(SimVolume::Op::kCreate), 0u);
}

}  // namespace
}  // namespace zandrel::cli
