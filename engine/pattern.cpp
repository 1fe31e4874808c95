#include "engine/test_job.h"
#include "engine/word_order.h"

namespace zandrel {

void CTestJob::FillPattern(uint64_t offset) {
  auto* words = reinterpret_cast<uint64_t*>(m_buffer.get());
  uint64_t s = offset;
  for (uint64_t sector = 0; sector < SECTORS_PER_UNIT; ++sector) {
    uint64_t* out = words + sector * (SECTOR_BYTES / 8);
    uint64_t x = s;
    out[0] = LittleEndianWord(x);
    for (int k = 1; k < 64; ++k) {
      x = NextPatternWord(x);
      out[k] = LittleEndianWord(x);
    }
    s += SECTOR_BYTES;
  }
}

}  // namespace zandrel
