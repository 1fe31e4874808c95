// The --json documents: one per command, on stdout.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/test_run.h"
#include "run/target_status.h"

namespace zandrel::cli {

struct CommandContext {
  std::string command;   // "write", "verify", "status"
  std::string target;    // DIR as given
  std::string language;  // "de", "ru", "en"
};

// A write or verify run. `report` is the text report as printed (null for a
// stopped run, which has none).
nlohmann::ordered_json RunDocument(const CommandContext& context, const RunOutcome& outcome,
                                   const std::optional<std::string>& report);

// A text for a JSON string. Valid UTF-8 stays as it is. A text with bytes
// that are not UTF-8 (a folder name from another system's encoding) gets
// each such byte as the four characters \xNN and each backslash doubled, so
// the original bytes can be read back.
std::string JsonText(std::string_view text);

nlohmann::ordered_json StatusDocument(const CommandContext& context, const TargetStatus& status);

}  // namespace zandrel::cli
