#include <bit>

#include "engine/kernels/pattern_kernels.h"
#include "engine/sector_rules.h"
#include "engine/test_job.h"
#include "engine/word_order.h"

namespace zandrel {

void CTestJob::CheckBuffer(uint64_t offset) { CheckUnit(m_buffer.get(), offset); }

void CTestJob::CheckUnit(const unsigned char* unit, uint64_t offset) {
  const auto* words = reinterpret_cast<const uint64_t*>(unit);
  uint32_t damaged[SECTORS_PER_UNIT];
  const size_t damagedCount =
      kernels::FindDamagedSectors(words, SECTORS_PER_UNIT, offset, damaged);

  // An intact sector would only add 1 to m_sectorsOk, so each run of intact
  // sectors is counted with one lock, before the damaged sector after it:
  // a snapshot still sees the sectors counted in order.
  uint64_t counted = 0;
  const auto countIntactUpTo = [&](uint64_t end) {
    if (end == counted) return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_progress.m_sectorsOk += end - counted;
  };
  for (size_t d = 0; d < damagedCount; ++d) {
    const uint64_t i = damaged[d];
    countIntactUpTo(i);
    ClassifySector(words + i * (SECTOR_BYTES / 8), offset + SECTOR_BYTES * i);
    counted = i + 1;
  }
  countIntactUpTo(SECTORS_PER_UNIT);
}

void CTestJob::ClassifySector(const uint64_t* sector, uint64_t expectedOffset) {
  const int wrongBits = CountWrongBits(sector, expectedOffset, expectedOffset);
  if (wrongBits == 0) {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_progress.m_sectorsOk;
    return;
  }

  if (const std::optional<uint64_t> foreign = OverwrittenBy(sector, expectedOffset)) {
    m_foreignOffsets.Insert(*foreign);
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_progress.m_sectorsOverwritten;
    m_progress.m_sectorsAliased = m_foreignOffsets.Size();
    return;
  }

  std::lock_guard<std::mutex> lock(m_lock);
  if (wrongBits < 8) {
    ++m_progress.m_sectorsSlightlyChanged;
  } else {
    ++m_progress.m_sectorsCorrupted;
  }
}

int CTestJob::CountWrongBits(const uint64_t* sector, uint64_t position, uint64_t start) {
  uint64_t x = start;
  int sum = 0;
  for (int k = 0; k < 64; ++k) {
    if (k > 0) x = NextPatternWord(x);
    const uint64_t found = LittleEndianWord(sector[k]);
    const uint64_t difference = found ^ x;
    if (difference != 0) {
      sum += std::popcount(difference);
      RecordFirstError(position + 8 * static_cast<uint64_t>(k), x, found);
    }
  }
  return sum;
}

void CTestJob::RecordFirstError(uint64_t offset, uint64_t expected, uint64_t found) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_progress.m_errorFound) {
    m_progress.m_firstErrorOffset = offset;
    m_progress.m_firstErrorExpected = expected;
    m_progress.m_firstErrorFound = found;
    m_progress.m_errorFound = true;
  }
}

}  // namespace zandrel
