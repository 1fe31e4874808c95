// Runs one prepared test job to its end the way the progress dialog does:
// PrepareRun, start the worker, refresh the progress once a second, pass a
// stop signal on as m_abort, and wait for WM_JOB_DONE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/progress_printer.h"
#include "engine/test_job.h"

namespace zandrel::cli {

struct RunOutcome {
  TestProgress snapshot;  // taken after WM_JOB_DONE
  std::optional<std::string> errorText;
  std::optional<std::string> notice;
  uint64_t requestedMB = 0;
  bool stopped = false;  // the snapshot's m_abort: no report
  // --stop-at-first-sign met a damaged sample: the run counts as defective.
  bool endedAtFirstSign = false;
  SpeedSeries speed;  // taken after WM_JOB_DONE
};

// The job's parameters (target, amount, mode) are set by the caller. Blocks
// until the worker has posted its end; SIGINT and SIGTERM are handled while
// it runs.
RunOutcome RunTest(CTestJob& job, ProgressPrinter& progress);

// The final text of the progress dialog's result box for a run that was not
// stopped (BuildFinalText).
std::string FinalText(const RunOutcome& outcome);

// Wrong sectors found: the first error was recorded or a lost count is set.
bool FoundWrongSectors(const TestProgress& snapshot);

// The exit status and the result word of the JSON document.
int ExitStatusOf(const RunOutcome& outcome);
const char* ResultWordOf(const RunOutcome& outcome);

}  // namespace zandrel::cli
