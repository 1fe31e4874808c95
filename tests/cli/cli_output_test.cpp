// What reaches a script: stdout that cannot take the report is a failure of
// its own, a folder name that is not UTF-8 still gives a JSON document, and a
// stopped verify tells the wrong sectors it had found; --bell rings on a
// terminal only.
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/json_result.h"
#include "cli/test_run.h"
#include "cli_process.h"
#include "texts/texts.h"

namespace zandrel::cli::test {
namespace {

namespace fs = std::filesystem;

TEST(CliOutput, UnwritableStdoutEndsWithItsOwnStatusAndText) {
  struct Case {
    const char* name;
    StdoutTo stdoutTo;
    std::vector<std::string> args;  // "DIR" stands for the target folder
    std::string reason;
  };
  const Case cases[] = {
      {"status into /dev/full", StdoutTo::kFullDevice, {"status", "DIR"}, "No space left on device"},
      {"status into a closed pipe", StdoutTo::kClosedPipe, {"status", "DIR"}, "Broken pipe"},
      {"json status into a closed pipe", StdoutTo::kClosedPipe, {"--json", "status", "DIR"}, "Broken pipe"},
      {"a whole run into a closed pipe", StdoutTo::kClosedPipe, {"write", "--system-disk", "DIR", "--mb", "4"}, "Broken pipe"},
      {"a whole run into /dev/full", StdoutTo::kFullDevice, {"write", "--system-disk", "DIR", "--mb", "4"},
       "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::vector<std::string> args = c.args;
    for (auto& arg : args) {
      if (arg == "DIR") arg = folder.target().string();
    }
    const CliResult result = RunCli(args, folder.output(), c.stdoutTo);
    EXPECT_EQ(result.killedBy, 0);
    EXPECT_EQ(result.status, kExitOutputLost);
    const std::string line = "Die Ausgabe auf stdout konnte nicht geschrieben werden (" + c.reason +
                             "); das Ergebnis ist verloren.\n";
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
}

TEST(CliOutput, JsonOfAFolderNameThatIsNotUtf8EscapesItsBytes) {
  TempFolder folder;
  const fs::path odd = folder.target() / "caf\xe9\\x";
  fs::create_directory(odd);
  // "010" is ten MByte in decimal, not eight.
  const CliResult result = RunCli({"--json", "write", "--system-disk", odd.string(), "--mb", "010"}, folder.output());
  ASSERT_EQ(result.status, kExitOk) << result.err;
  const auto document = nlohmann::json::parse(result.out);
  EXPECT_EQ(document["target"], folder.target().string() + "/caf\\xe9\\\\x");
  EXPECT_EQ(document["amount_mb"], 10);
  EXPECT_EQ(document["result"], "ok");
}

// On a terminal (a pseudo-terminal made by script(1)) the run ends with
// the bell; into a file nothing is added, so a JSON document stays clean.
TEST(CliOutput, BellRingsOnATerminalOnly) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  const std::string command = "script -qec '" ZANDREL_CLI_PATH " write --system-disk " + dir +
                              " --mb 1 --bell' /dev/null < /dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string terminal;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) terminal.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << terminal;
  EXPECT_NE(terminal.find('\a'), std::string::npos) << terminal;

  TempFolder other;
  const CliResult run =
      RunCli({"--json", "verify", dir, "--bell"}, other.output());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out.find('\a'), std::string::npos);
  EXPECT_FALSE(nlohmann::json::parse(run.out, nullptr, false).is_discarded());
}

TEST(JsonText, KeepsUtf8AndEscapesEverythingElseReversibly) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"/media/Prüfen\\a", "/media/Prüfen\\a"},       // valid: unchanged, backslash too
      {"/m/caf\xe9", "/m/caf\\xe9"},                   // Latin-1
      {"a\\b\xff", "a\\\\b\\xff"},                      // backslash doubled once escaping
      {"\xc3", "\\xc3"},                               // cut sequence
      {"\xc0\xaf", "\\xc0\\xaf"},                      // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},   // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonText(c.text), c.json);
  }
}

TEST(StoppedNote, TellsTheWrongSectorsFoundSoFar) {
  struct Case {
    int32_t language;
    bool stopped;
    uint64_t corrupted;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {0, true, 3, "Abgebrochen. Bis dahin 5 fehlerhafte Sektoren in 12 MByte gefunden."},
      {1, true, 3, "Прервано. До этого момента найдено ошибочных секторов: 5 в 12 МБайт."},
      {0, true, 0, std::nullopt},
      {0, false, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    g_language = c.language;
    RunOutcome outcome;
    outcome.stopped = c.stopped;
    outcome.snapshot.m_sectorsCorrupted = c.corrupted;
    outcome.snapshot.m_sectorsOverwritten = c.corrupted == 0 ? 0 : 1;
    outcome.snapshot.m_sectorsSlightlyChanged = c.corrupted == 0 ? 0 : 1;
    outcome.snapshot.m_verifiedMB = 12;
    EXPECT_EQ(StoppedNote(outcome), c.note);
  }
  g_language = 0;
}

}  // namespace
}  // namespace zandrel::cli::test
