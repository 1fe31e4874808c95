// Runs one test to its end on the run controller, as the progress dialog
// does: refresh the progress once a second, pass a stop signal on, and wait
// for the end of the run (and for the worker) before returning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/progress_printer.h"
#include "engine/test_job.h"
#include "run/run_controller.h"
#include "run/start_checks.h"

namespace zandrel::cli {

using zandrel::RunOutcome;

struct TestRunResult {
  RunOutcome outcome;
  // The final text of the progress dialog's result box; empty after a stop.
  std::string finalText;
};

// `decision` is CheckStart's accepted decision, with the run's parameters. Returns once the worker has
// ended; the stop signals are handled while it runs. `starter` starts the
// worker's thread (tests replace it).
TestRunResult RunTest(CTestJob& job, const StartDecision& decision, ProgressPrinter& progress,
                      RunController::ThreadStarter starter = &RunController::StartThread);

// What a stopped run prints in place of the report: how many wrong sectors
// the verify had found so far; nothing when it had found none.
std::optional<std::string> StoppedNote(const RunOutcome& outcome);

// The exit status and the result word of the JSON document, by the verdict.
int ExitStatusOf(const RunOutcome& outcome);
const char* ResultWordOf(const RunOutcome& outcome);

}  // namespace zandrel::cli
