/*
 * Sums transfer ticks per MByte into per-phase buckets indexed by position, doubling the shared
 * bucket width when a position would pass kMaxBuckets. Smoothed widens a copy until median bucket
 * times are long enough, and Rate and PhaseSpeedStats turn the buckets of that copy into MByte/s.
 */
#include "engine/speed_series.h"

#include <algorithm>

namespace zandrel {

void SpeedSeries::Clear() {
  m_bucketMB = 1;
  for (auto& buckets : m_buckets) buckets.clear();
}

void SpeedSeries::ClearPhase(SpeedPhase phase) { m_buckets[static_cast<size_t>(phase)].clear(); }

void SpeedSeries::Add(SpeedPhase phase, uint64_t positionMB, uint64_t ticks) {
  while (positionMB / m_bucketMB >= kMaxBuckets) Widen();
  // The width has been doubled until the index fits: at width 1, position 5000 widens twice, to
  // width 4, giving index 1250.
  std::vector<Bucket>& buckets = m_buckets[static_cast<size_t>(phase)];
  const size_t index = static_cast<size_t>(positionMB / m_bucketMB);
  if (buckets.size() <= index) {
    // Reserved whole at once: no reallocation while the run goes on.
    if (buckets.capacity() < kMaxBuckets) buckets.reserve(kMaxBuckets);
    // Buckets skipped over are filled with empty ones, which Rate and the medians pass over.
    buckets.resize(index + 1);
  }
  buckets[index].mbytes += 1;
  buckets[index].ticks += ticks;
}

void SpeedSeries::Widen() {
  for (auto& buckets : m_buckets) {
    for (size_t i = 0; i < buckets.size(); ++i) {
      Bucket merged = buckets[i];
      // Pairs (0,1), (2,3) and so on merge into bucket i/2, which lies at or before i, so no
      // unread bucket is overwritten; an odd last bucket moves alone, and 5 buckets become 3.
      if (i % 2 == 0 && i + 1 < buckets.size()) {
        merged.mbytes += buckets[i + 1].mbytes;
        merged.ticks += buckets[i + 1].ticks;
      }
      if (i % 2 == 0) buckets[i / 2] = merged;
    }
    buckets.resize((buckets.size() + 1) / 2);
  }
  m_bucketMB *= 2;
}

namespace {

// Median ticks of the buckets that hold data, or nothing for an empty phase.
std::optional<uint64_t> MedianTicks(const std::vector<SpeedSeries::Bucket>& buckets) {
  std::vector<uint64_t> ticks;
  for (const SpeedSeries::Bucket& bucket : buckets) {
    if (bucket.mbytes > 0) ticks.push_back(bucket.ticks);
  }
  if (ticks.empty()) return std::nullopt;
  // For an even count this takes the upper middle: of 4 values, the third smallest.
  std::nth_element(ticks.begin(), ticks.begin() + ticks.size() / 2, ticks.end());
  return ticks[ticks.size() / 2];
}

}  // namespace

SpeedSeries SpeedSeries::Smoothed(uint64_t frequency) const {
  // The window in ticks: at a frequency of 10,000,000, 100 ms are 1,000,000 ticks.
  const uint64_t shortest = frequency * kShownWindowMs / 1000;
  SpeedSeries shown = *this;
  while (shown.BucketCount() > 1) {
    bool tooShort = false;
    for (const auto& buckets : shown.m_buckets) {
      const std::optional<uint64_t> median = MedianTicks(buckets);
      if (median && *median < shortest) tooShort = true;
    }
    if (!tooShort) break;
    shown.Widen();
  }
  return shown;
}

size_t SpeedSeries::BucketCount() const {
  return std::max(m_buckets[0].size(), m_buckets[1].size());
}

std::optional<double> SpeedSeries::Rate(SpeedPhase phase, size_t index, uint64_t frequency) const {
  const std::vector<Bucket>& buckets = Buckets(phase);
  if (index >= buckets.size() || buckets[index].mbytes == 0 || buckets[index].ticks == 0) {
    return std::nullopt;
  }
  // Four MByte in 2,000,000 ticks at 10,000,000 ticks/s give 20 MByte/s.
  return static_cast<double>(buckets[index].mbytes) * static_cast<double>(frequency) /
         static_cast<double>(buckets[index].ticks);
}

std::optional<SpeedStats> PhaseSpeedStats(const SpeedSeries& series, SpeedPhase phase,
                                          uint64_t frequency) {
  const SpeedSeries shown = series.Smoothed(frequency);
  std::vector<double> rates;
  for (size_t i = 0; i < shown.Buckets(phase).size(); ++i) {
    if (const auto rate = shown.Rate(phase, i, frequency)) rates.push_back(*rate);
  }
  if (rates.empty()) return std::nullopt;
  std::sort(rates.begin(), rates.end());
  SpeedStats stats;
  stats.min = rates.front();
  stats.max = rates.back();
  const size_t mid = rates.size() / 2;
  // Unlike MedianTicks, an even count averages the two middle rates.
  stats.median = rates.size() % 2 == 1 ? rates[mid] : (rates[mid - 1] + rates[mid]) / 2.0;
  return stats;
}

}  // namespace zandrel
