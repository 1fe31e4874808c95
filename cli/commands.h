// The three commands of zandrel-cli on the program's one job, g_testJob.
#pragma once

#include "cli/command_line.h"

namespace zandrel::cli {

// Runs the parsed command and returns the exit status (exit_status.h).
int RunCommand(const CliOptions& options);

}  // namespace zandrel::cli
