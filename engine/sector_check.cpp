/*
 * Checks a unit read back against the test pattern: the kernels pick the damaged sectors, runs of
 * intact ones are counted in bulk, and each damaged sector has its wrong bits counted and is
 * sorted into overwritten, slightly changed or corrupted.
 */
#include <bit>

#include "engine/kernels/pattern_kernels.h"
#include "engine/sector_classifier.h"
#include "engine/sector_rules.h"
#include "engine/test_job.h"
#include "engine/word_order.h"

namespace zandrel {

void CTestJob::CheckBuffer(uint64_t offset) { m_classifier.CheckUnit(m_buffer.get(), offset); }

void SectorClassifier::CheckUnit(const unsigned char* unit, uint64_t offset) {
  const auto* words = reinterpret_cast<const uint64_t*>(unit);
  uint32_t damaged[SECTORS_PER_UNIT];
  const size_t damagedCount =
      kernels::FindDamagedSectors(words, SECTORS_PER_UNIT, offset, damaged);

  // An intact sector would only add 1 to m_sectorsOk, so each run of intact
  // sectors is counted with one lock, before the damaged sector after it:
  // a snapshot still sees the sectors counted in order.
  uint64_t counted = 0;
  // Counts the sectors from counted up to end as intact, assuming end is never below counted. With
  // damaged sector 5 first, five intact are counted, sector 5 is classified and counted becomes 6.
  const auto countIntactUpTo = [&](uint64_t end) {
    if (end == counted) return;
    m_board.CountIntact(end - counted);
  };
  for (size_t d = 0; d < damagedCount; ++d) {
    const uint64_t i = damaged[d];
    countIntactUpTo(i);
    ClassifySector(words + i * (SECTOR_BYTES / 8), offset + SECTOR_BYTES * i);
    counted = i + 1;
  }
  countIntactUpTo(SECTORS_PER_UNIT);
}

void SectorClassifier::ClassifySector(const uint64_t* sector, uint64_t expectedOffset) {
  const int wrongBits = CountWrongBits(sector, expectedOffset, expectedOffset);
  if (wrongBits == 0) {
    m_board.CountIntact(1);
    return;
  }

  if (const std::optional<uint64_t> foreign = OverwrittenBy(sector, expectedOffset)) {
    m_foreignOffsets.Insert(*foreign);
    m_board.CountOverwritten(m_foreignOffsets.Size());
    return;
  }
  // The flag is true below 8 wrong bits: 3 wrong bits pass true, 12 pass false.
  m_board.CountChanged(wrongBits < 8);
}

int SectorClassifier::CountWrongBits(const uint64_t* sector, uint64_t position, uint64_t start) {
  uint64_t x = start;
  int sum = 0;
  for (int k = 0; k < 64; ++k) {
    // Word k is compared with the k-th pattern word after start, so a wrong word 3 is recorded at
    // position + 24.
    if (k > 0) x = NextPatternWord(x);
    const uint64_t found = LittleEndianWord(sector[k]);
    const uint64_t difference = found ^ x;
    if (difference != 0) {
      sum += std::popcount(difference);
      m_board.RecordFirstError(position + 8 * static_cast<uint64_t>(k), x, found);
    }
  }
  return sum;
}

}  // namespace zandrel
