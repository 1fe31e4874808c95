#include "cli/commands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/json_result.h"
#include "cli/line_breaks.h"
#include "cli/progress_printer.h"
#include "cli/test_run.h"
#include "engine/front/start_checks.h"
#include "engine/front/target_status.h"
#include "engine/global_job.h"

namespace zandrel::cli {

namespace {

// A folder the command can use: it exists, is a folder, and the process may
// list it (and, to write, create files in it). The engine's own queries
// would read a missing or unlistable folder as one without test files.
bool IsUsableFolder(const std::string& path, bool forWriting) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_directory(path, error)) return false;
  const int mode = R_OK | X_OK | (forWriting ? W_OK : 0);
  return ::access(path.c_str(), mode) == 0;
}

void PrintLine(std::FILE* out, const std::string& text) {
  std::fprintf(out, "%s\n", ToUnixLineBreaks(text).c_str());
}

void PrintJson(const nlohmann::ordered_json& document) {
  // The documents carry only valid UTF-8 (JsonText); should a byte slip
  // through anyway, it becomes U+FFFD rather than an abort after the run.
  PrintLine(stdout, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

int StatusCommand(CTestJob& job, const CommandContext& context, const CliOptions& options) {
  const TargetStatus status =
      IsUsableFolder(options.target, false) ? QueryTargetStatus(job) : UnreadableTargetStatus();
  if (options.json) {
    PrintJson(StatusDocument(context, status));
  } else {
    PrintLine(stdout, status.freeSpaceCaption);
    PrintLine(stdout, status.statusLine);
  }
  return status.outcome == TargetOutcome::kUnreadable ? kExitRefused : kExitOk;
}

int TestCommand(CTestJob& job, const CommandContext& context, const CliOptions& options) {
  const bool write = options.command == "write";
  if (!IsUsableFolder(options.target, write)) {
    PrintLine(stderr, AccessErrorText());
    return kExitRefused;
  }
  StartRequest request;
  request.write = write;
  request.allFreeSpace = !options.mb.has_value();
  request.typedMB = options.mb.value_or(0);
  const StartDecision decision = CheckStart(job, request);
  if (decision.Refused()) {
    PrintLine(stderr, *decision.refusal);
    if (decision.freeMB) PrintLine(stderr, FreeSpaceCaption(*decision.freeMB));
    return kExitRefused;
  }

  ProgressPrinter progress(stderr, ::isatty(STDERR_FILENO) == 1);
  if (decision.capacityWarning) progress.Note(*decision.capacityWarning);
  job.m_write = write;
  job.m_verify = true;
  job.m_endless = options.endless;

  const TestRunResult run = RunTest(job, decision, progress);
  const RunOutcome& outcome = run.outcome;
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
    std::fputs(report.c_str(), stderr);
    PrintJson(RunDocument(context, outcome, report));
  } else {
    std::fputs(report.c_str(), stdout);
  }
  return ExitStatusOf(outcome);
}

}  // namespace

int RunCommand(const CliOptions& options) {
  CTestJob& job = g_testJob;
  job.SetTargetDir(options.target.c_str());
  const CommandContext context{options.command, options.target, options.language};
  if (options.command == "status") return StatusCommand(job, context, options);
  return TestCommand(job, context, options);
}

}  // namespace zandrel::cli
