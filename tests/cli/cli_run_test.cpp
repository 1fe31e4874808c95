// zandrel-cli runs whole tests on real temporary folders and prints the
// progress dialog's final texts; --json carries the same run as data.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli/exit_status.h"
#include "cli/line_breaks.h"
#include "cli/test_run.h"
#include "cli_process.h"
#include "engine/test_job.h"
#include "report/report.h"
#include "run/start_checks.h"
#include "texts/texts.h"

namespace zandrel::cli::test {
namespace {

class LanguageScope {
 public:
  explicit LanguageScope(int32_t language) { g_language = language; }
  ~LanguageScope() { g_language = 0; }
};

// What the engine says about an amount on the folder's volume: the notice
// of the final text, and the capacity for the warning.
struct VolumeFacts {
  std::optional<std::string> notice;
  uint64_t capacityMB = 0;
};

// Builds an engine job on the system platform with the same folder and amount the CLI gets.
// Expected texts then carry the real notice and capacity of this volume, not numbers fixed in the
// test.
VolumeFacts FactsFor(const std::filesystem::path& folder, uint64_t amountMB) {
  CTestJob job(SystemPlatform());
  job.SetTargetDir(folder.c_str());
  job.SetTestAmount(amountMB);
  return {job.NoticeText(), job.GetCapacityMB()};
}

// `out` is `head` followed by one line per rate label with a measured rate,
// and the version line.
void ExpectFinalText(const std::string& out, const std::string& head,
                     const std::vector<std::string>& rateLabels, char decimal) {
  // Guards the substr calls below: out.substr(head.size()) would throw std::out_of_range if the
  // output were shorter than the head.
  ASSERT_GE(out.size(), head.size()) << out;
  EXPECT_EQ(out.substr(0, head.size()), head);
  // German output uses a decimal comma, Russian and English a decimal point. The fraction is
  // optional, so a whole-number rate such as "12 MByte/s" also matches.
  const std::string number = decimal == ',' ? "[0-9]+(,[0-9]+)?" : "[0-9]+(\\.[0-9]+)?";
  std::string pattern;
  // Each label becomes one line, in the given order. For example, {"Schreibrate: ", "Leserate: "}
  // with ',' matches "Schreibrate: 512,3 MByte/s\nLeserate: 1,2 GByte/s\nZandrel v1.4\n".
  for (const auto& label : rateLabels) pattern += label + number + " [KMG]Byte/s\n";
  pattern += "Zandrel v1\\.4\n";
  const std::string tail = out.substr(head.size());
  // regex_match must cover the whole tail, so any extra or reordered closing line fails.
  EXPECT_TRUE(std::regex_match(tail, std::regex(pattern))) << "closing lines:\n" << tail;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// std::regex's ^ matches only at the start of the text, so the explicit "\n" alternative lets the
// pattern start on any line. The trailing "\n" makes it run to that line's end.
bool ContainsLine(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex("(^|\n)" + pattern + "\n"));
}

// Reads 8 bytes in host byte order. A short read is only recorded as a failure, and the word then
// stays 0.
uint64_t ReadWord(int fd, uint64_t offset) {
  uint64_t word = 0;
  EXPECT_EQ(::pread(fd, &word, sizeof word, static_cast<off_t>(offset)), 8);
  return word;
}

TEST(CliRun, CleanWriteThenVerifyPrintsTheDialogsFinalTexts) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  // Asks the engine about the same 8 MByte that the write below is given with --mb.
  const VolumeFacts facts = FactsFor(folder.target(), 8);

