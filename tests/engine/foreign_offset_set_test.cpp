// The set of foreign offsets counts exactly on every shape a medium leaves:
// runs (wrap-around), runs across the 2^32-sector edge of its compressed
// buckets, offsets far above 2^32 sectors, scattered offsets that move to
// the plain bitmap, and offsets seen again after that move.
#include "engine/foreign_offset_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "engine/units.h"

namespace zandrel {
namespace {

constexpr uint64_t kSector = SECTOR_BYTES;
constexpr uint64_t kBucketEdge = (uint64_t{1} << 32) * kSector;  // 2 TiB
// Small enough that a few thousand scattered offsets move to the bitmap,
// large enough that the containers of a run waiting to be compacted do not.
constexpr size_t kScatteredLimit = 64 * KBYTE;

struct Shape {
  const char* what;
  uint64_t testSectors;
  std::function<std::vector<uint64_t>()> offsets;
  bool bitmap;  // the offsets inside the test data end in the plain bitmap
};

std::vector<uint64_t> SectorRun(uint64_t first, uint64_t sectors) {
  std::vector<uint64_t> v;
  for (uint64_t i = 0; i < sectors; ++i) v.push_back(first + i * kSector);
  return v;
}

std::vector<uint64_t> Concat(std::vector<std::vector<uint64_t>> parts) {
  std::vector<uint64_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Random sector offsets below `limitSectors`, the first ones repeated at the
// end (after the move to the bitmap).
std::vector<uint64_t> Scattered(uint64_t seed, uint64_t count, uint64_t limitSectors) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> v;
  for (uint64_t i = 0; i < count; ++i) v.push_back((rng() % limitSectors) * kSector);
  v.insert(v.end(), v.begin(), v.begin() + 1000);
  return v;
}

TEST(ForeignOffsetSet, CountsEveryShapeExactly) {
  const uint64_t edgeTest = (uint64_t{1} << 32) + (uint64_t{1} << 20);  // sectors
  const std::vector<Shape> shapes = {
      {"wrap-around: the same run read twice", 1 << 22,
       [] {
         return Concat({SectorRun(64 * MBYTE, 300000), SectorRun(64 * MBYTE, 300000)});
       },
       false},
      {"a run across the 2^32-sector edge, twice", edgeTest,
       [] {
         return Concat({SectorRun(kBucketEdge - 70000 * kSector, 140000),
                        SectorRun(kBucketEdge - 70000 * kSector, 140000)});
       },
       false},
      {"offsets far above 2^32 sectors", 1 << 22,
       [] {
         return Concat({SectorRun(0xFFFFFFFFFFFFFE00 - 99 * kSector, 100),
                        SectorRun(uint64_t{1} << 60, 70000),
                        {0, 0xFFFFFFFFFFFFFE00, uint64_t{1} << 60, 3 * kBucketEdge}});
       },
       false},
      {"scattered inside the test data", 1 << 22, [] { return Scattered(1, 200000, 1 << 22); },
       true},
      {"scattered across the 2^32-sector edge, beyond the test data", 1 << 22,
       [] {
         std::vector<uint64_t> v = Scattered(2, 150000, 1 << 22);
         for (uint64_t& o : v) o += kBucketEdge - (uint64_t{1} << 21) * kSector;
         return v;
       },
       false},
      {"scattered, partly beyond the test data", 1 << 21,
       [] { return Scattered(6, 150000, 1 << 22); }, true},
      {"scattered, no test amount known", 0, [] { return Scattered(3, 150000, 1 << 22); }, false},
      {"a run, then scattered offsets over it", 1 << 22,
       [] {
         return Concat({SectorRun(0, 100000), Scattered(4, 200000, 1 << 22), SectorRun(0, 100000)});
       },
       true},
  };
  ForeignOffsetSet set(kScatteredLimit);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    set.Clear(shape.testSectors);
    std::set<uint64_t> reference;
    size_t wrongAnswers = 0;
    for (const uint64_t offset : shape.offsets()) {
      if (set.Insert(offset) != reference.insert(offset).second) ++wrongAnswers;
    }
    EXPECT_EQ(wrongAnswers, 0u);
    EXPECT_EQ(set.Size(), reference.size());
    EXPECT_EQ(set.UsesBitmap(), shape.bitmap);
    EXPECT_TRUE(set.Offsets() == std::vector<uint64_t>(reference.begin(), reference.end()));
  }
}

TEST(ForeignOffsetSet, ClearEmptiesAfterTheMoveToTheBitmap) {
  ForeignOffsetSet set(kScatteredLimit);
  set.Clear(1 << 22);
  for (const uint64_t offset : Scattered(5, 100000, 1 << 22)) set.Insert(offset);
  ASSERT_TRUE(set.UsesBitmap());
  set.Clear(1 << 22);
  EXPECT_EQ(set.Size(), 0u);
  EXPECT_FALSE(set.UsesBitmap());
  EXPECT_TRUE(set.Offsets().empty());
  EXPECT_TRUE(set.Insert(5 * kSector));
  EXPECT_FALSE(set.Insert(5 * kSector));
  EXPECT_EQ(set.Size(), 1u);
}

}  // namespace
}  // namespace zandrel
