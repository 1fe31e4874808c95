/*
 * Carries out the status and test commands on the one CTestJob and hands probe to its own command.
 * RunCommand resolves the target folder, sets it on the job and builds the CommandContext that
 * every JSON document starts from. TestCommand then runs the start checks, sets up the optional
 * speed CSV, runs the test and maps the outcome to an exit status. With --json, report texts meant
 * for a person go to stderr so that the document stands alone on stdout.
 */
#include "cli/commands.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "cli/cli_texts.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/json_result.h"
#include "cli/line_breaks.h"
#include "cli/probe_command.h"
#include "cli/progress_printer.h"
#include "cli/speed_csv.h"
#include "cli/test_run.h"
#include "engine/text_format.h"
#include "platform/folder_path.h"
#include "run/start_checks.h"
#include "run/target_status.h"

namespace zandrel::cli {

namespace {

// Every line printed goes through the line-break conversion, so system texts ending in "\r\n"
// reach the terminal with "\n" alone.
void PrintLine(std::FILE* out, const std::string& text) {
  WriteText(out, ToUnixLineBreaks(text) + "\n");
}

void PrintJson(const nlohmann::ordered_json& document) {
  // The documents carry only valid UTF-8 (JsonText); should a byte slip
  // through anyway, it becomes U+FFFD rather than an abort after the run.
  PrintLine(stdout, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

int StatusCommand(CTestJob& job, const CommandContext& context, const CliOptions& options) {
  const TargetStatus status = QueryTargetStatus(job);
  if (options.json) {
    PrintJson(StatusDocument(context, status));
  } else {
    PrintLine(stdout, status.freeSpaceCaption);
    PrintLine(stdout, status.statusLine);
    if (!status.leftoverLine.empty()) PrintLine(stdout, status.leftoverLine);
  }
  // Only an unreadable target refuses; every other outcome, including no target or leftover files,
  // exits 0.
  return status.outcome == TargetOutcome::kUnreadable ? kExitRefused : kExitOk;
}

int TestCommand(CTestJob& job, const CommandContext& context, const CliOptions& options) {
  const bool write = options.command == "write";
  StartRequest request;
  request.write = write;
  // Without --mb the run takes all free space and typedMB is 0.
  request.allFreeSpace = !options.mb.has_value();
  request.typedMB = options.mb.value_or(0);
  request.endless = options.endless;
  request.stopAtFirstSign = options.stopAtFirstSign;
  const StartDecision decision = CheckStart(job, request);
  if (decision.Refused()) {
    PrintLine(stderr, *decision.refusal);
    // The free space is shown after a refusal only when the check measured it.
    if (decision.freeMB) PrintLine(stderr, FreeSpaceCaption(*decision.freeMB));
    return kExitRefused;
  }
  // Filling the disk the system runs from can stop it: only when asked for.
  if (decision.systemVolume && !options.systemDisk) {
    PrintLine(stderr, SystemVolumeRefusal());
    return kExitRefused;
  }
  // Checked only when both a CSV path and a target folder exist; the refusal text names the CSV
  // path.
  if (options.speedCsv && job.TargetDir() && SpeedCsvTakesRunName(*options.speedCsv, *job.TargetDir())) {
    PrintLine(stderr, FormatText(SpeedCsvTakesRunNameText(), *options.speedCsv));
    return kExitRefused;
  }

  // After the start checks, so that a refused run leaves no file behind.
  std::unique_ptr<SpeedCsvFile> speedCsv;
  if (options.speedCsv) {
    std::string message;
    speedCsv = SpeedCsvFile::Create(*options.speedCsv, &message);
    if (!speedCsv) {
      PrintLine(stderr, message);
      return kExitRefused;
    }
  }

  ProgressPrinter progress(stderr, IsTerminal(stderr));
  if (decision.capacityWarning) progress.Note(*decision.capacityWarning);

  const TestRunResult run = RunTest(job, decision, progress);
  const RunOutcome& outcome = run.outcome;
  bool csvWritten = true;
  if (speedCsv) {
    std::string message;
    // The CSV is filled from the outcome's speed series even for a stopped run, because this
    // happens before the stopped branch returns.
    csvWritten = speedCsv->Fill(outcome.speed, outcome.snapshot.m_perfFrequency, &message);
    if (!csvWritten) PrintLine(stderr, message);
  }
  if (outcome.stopped) {
    if (options.json) {
      PrintJson(RunDocument(context, outcome, std::nullopt));
    } else if (const auto note = StoppedNote(outcome)) {
      PrintLine(stdout, *note);
    }
    return kExitStopped;
  }
  const std::string report = ToUnixLineBreaks(run.finalText);
  if (options.json) {
    // The report goes to stderr here so that stdout holds the JSON document alone, which carries
    // the same report.
    WriteText(stderr, report);
    PrintJson(RunDocument(context, outcome, report));
  } else {
    WriteText(stdout, report);
  }
  const int status = ExitStatusOf(outcome);
  // A CSV that could not be written only turns a clean result into kExitFailed: kExitOk becomes 2,
  // while kExitDefective stays 1.
  return !csvWritten && status == kExitOk ? kExitFailed : status;
}

}  // namespace

int RunCommand(CTestJob& job, const CliOptions& options) {
  // The probe works on a device, not a folder, so it skips target resolution and the job.
  if (options.command == "probe") return ProbeCommand(options);
  // Messages name the folder the system tests ("E:/x/" is "E:\x\").
  const std::string target = ResolvedFolderPath(options.target);
  job.SetTargetDir(target.c_str());
  const CommandContext context{options.command, target, options.language};
  if (options.command == "status") return StatusCommand(job, context, options);
  const int status = TestCommand(job, context, options);
  // A long run ends while the user looks elsewhere; a refusal is at once.
  if (options.bell && status != kExitRefused && IsTerminal(stdout)) {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
  return status;
}

}  // namespace zandrel::cli
