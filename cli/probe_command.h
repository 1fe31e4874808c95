// `zandrel-cli probe DEVICE`: the quick probe of a whole device (Linux).
#pragma once

#include "cli/command_line.h"

namespace zandrel::cli {

// Runs the probe (or, with --undo, only the undo of an interrupted one) and
// returns the exit status: 0 keeps what it claims, 1 counterfeit or
// defective, 2 could not finish, 3 refused, 130 stopped.
int ProbeCommand(const CliOptions& options);

}  // namespace zandrel::cli