  const CliResult write = RunCli({"write", "--system-disk", dir, "--mb", "8"}, folder.output());
  ASSERT_EQ(write.status, kExitOk) << write.err;
  TestProgress written;
  // Only the write start is set and every other field stays default, for a clean write-then-verify
  // run. The expected text comes from the same builder the program uses, with its line breaks
  // turned into "\n".
  written.m_writeStarted = true;
  ExpectFinalText(write.out, ToUnixLineBreaks(BuildSuccessText(written, facts.notice)),
                  {"Schreibrate: ", "Leserate: "}, ',');
  // The capacity warning goes to stderr, never into the final text on stdout.
  EXPECT_TRUE(Contains(write.err, CapacityWarningText(8, facts.capacityMB) + "\n")) << write.err;
  // The write's progress line may end at any percentage, but the verify line has to reach 100 %.
  EXPECT_TRUE(ContainsLine(write.err, "Schreiben: 8 MByte, [^\n]+, [0-9]+ %")) << write.err;
  EXPECT_TRUE(ContainsLine(write.err, "Prüfen: 8 MByte, [^\n]+, 100 %")) << write.err;
  // Entries are "name:size". 8 MByte is one file of 8 × 1048576 = 8388608 bytes.
  EXPECT_EQ(ListFolder(folder.target()), std::vector<std::string>{"1.zdl:8388608"});

  const CliResult verify = RunCli({"verify", dir}, folder.output());
  ASSERT_EQ(verify.status, kExitOk) << verify.err;
  ExpectFinalText(verify.out, ToUnixLineBreaks(BuildSuccessText(TestProgress{}, facts.notice)),
                  {"Leserate: "}, ',');
  // A verify run on its own writes nothing, so no write progress line may appear.
  EXPECT_FALSE(Contains(verify.err, "Schreiben:")) << verify.err;
}

TEST(CliRun, VerifyReportsOneSlightlyChangedSectorWithItsFirstError) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  ASSERT_EQ(RunCli({"write", "--system-disk", dir, "--mb", "8"}, folder.output()).status, kExitOk);

  // One bit of the byte at 3 MByte + 0x3eb: the word at offset 0x3003e8.
  const uint64_t wordOffset = 3 * MBYTE + 0x3e8;
  const int fd = ::open((folder.target() / "1.zdl").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The word is read before the flip, to become the report's expected value.
  const uint64_t expected = ReadWord(fd, wordOffset);
  unsigned char byte = 0;
  // The flipped byte is at wordOffset + 3: 0x300000 + 0x3e8 + 3 = 0x3003eb. XOR with 0x10 changes
  // one bit of it.
  ASSERT_EQ(::pread(fd, &byte, 1, static_cast<off_t>(wordOffset + 3)), 1);
  byte ^= 0x10;
  ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(wordOffset + 3)), 1);
  // Re-read after the change to get the found value the report must show.
  const uint64_t found = ReadWord(fd, wordOffset);
  // Flushes the change to the file before another process verifies it.
  ASSERT_EQ(::fsync(fd), 0);
  ::close(fd);

  const CliResult verify = RunCli({"verify", dir}, folder.output());
  // A single wrong sector is enough for the defective exit status.
  ASSERT_EQ(verify.status, kExitDefective) << verify.err;
  // The reported offset is the start of the changed 8-byte word (…3e8), not the changed byte
  // (…3eb), printed with 16 hex digits.
  EXPECT_TRUE(Contains(verify.out, "\nErster Fehler bei Offset: 0x00000000003003e8\n")) << verify.out;

  TestProgress result;
  // Of the 8 units' sectors, all but one are ok, and that one counts as slightly changed.
  result.m_sectorsOk = 8 * SECTORS_PER_UNIT - 1;
  result.m_sectorsSlightlyChanged = 1;
  result.m_errorFound = true;
  result.m_firstErrorOffset = wordOffset;
  result.m_firstErrorExpected = expected;
  result.m_firstErrorFound = found;
  const VolumeFacts facts = FactsFor(folder.target(), 8);
  ExpectFinalText(verify.out,
                  ToUnixLineBreaks(BuildDefectReport(result, std::nullopt, facts.notice)),
                  {"Leserate: "}, ',');

  const CliResult json = RunCli({"--json", "verify", dir}, folder.output());
  ASSERT_EQ(json.status, kExitDefective) << json.err;
  const auto document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["result"], "defective");
  EXPECT_EQ(document["sectors"]["ok"], 8 * SECTORS_PER_UNIT - 1);
  EXPECT_EQ(document["sectors"]["slightly_changed"], 1);
  EXPECT_EQ(document["sectors"]["corrupted"], 0);
  EXPECT_EQ(document["sectors"]["overwritten"], 0);
  EXPECT_EQ(document["sectors"]["aliased"], 0);
  // lost is 1, the one sector that is not ok, even though it is already counted as slightly
  // changed.
  EXPECT_EQ(document["sectors"]["lost"], 1);
  EXPECT_EQ(document["first_error"]["offset"], wordOffset);
  // Expected and found appear in JSON as 16-digit hex strings, while the offset is a plain number.
  EXPECT_EQ(document["first_error"]["expected"], FormatText("0x%016llx", expected));
  EXPECT_EQ(document["first_error"]["found"], FormatText("0x%016llx", found));
  EXPECT_EQ(document["failure"], nullptr);
}

