#include "cli/exit_status.h"
#include "cli/probe_command.h"

namespace zandrel::cli {

// The command line does not offer the probe on Windows yet.
int ProbeCommand(const CliOptions&) { return kExitRefused; }

}  // namespace zandrel::cli
