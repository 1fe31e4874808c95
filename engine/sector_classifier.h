// Sorts the sectors read back into intact, overwritten by another sector's
// data, slightly changed and corrupted, counts them on the progress board and
// keeps the set of foreign offsets that overwrote them. Worker thread only.
#pragma once

#include <cstdint>

#include "engine/foreign_offset_set.h"
#include "engine/progress_board.h"

namespace zandrel {

class SectorClassifier {
 public:
  explicit SectorClassifier(ProgressBoard& board) : m_board(board) {}
  SectorClassifier(const SectorClassifier&) = delete;
  SectorClassifier& operator=(const SectorClassifier&) = delete;

  // Empties the set of foreign offsets before a verify pass over
  // `expectedSectors` sectors (0 when unknown or too many to count).
  void StartPass(uint64_t expectedSectors) { m_foreignOffsets.Clear(expectedSectors); }

  // Classifies the 2048 sectors of `unit` (1 MByte at test data offset
  // `offset`): intact sectors are found by the vector kernels and counted in
  // runs, every other sector goes through ClassifySector in order.
  void CheckUnit(const unsigned char* unit, uint64_t offset);
  void ClassifySector(const uint64_t* sector, uint64_t expectedOffset);

  ForeignOffsetSet& ForeignOffsets() { return m_foreignOffsets; }

 private:
  int CountWrongBits(const uint64_t* sector, uint64_t position, uint64_t start);

  ProgressBoard& m_board;
  ForeignOffsetSet m_foreignOffsets;
};

}  // namespace zandrel