TEST(CliRun, JsonDocumentCarriesTheRunAndItsReport) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  // The CSV goes to the output folder, away from the target that receives the test files.
  const std::filesystem::path csv = folder.output() / "speed.csv";
  const CliResult run =
      RunCli({"write", "--system-disk", dir, "--mb", "4", "--json", "--speed-csv", csv.string()}, folder.output());
  ASSERT_EQ(run.status, kExitOk) << run.err;

  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["version"], "1.4");
  EXPECT_EQ(document["command"], "write");
  EXPECT_EQ(document["target"], dir);
  EXPECT_EQ(document["language"], "de");
  EXPECT_EQ(document["amount_mb"], 4);
  for (const char* phase : {"write", "verify"}) {
    SCOPED_TRACE(phase);
    const auto& figures = document["phases"][phase];
    EXPECT_EQ(figures["started"], true);
    EXPECT_EQ(figures["mbytes"], 4);
    EXPECT_GT(figures["seconds"].get<double>(), 0.0);
    // Rate times duration must give back the 4 MByte, to within one byte.
    EXPECT_NEAR(figures["bytes_per_second"].get<double>() * figures["seconds"].get<double>(),
                4.0 * MBYTE, 1.0);
    // Buckets that cover the 4 MByte, each with its own rate (this fast
    // folder merges them: see SpeedSeries::Smoothed).
    const auto& speed = figures["speed"];
    const uint64_t bucketMB = speed["bucket_mb"];
    ASSERT_TRUE(bucketMB == 1 || bucketMB == 2 || bucketMB == 4) << bucketMB;
    // The series has one entry per bucket. For example, with 2 MByte buckets there are 4 / 2 = 2
    // entries.
    ASSERT_EQ(speed["series"].size(), 4 / bucketMB);
    // Each entry starts with its start position in MByte, so the last starts at 4 − bucketMB, e.g.
    // 2.
    EXPECT_EQ(speed["series"].back()[0], 4 - bucketMB);
    EXPECT_GT(speed["min"].get<double>(), 0.0);
    EXPECT_LE(speed["min"].get<double>(), speed["median"].get<double>());
    EXPECT_LE(speed["median"].get<double>(), speed["max"].get<double>());
  }
  EXPECT_EQ(document["early_warning"], nullptr);
  const std::string table = ReadWholeFile(csv);
  // The CSV has a header, then one to four rows at positions 0 to 3 MByte, with both rates to two
  // decimals.
  EXPECT_TRUE(std::regex_match(
      table, std::regex("position_mb,write_mb_s,read_mb_s\n(([0-3]),[0-9]+\\.[0-9]{2},[0-9]+\\.[0-9]{2}\n){1,4}")))
      << table;
  // A clean 4 MByte run has every sector of its 4 units ok.
  EXPECT_EQ(document["sectors"]["ok"], 4 * SECTORS_PER_UNIT);
  EXPECT_EQ(document["sectors"]["lost"], 0);
  EXPECT_EQ(document["first_error"], nullptr);
  EXPECT_EQ(document["failure"], nullptr);
  EXPECT_EQ(document["failure_detail"], nullptr);
  EXPECT_EQ(document["notice"], ToUnixLineBreaks(*FactsFor(folder.target(), 4).notice));
  EXPECT_EQ(document["result"], "ok");
  // The text report goes to stderr instead, after the progress lines.
  const std::string report = document["report"];
  ASSERT_FALSE(report.empty());
  ASSERT_GE(run.err.size(), report.size());
  EXPECT_EQ(run.err.substr(run.err.size() - report.size()), report);

  // The status command also accepts --json after the folder.
  const CliResult status = RunCli({"status", dir, "--json"}, folder.output());
  ASSERT_EQ(status.status, kExitOk) << status.err;
  const auto state = nlohmann::json::parse(status.out);
  EXPECT_EQ(state["command"], "status");
  EXPECT_EQ(state["outcome"], "test_data_present");
  EXPECT_EQ(state["test_data_mb"], 4);
  // The status sentence is German here because no language was chosen.
  EXPECT_EQ(state["status"], "4 MByte Testdaten vorhanden.");
}

