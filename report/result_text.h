// Pieces shared by the progress view and the final report; internal to the
// report library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/test_job.h"

namespace zandrel::detail {

// What replaces the result box after one update: the defect report once a
// wrong sector was recorded, else the failure text followed by the notice,
// else nothing (the box keeps what it shows).
std::optional<std::string> BuildResultText(const TestProgress& snapshot,
                                           const std::optional<std::string>& failureText,
                                           const std::optional<std::string>& notice);

// (done × 100 / total) rounded down and limited to 100; 0 when total is 0.
// Exact for every u64 input: neither the sum nor the product may wrap.
int ProgressPosition(uint64_t writtenMB, uint64_t verifiedMB, uint64_t totalMB);

}  // namespace zandrel::detail
