// The --json documents: one per command, on stdout.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/test_run.h"
#include "engine/front/target_status.h"

namespace zandrel::cli {

struct CommandContext {
  std::string command;   // "write", "verify", "status"
  std::string target;    // DIR as given
  std::string language;  // "de", "ru"
};

// A write or verify run. `report` is the text report as printed (null for a
// stopped run, which has none).
nlohmann::ordered_json RunDocument(const CommandContext& context, const RunOutcome& outcome,
                                   const std::optional<std::string>& report);

nlohmann::ordered_json StatusDocument(const CommandContext& context, const TargetStatus& status);

}  // namespace zandrel::cli