TEST(CliRun, SecondLanguageSelectsEveryText) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  // Language 1 makes the in-process builders produce the texts that --lang ru selects. The scope's
  // destructor resets it for later tests.
  LanguageScope russian(1);
  const VolumeFacts facts = FactsFor(folder.target(), 2);

  const CliResult write = RunCli({"--lang", "ru", "write", "--system-disk", dir, "--mb", "2"}, folder.output());
  ASSERT_EQ(write.status, kExitOk) << write.err;
  TestProgress written;
  written.m_writeStarted = true;
  // Russian rates use a decimal point.
  ExpectFinalText(write.out, ToUnixLineBreaks(BuildSuccessText(written, facts.notice)),
                  {"Скорость записи: ", "Скорость чтения: "}, '.');
  EXPECT_TRUE(Contains(write.err, CapacityWarningText(2, facts.capacityMB))) << write.err;
  EXPECT_TRUE(ContainsLine(write.err, "Запись: 2 MByte, [^\n]+, [0-9]+ %")) << write.err;
  EXPECT_TRUE(ContainsLine(write.err, "Проверка: 2 MByte, [^\n]+, 100 %")) << write.err;

  // --lang is also accepted after the command word.
  const CliResult status = RunCli({"status", "--lang", "ru", dir}, folder.output());
  EXPECT_EQ(status.status, kExitOk);
  EXPECT_TRUE(std::regex_match(
      status.out, std::regex("Весь доступный объём \\([0-9]+ MByte\\)\n"
                             "Записанные тестовые данные: 2 МБайт\\.\n")))
      << status.out;
}

TEST(CliRun, EnglishSelectsEveryTextAndTheDecimalPoint) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  // Language 2 is the one --lang en selects. The literal English texts below are checked against
  // it.
  LanguageScope english(2);
  const VolumeFacts facts = FactsFor(folder.target(), 2);
  // The engine's notice that only part of the medium is tested, in English.
  const std::string notice =
      facts.notice ? "Warning: only 2 of " + std::to_string(facts.capacityMB) + " MByte tested.\n" : "";
  // Ties the hand-written English notice to the engine's own text, so the literal texts below stay
  // in step with the engine.
  ASSERT_EQ(ToUnixLineBreaks(facts.notice.value_or("")), notice);

  const CliResult write = RunCli({"--lang", "en", "write", "--system-disk", dir, "--mb", "2"}, folder.output());
  ASSERT_EQ(write.status, kExitOk) << write.err;
  ExpectFinalText(write.out,
                  notice +
                      "Done, no errors found.\n"
                      "You can now delete the test files *.zdl or verify them\n"
                      "again as often as you like.\n",
                  {"Write rate: ", "Read rate: "}, '.');
  EXPECT_TRUE(Contains(write.err, "Warning: only 2 MByte will be tested, but the medium has a total capacity of " +
                                      std::to_string(facts.capacityMB) + " MByte."))
      << write.err;
  EXPECT_TRUE(ContainsLine(write.err, "Write: 2 MByte, [^\n]+, [0-9]+ %")) << write.err;
  EXPECT_TRUE(ContainsLine(write.err, "Verify: 2 MByte, [^\n]+, 100 %")) << write.err;

  // Options may also follow the folder.
  const CliResult verify = RunCli({"verify", dir, "--lang", "en"}, folder.output());
  ASSERT_EQ(verify.status, kExitOk) << verify.err;
  // The verify text stops after the success line, with no hint about deleting the files.
  ExpectFinalText(verify.out, notice + "Done, no errors found.\n", {"Read rate: "}, '.');

  const CliResult json = RunCli({"--lang", "en", "--json", "status", dir}, folder.output());
  EXPECT_EQ(nlohmann::json::parse(json.out)["language"], "en");
  // The status sentence follows the chosen language too.
  EXPECT_EQ(nlohmann::json::parse(json.out)["status"], "2 MByte of test data present.");
}

