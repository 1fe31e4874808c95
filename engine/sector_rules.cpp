/*
 * Finds the sector whose data overwrote a sector, and sums and tests a snapshot's wrong-sector
 * counts.
 */
#include "engine/sector_rules.h"

#include <limits>

#include "engine/kernels/pattern_kernels.h"
#include "engine/units.h"
#include "engine/word_order.h"

namespace zandrel {

namespace {

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // With a = 2^64 - 2 and b = 5, a exceeds kMax - b, so kMax is returned.
  return a > kMax - b ? kMax : a + b;
}

}  // namespace

std::optional<uint64_t> OverwrittenBy(const uint64_t* sector, uint64_t expectedOffset) {
  const uint64_t word0 = LittleEndianWord(sector[0]);
  uint32_t ignored = 0;
  // Word 0 is the candidate offset: it must differ from the expected one, be sector-aligned, and
  // the sector must match the pattern that starts at it.
  if (word0 == expectedOffset || (word0 & (SECTOR_BYTES - 1)) != 0 ||
      kernels::FindDamagedSectors(sector, 1, word0, &ignored) != 0) {
    return std::nullopt;
  }
  return word0;
}

uint64_t LostSectors(const TestProgress& snapshot) {
  return SaturatingAdd(SaturatingAdd(snapshot.m_sectorsOverwritten, snapshot.m_sectorsSlightlyChanged),
                       snapshot.m_sectorsCorrupted);
}

bool FoundWrongSectors(const TestProgress& snapshot) {
  return snapshot.m_errorFound || snapshot.m_sectorsOverwritten != 0 ||
         snapshot.m_sectorsSlightlyChanged != 0 || snapshot.m_sectorsCorrupted != 0;
}

}  // namespace zandrel
