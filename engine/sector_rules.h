// Rules on sectors that more than one place needs: the classification of
// the verify, the early warning's samples, the reports and the front ends.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/test_job.h"

namespace zandrel {

// A sector that is, word for word, the pattern of another sector-aligned
// offset was overwritten by that sector's data: the medium stores both in
// one place. Returns that offset, or nothing. `sector` holds 64 words.
std::optional<uint64_t> OverwrittenBy(const uint64_t* sector, uint64_t expectedOffset);

// Sectors found wrong: overwritten, slightly changed or corrupted. Absurd
// counts saturate at 2^64 - 1 instead of wrapping to a small, plausible one.
uint64_t LostSectors(const TestProgress& snapshot);

// Wrong sectors found: the first error was recorded or a count is set.
bool FoundWrongSectors(const TestProgress& snapshot);

}  // namespace zandrel
