// The three commands of zandrel-cli on the program's one job.
#pragma once

#include "cli/command_line.h"
#include "engine/test_job.h"

namespace zandrel::cli {

// Runs the parsed command on `job` and returns the exit status
// (exit_status.h).
int RunCommand(CTestJob& job, const CliOptions& options);

}  // namespace zandrel::cli
