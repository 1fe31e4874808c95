#include "engine/early_warning.h"

#include <algorithm>
#include <iterator>

#include "engine/kernels/pattern_kernels.h"
#include "engine/sector_rules.h"
#include "engine/test_job.h"
#include "engine/word_order.h"

namespace zandrel {

namespace {

constexpr uint64_t kUnitsPerFile = FILE_BYTES / UNIT_BYTES;

// A Weyl sequence on the golden ratio: consecutive values fall into the
// largest gaps left by the ones before, so the spread samples cover the data
// evenly whatever the run's length.
constexpr uint64_t kGoldenStep = 0x9E3779B97F4A7C15;

// fraction / 2^64 * range, rounded down; 32 bits of the fraction are plenty
// for any amount below 2^32 MByte (4 PByte), and beyond it still in range.
uint64_t ScaleInto(uint64_t fraction, uint64_t range) {
  if (range >= (uint64_t{1} << 32)) return (fraction >> 32) * (range >> 32);
  return ((fraction >> 32) * range) >> 32;
}

bool AllWordsAre(const uint64_t* sector, uint64_t value) {
  return std::all_of(sector, sector + kernels::WORDS_PER_SECTOR,
                     [value](uint64_t word) { return word == value; });
}

}  // namespace

const char* EarlySignKindName(EarlySignKind kind) {
  switch (kind) {
    case EarlySignKind::kOverwritten: return "overwritten";
    case EarlySignKind::kBlank: return "blank";
    case EarlySignKind::kCorrupted: return "corrupted";
  }
  return "corrupted";
}

std::vector<uint64_t> EarlySampleUnits(uint64_t round, uint64_t writtenMB) {
  std::vector<uint64_t> units;
  if (writtenMB == 0) return units;
  units.push_back(0);
  units.push_back(writtenMB - 1);
  if (writtenMB > 2) {
    for (uint64_t j = 0; j < EARLY_SPREAD_SAMPLES; ++j) {
      const uint64_t k = round * EARLY_SPREAD_SAMPLES + j + 1;
      units.push_back(1 + ScaleInto(k * kGoldenStep, writtenMB - 2));
    }
  }
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  return units;
}

EarlyWarning InspectSample(const unsigned char* unit, uint64_t offset, uint64_t writtenMB) {
  EarlyWarning sign;
  const auto* words = reinterpret_cast<const uint64_t*>(unit);
  uint32_t damaged[SECTORS_PER_UNIT];
  if (kernels::FindDamagedSectors(words, SECTORS_PER_UNIT, offset, damaged) == 0) return sign;

  const uint64_t* sector = words + damaged[0] * kernels::WORDS_PER_SECTOR;
  sign.raised = true;
  sign.offset = offset + damaged[0] * SECTOR_BYTES;
  sign.writtenMB = writtenMB;
  const uint64_t word0 = LittleEndianWord(sector[0]);
  const std::optional<uint64_t> foreign = OverwrittenBy(sector, sign.offset);
  if (AllWordsAre(sector, 0) || AllWordsAre(sector, ~uint64_t{0})) {
    sign.kind = EarlySignKind::kBlank;
  } else if (foreign) {
    sign.kind = EarlySignKind::kOverwritten;
    sign.foreignOffset = *foreign;
  } else {
    sign.kind = EarlySignKind::kCorrupted;
  }
  // Only two offsets sharing one place prove a capacity: the data up to the
  // higher one do not fit. Their distance is a multiple of a wrap-around's
  // size, not a bound of every mapping; a lost or changed sample proves
  // damage, not where the capacity ends.
  if (sign.kind == EarlySignKind::kOverwritten) {
    sign.storesAtMostMB = std::min(std::max(word0, sign.offset) >> 20, writtenMB);
  }
  return sign;
}

EarlySampler::EarlySampler(CTestJob& job) : m_job(job), m_unit(AllocatePages(UNIT_BYTES)) {}

bool EarlySampler::AfterFileClosed(uint64_t writtenMB) {
  const TestProgress progress = m_job.Snapshot();
  if (progress.m_earlyWarning.raised) return true;
  const uint64_t start = QueryTicks();
  const uint64_t budget = (start - progress.m_writeStartTicks) / EARLY_SPREAD_BUDGET_DIVISOR;
  const uint64_t spent = progress.m_earlySampleTicks;
  const EarlyWarning sign = ReadSamples(writtenMB, start, spent < budget ? budget - spent : 0);
  const uint64_t end = QueryTicks();
  m_job.RecordEarlySamples(end - start, sign);
  return sign.raised;
}

EarlyWarning EarlySampler::ReadSamples(uint64_t writtenMB, uint64_t start, uint64_t budget) {
  const std::vector<uint64_t> units = EarlySampleUnits(m_round++, writtenMB);
  auto essential = [writtenMB](uint64_t unit) { return unit == 0 || unit == writtenMB - 1; };
  // The first and the last unit first: what they cost tells whether a spread
  // sample still fits, and a slow one leaves the spread out of this round.
  std::vector<uint64_t> order;
  std::copy_if(units.begin(), units.end(), std::back_inserter(order), essential);
  std::copy_if(units.begin(), units.end(), std::back_inserter(order),
               [&](uint64_t unit) { return !essential(unit); });

  std::unique_ptr<File> file;
  uint64_t openNumber = 0;
  uint64_t slowest = 0;  // ticks of the slowest sample so far in this round
  for (const uint64_t unit : order) {
    const uint64_t before = QueryTicks();
    if (!essential(unit) && before - start + slowest >= budget) break;
    const uint64_t number = unit / kUnitsPerFile + 1;
    SystemError err;
    if (number != openNumber) {
      file.reset();
      openNumber = number;
      const std::string leaf = TestFileSet::FileLeaf(number);
      // Samples read the medium, as the verify does; where the cache cannot
      // be ruled out, the verify says so.
      m_job.TargetFolder().DropCachedData(leaf);
      file = m_job.TargetFolder().OpenExisting(leaf, &err);
    }
    if (!file) continue;
    size_t got = 0;
    const bool read =
        file->Read(m_unit.get(), UNIT_BYTES, (unit % kUnitsPerFile) * UNIT_BYTES, &got, &err);
    slowest = std::max(slowest, QueryTicks() - before);
    if (!read || got != UNIT_BYTES) continue;  // the verify reports what the medium does there
    const EarlyWarning sign = InspectSample(m_unit.get(), unit * UNIT_BYTES, writtenMB);
    if (sign.raised) return sign;
  }
  return EarlyWarning();
}

}  // namespace zandrel
