// The early warning's text (engine/early_warning.h), in the manner of the
// notice: what a sample read back during the write phase showed and what it
// means. Each front end adds the line that says what to do next.
#pragma once

#include <string>

#include "engine/early_warning.h"

namespace zandrel {

// Two lines, each ending in "\r\n".
std::string BuildEarlyWarningText(const EarlyWarning& warning);

// What to do next, under the early warning. The progress dialog's: Cancel,
// then "Prüfen"; the command line's: Ctrl+C, then "zandrel-cli verify", or
// --stop-at-first-sign (one line, without its line break).
std::string EarlyWarningDialogAdvice();
const char* EarlyWarningCliAdvice();

}  // namespace zandrel