// Which outcome wins when several apply; the exit status and the JSON
// result word always agree.
TEST(CliRun, ExitStatusFollowsTheOutcome) {
  // Each case sets which outcomes apply and gives the exit status and JSON word expected.
  struct Case {
    const char* name;
    bool stopped;
    bool wrongSectors;
    bool failed;
    int status;
    const char* word;
  };
  // Precedence: stopping beats everything else, wrong sectors beat a failure, and a failure alone
  // gives "failed".
  const Case cases[] = {
      {"clean", false, false, false, kExitOk, "ok"},
      {"wrong sectors", false, true, false, kExitDefective, "defective"},
      {"wrong sectors and a failure", false, true, true, kExitDefective, "defective"},
      {"failure alone", false, false, true, kExitFailed, "failed"},
      {"stopped after a failure and wrong sectors", true, true, true, kExitStopped, "stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome;
    outcome.stopped = c.stopped;
    // A stop sets both the outcome flag and the snapshot's abort flag, as a real run would.
    outcome.snapshot.m_abort = c.stopped;
    if (c.wrongSectors) outcome.snapshot.m_sectorsCorrupted = 1;
    // A non-empty error text is what marks a run as failed.
    if (c.failed) outcome.errorText = "Fehler\r\n";
    EXPECT_EQ(ExitStatusOf(outcome), c.status);
    EXPECT_STREQ(ResultWordOf(outcome), c.word);
  }
}

// A CSV under a name that a test file or the canary may take would break
// the run or leave a set that cannot be verified: refused before anything
// is written, however the folder is spelled.
TEST(CliRun, SpeedCsvNamingAFileOfTheRunIsRefused) {
  // Test-file names in any case ("17.ZDL"), plus the canary's name pattern.
  for (const char* name : {"1.zdl", "2.zdl", "17.ZDL", "zandrel-canary-0123456789abcdef.tmp"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    const std::string dir = folder.target().string();
    const CliResult run =
        RunCli({"write", "--system-disk", dir, "--mb", "2", "--speed-csv", dir + "/./" + name}, folder.output());
    EXPECT_EQ(run.status, kExitRefused);
    EXPECT_TRUE(Contains(run.err, "--speed-csv")) << run.err;
    // An empty target shows the refusal came before any file was created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.target()));
  }
}

// A canary that a killed run left: the status names it, the next write
// removes it and nothing else.
TEST(CliRun, LeftoverCanaryIsListedThenRemovedByTheNextWrite) {
  TempFolder folder;
  const std::string dir = folder.target().string();
  // This name has the canary form of a 16-hex-digit tail. The two other files below lack it and
  // must survive.
  const std::string leftover = "zandrel-canary-0123456789abcdef.tmp";
  for (const std::string& name : {leftover, std::string("zandrel-canary-mine.tmp"), std::string("a.tmp")}) {
    std::ofstream(folder.target() / name) << "x";
  }
  const CliResult status = RunCli({"status", dir, "--json"}, folder.output());
  ASSERT_EQ(status.status, kExitOk) << status.err;
  // Only the name of the canary form is listed as a leftover.
  EXPECT_EQ(nlohmann::json::parse(status.out)["leftovers"], nlohmann::json::array({leftover}));
  const CliResult text = RunCli({"status", dir}, folder.output());
  // The text status names the leftover in German.
  EXPECT_TRUE(Contains(text.out, "Übrig von einem abgebrochenen Test: " + leftover)) << text.out;

  // A small write is enough to trigger the cleanup.
  const CliResult write = RunCli({"write", "--system-disk", dir, "--mb", "1"}, folder.output());
  ASSERT_EQ(write.status, kExitOk) << write.err;
  EXPECT_FALSE(std::filesystem::exists(folder.target() / leftover));
  // A lookalike name and an unrelated .tmp file are left alone.
  EXPECT_TRUE(std::filesystem::exists(folder.target() / "zandrel-canary-mine.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder.target() / "a.tmp"));
}

}  // namespace
}  // namespace zandrel::cli::test
