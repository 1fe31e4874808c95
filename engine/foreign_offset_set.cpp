#include "engine/foreign_offset_set.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <map>

// CRoaring, through its public interface only (0.2 in Debian 12 and in the
// Windows build).
#include <roaring/roaring.hh>

namespace zandrel {

namespace {

constexpr unsigned kSectorShift = 9;  // offsets are multiples of 512
// Keys are sector numbers (offset / 512, below 2^55); a 32-bit compressed
// bitmap holds 2^32 of them, 2 TiB of test data.
constexpr unsigned kBucketShift = 32;
// The library keeps the values of a bitmap in containers of 2^16 keys each.
constexpr uint64_t kContainerKeys = uint64_t{1} << 16;
// Beyond this many values a container is a plain bitmap of 8 KiB.
constexpr uint64_t kArrayMaxValues = 4096;
// New compressed offsets between two compactions, at least: 32 MiB of
// foreign sectors, one container's worth.
constexpr uint64_t kCompactEveryMin = uint64_t{1} << 16;
// Heap bytes of a container beyond its payload (its header, the bitmap's
// entry for it, the allocator's bookkeeping), as measured with glibc.
constexpr uint64_t kContainerOverhead = 64;
// A run of at least this many consecutive keys is kept apart as a run: a
// container of such runs costs 4 bytes a run, not 2 a key. Shorter ones join
// the scattered keys.
constexpr uint64_t kMinRunKeys = 16;

// Calls `visit(values)` for each container of `bitmap` with the number of
// values it holds. Jumps from container to container, so it costs the number
// of containers, never the number of values of a run.
template <typename Visit>
void ForEachContainer(const Roaring& bitmap, Visit visit) {
  // The iterator's own flag: past the last value it need not equal end().
  for (auto it = bitmap.begin(); it.i.has_value;) {
    const uint64_t first = (uint64_t{*it} / kContainerKeys) * kContainerKeys;
    const uint64_t end = first + kContainerKeys;
    visit(roaring_bitmap_range_cardinality(&bitmap.roaring, first, end));
    if (end > UINT32_MAX) break;
    it.equalorlarger(static_cast<uint32_t>(end));
  }
}

// Heap bytes of the scattered keys: an array of two bytes a value up to
// kArrayMaxValues, a plain 8 KiB bitmap beyond, and each container's
// overhead.
uint64_t ScatteredBytes(const Roaring& scattered, uint64_t* containers) {
  uint64_t bytes = 0;
  ForEachContainer(scattered, [&](uint64_t values) {
    ++*containers;
    bytes += (values <= kArrayMaxValues ? values * sizeof(uint16_t) : kContainerKeys / 8) +
             kContainerOverhead;
  });
  return bytes;
}

}  // namespace

struct ForeignOffsetSet::Compressed {
  // The keys of one 2^32 range: long runs apart from the rest, so that what
  // the scattered keys cost can be told without the library's internals.
  struct Bucket {
    Roaring runs;
    Roaring scattered;
    bool contains(uint32_t low) const { return runs.contains(low) || scattered.contains(low); }
  };

  std::map<uint32_t, Bucket> buckets;
  // The bucket of the last insertion: foreign offsets mostly come in runs.
  uint32_t lastHigh = 0;
  Bucket* last = nullptr;
  // New keys that continue each other, [runStart, runEnd), not yet in a
  // bucket: added as one range they become a run container at once. Added
  // one by one they would pass through array and bitmap containers, whose
  // freed memory the heap keeps in pieces between the small run containers.
  uint64_t runStart = 0;
  uint64_t runEnd = 0;

  Bucket& BucketOf(uint32_t high) {
    if (last == nullptr || high != lastHigh) {
      last = &buckets[high];
      lastHigh = high;
    }
    return *last;
  }

  // True when `key` was new.
  bool Insert(uint64_t key) {
    if (key >= runStart && key < runEnd) return false;
    const uint32_t high = static_cast<uint32_t>(key >> kBucketShift);
    if (BucketOf(high).contains(static_cast<uint32_t>(key))) return false;
    if (key == runEnd && runEnd > runStart && high == (runStart >> kBucketShift)) {
      ++runEnd;
    } else {
      FlushRun();
      runStart = key;
      runEnd = key + 1;
    }
    return true;
  }

  void FlushRun() {
    if (runEnd == runStart) return;
    Bucket& bucket = BucketOf(static_cast<uint32_t>(runStart >> kBucketShift));
    const uint64_t low = runStart & 0xFFFFFFFFu;
    const uint64_t keys = runEnd - runStart;
    Roaring& part = keys >= kMinRunKeys ? bucket.runs : bucket.scattered;
    if (keys == 1) {
      part.add(static_cast<uint32_t>(low));
    } else {
      part.addRange(low, low + keys);
    }
    runStart = runEnd = 0;
  }

