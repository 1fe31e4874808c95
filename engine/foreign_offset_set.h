// The distinct foreign offsets that a verify pass met, with their exact
// count, in memory that does not grow with the size of the damage.
//
// A counterfeit that wraps around leaves long runs of consecutive foreign
// sectors: they are kept in a compressed bitmap with run containers, a few
// dozen bytes per 32 MiB of test data. Foreign sectors that form no runs
// (scattered damage) would cost more than a plain bitmap there, so once their
// compressed form passes a small limit, the offsets that lie inside the test
// data go to a bitmap of one bit per sector of the test data, whose pages
// the system only provides as they are first written.
//
// Only the worker thread uses the set; it takes no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zandrel {

class ForeignOffsetSet {
 public:
  // Compressed bytes of scattered (not run-length) offsets inside the test
  // data after which those offsets move to the plain bitmap.
  static constexpr size_t DEFAULT_SCATTERED_LIMIT = size_t{8} << 20;

  explicit ForeignOffsetSet(size_t scatteredLimit = DEFAULT_SCATTERED_LIMIT);
  ~ForeignOffsetSet();
  ForeignOffsetSet(const ForeignOffsetSet&) = delete;
  ForeignOffsetSet& operator=(const ForeignOffsetSet&) = delete;

  // Empties the set and frees its memory. `testSectors` is the number of
  // sectors of the test data of the coming pass: offsets below
  // testSectors * 512 may use the plain bitmap; 0 keeps every offset
  // compressed.
  void Clear(uint64_t testSectors = 0);

  // Adds a sector offset (a multiple of 512). True when it was not in the
  // set before.
  bool Insert(uint64_t offset);

  // The number of distinct offsets, exact; constant time.
  uint64_t Size() const { return m_size; }

  // All offsets in ascending order (for tests; proportional to the size).
  std::vector<uint64_t> Offsets() const;

  // Whether the offsets inside the test data have moved to the plain bitmap.
  bool UsesBitmap() const { return m_bitmap != nullptr; }

 private:
  struct Compressed;
  struct FreeWords {
    void operator()(uint64_t* words) const;
  };

  // Turns runs into run containers (trimming slack each time only churns
  // the heap: measured, it cost memory and time); moves the offsets
  // inside the test data to the plain bitmap once those that form no runs
  // take more than m_scatteredLimit.
  void Compact();

  const size_t m_scatteredLimit;
  // Offsets inside the test data (below m_testSectors sectors) until the
  // bitmap takes them over; empty after that.
  std::unique_ptr<Compressed> m_inside;
  // Offsets beyond the test data (left by an earlier, larger run).
  std::unique_ptr<Compressed> m_beyond;
  // One bit per sector inside the test data once UsesBitmap().
  std::unique_ptr<uint64_t[], FreeWords> m_bitmap;
  uint64_t m_testSectors = 0;
  bool m_bitmapFailed = false;  // no memory for it: stay compressed
  uint64_t m_size = 0;
  uint64_t m_addedSinceCompact = 0;
  uint64_t m_compactAfter = 0;
};

}  // namespace zandrel
