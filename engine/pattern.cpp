/*
 * Fills the job's buffer with one unit of pattern sectors, starting at `offset`, through whichever
 * kernel set is active.
 */
#include "engine/kernels/pattern_kernels.h"
#include "engine/test_job.h"

namespace zandrel {

void CTestJob::FillPattern(uint64_t offset) {
  kernels::FillPatternWords(reinterpret_cast<uint64_t*>(m_buffer.get()), SECTORS_PER_UNIT, offset);
}

}  // namespace zandrel