  void Clear() {
    buckets.clear();
    last = nullptr;
    runStart = runEnd = 0;
  }
};

void ForeignOffsetSet::FreeWords::operator()(uint64_t* words) const { std::free(words); }

ForeignOffsetSet::ForeignOffsetSet(size_t scatteredLimit)
    : m_scatteredLimit(scatteredLimit),
      m_inside(std::make_unique<Compressed>()),
      m_beyond(std::make_unique<Compressed>()) {
  Clear();
}

ForeignOffsetSet::~ForeignOffsetSet() = default;

void ForeignOffsetSet::Clear(uint64_t testSectors) {
  m_inside->Clear();
  m_beyond->Clear();
  m_bitmap.reset();
  m_testSectors = testSectors;
  m_bitmapFailed = false;
  m_size = 0;
  m_addedSinceCompact = 0;
  m_compactAfter = kCompactEveryMin;
}

bool ForeignOffsetSet::Insert(uint64_t offset) {
  assert(offset % (uint64_t{1} << kSectorShift) == 0);
  const uint64_t key = offset >> kSectorShift;
  const bool inside = key < m_testSectors;
  if (inside && m_bitmap) {
    uint64_t& word = m_bitmap[key / 64];
    const uint64_t bit = uint64_t{1} << (key % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    ++m_size;
    return true;
  }
  if (!(inside ? *m_inside : *m_beyond).Insert(key)) return false;
  ++m_size;
  if (++m_addedSinceCompact >= m_compactAfter) Compact();
  return true;
}

void ForeignOffsetSet::Compact() {
  uint64_t containerCount = 0;
  uint64_t scatteredInside = 0;  // bytes of containers that hold no runs
  for (Compressed* part : {m_inside.get(), m_beyond.get()}) {
    part->FlushRun();
    for (auto& [high, bucket] : part->buckets) {
      bucket.runs.runOptimize();
      bucket.scattered.runOptimize();
      ForEachContainer(bucket.runs, [&](uint64_t) { ++containerCount; });
      const uint64_t bytes = ScatteredBytes(bucket.scattered, &containerCount);
      if (part == m_inside.get()) scatteredInside += bytes;
    }
  }
  m_addedSinceCompact = 0;
  // Compacting visits every container: wait for four new offsets per
  // container, so it stays cheap per insertion however large the set grows,
  // while the full containers that wait to become runs stay few (16, or
  // 128 KiB, when 8 TiB of runs fill 2^18 containers).
  m_compactAfter = std::max(kCompactEveryMin, 4 * containerCount);

  if (!m_bitmap && !m_bitmapFailed && scatteredInside > m_scatteredLimit) {
    // calloc takes fresh zero pages from the system for a block this large,
    // so only the pages that receive a bit cost memory.
    const uint64_t words = m_testSectors / 64 + 1;
    if (words <= SIZE_MAX / sizeof(uint64_t)) {  // a 32-bit build cannot hold every size
      void* block = std::calloc(static_cast<size_t>(words), sizeof(uint64_t));
      m_bitmap.reset(static_cast<uint64_t*>(block));
    }
    m_bitmapFailed = !m_bitmap;
    if (m_bitmap) {
      for (const auto& [high, bucket] : m_inside->buckets) {
        for (const Roaring* keys : {&bucket.runs, &bucket.scattered}) {
          for (const uint32_t low : *keys) {
            const uint64_t key = uint64_t{high} << kBucketShift | low;
            m_bitmap[key / 64] |= uint64_t{1} << (key % 64);
          }
        }
      }
      m_inside->Clear();
    }
  }
}

std::vector<uint64_t> ForeignOffsetSet::Offsets() const {
  std::vector<uint64_t> keys;
  keys.reserve(m_size);
  for (const Compressed* part : {m_inside.get(), m_beyond.get()}) {
    for (const auto& [high, bucket] : part->buckets) {
      for (const Roaring* bitmap : {&bucket.runs, &bucket.scattered}) {
        for (const uint32_t low : *bitmap) keys.push_back(uint64_t{high} << kBucketShift | low);
      }
    }
    for (uint64_t key = part->runStart; key < part->runEnd; ++key) keys.push_back(key);
  }
  if (m_bitmap) {
    for (uint64_t w = 0; w <= m_testSectors / 64; ++w) {
      for (uint64_t bits = m_bitmap[w]; bits != 0; bits &= bits - 1) {
        keys.push_back(w * 64 + static_cast<uint64_t>(std::countr_zero(bits)));
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (uint64_t& key : keys) key <<= kSectorShift;
  return keys;
}

}  // namespace zandrel
