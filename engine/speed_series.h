// The speed along the medium: how long the transfers of every MByte took,
// written and read, summed into buckets of whole MByte by position in the
// test data. Memory stays bounded: when a position lies beyond the last
// bucket, neighbouring buckets merge in pairs and every bucket covers twice
// as many MByte. Both phases share one bucket width, so a bucket's write and
// read rate describe the same stretch of the medium.
//
// What is shown is Smoothed(): a unit's time is the gap between two
// completions, and a fast medium completes queued units in bursts, so one
// MByte can seem to take no time at all. Shown buckets are wide enough to
// span a measurable time.
//
// No toolkit: the command line writes it as CSV and JSON, every desktop
// front end draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zandrel {

enum class SpeedPhase { kWrite = 0, kRead = 1 };

class SpeedSeries {
 public:
  // At most this many buckets per phase.
  static constexpr size_t kMaxBuckets = 2048;

  struct Bucket {
    uint64_t mbytes = 0;  // MByte transferred in it
    uint64_t ticks = 0;   // their transfer time
  };

  // Forgets both phases; buckets are 1 MByte wide again.
  void Clear();
  // Forgets one phase (a new verify pass), keeping the width.
  void ClearPhase(SpeedPhase phase);

  // The unit at MByte position `positionMB` took `ticks`.
  void Add(SpeedPhase phase, uint64_t positionMB, uint64_t ticks);

  uint64_t BucketMB() const { return m_bucketMB; }
  // Buckets from position 0 up to the last one that holds data.
  const std::vector<Bucket>& Buckets(SpeedPhase phase) const {
    return m_buckets[static_cast<size_t>(phase)];
  }
  // Both phases together: the larger bucket count.
  size_t BucketCount() const;

  // A bucket shown must span at least this long, in the median. Measured on
  // a virtual machine's disk (GByte/s, 16 units in flight): 1 MByte buckets
  // ranged over a factor of 4000, 40 ms windows still over a factor of 2 of
  // their median, 65 to 165 ms windows within a factor of 1.5. A medium of
  // 4 to 20 MByte/s keeps its 1 or 2 MByte buckets.
  static constexpr uint64_t kShownWindowMs = 100;

  // The series with neighbouring buckets merged in pairs until, in every
  // phase with data, the median bucket spans kShownWindowMs or one bucket
  // is left.
  SpeedSeries Smoothed(uint64_t frequency) const;

  // MByte/s of bucket `index`, or nothing when it holds no data.
  std::optional<double> Rate(SpeedPhase phase, size_t index, uint64_t frequency) const;

 private:
  void Widen();

  uint64_t m_bucketMB = 1;
  std::vector<Bucket> m_buckets[2];
};

// Lowest, median and highest rate of a phase's smoothed buckets, MByte/s.
struct SpeedStats {
  double min = 0.0;
  double median = 0.0;
  double max = 0.0;
};
std::optional<SpeedStats> PhaseSpeedStats(const SpeedSeries& series, SpeedPhase phase,
                                          uint64_t frequency);

}  // namespace zandrel
