// The first sign of a counterfeit while the write phase still runs: after
// each test file is closed, a few units already written are read back from
// the medium and checked. A damaged one raises the early warning; it never
// touches the sector counters or the first-error record, which belong to
// the verify phase alone.
//
// Which units: the first unit of file 1 (a wrap-around medium overwrites
// the lowest addresses first), the last unit of the file just closed (a
// medium that drops writes beyond its real size returns 0x00 or 0xFF
// there), and a few units spread over the rest, chosen by a rotating
// sequence so that over a run every region is looked at. That is four units
// per GByte written: a fraction of a percent of the write phase. On a medium
// that writes faster than it seeks, a spread sample is left out when it
// would bring the samples so far beyond half a percent of the writing time;
// the other half is room for the first and the last unit, which are always
// read, so that all samples stay within 1%.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_services.h"

namespace zandrel {

class CTestJob;

// What the first damaged sample held.
enum class EarlySignKind {
  kOverwritten,  // the data of another offset: two addresses share one place
  kBlank,        // only 0x00 or only 0xFF: the write never reached the medium
  kCorrupted,    // anything else
};

// "overwritten", "blank", "corrupted": the JSON word.
const char* EarlySignKindName(EarlySignKind kind);

struct EarlyWarning {
  bool raised = false;
  EarlySignKind kind = EarlySignKind::kCorrupted;
  uint64_t offset = 0;        // test data offset of the first damaged sector seen
  uint64_t foreignOffset = 0; // kOverwritten: the offset whose data stood there
  uint64_t writtenMB = 0;     // MByte written when the sample was read
  // kOverwritten: the MByte the medium can hold at most, as the sample
  // proves it (the higher of the two offsets that share one place); 0 for
  // the other kinds, which prove damage and no capacity.
  uint64_t storesAtMostMB = 0;
};

// Rotating samples over the rest of the data, per closed file.
constexpr uint64_t EARLY_SPREAD_SAMPLES = 2;

// The spread samples stay within 1/200 of the writing time so far.
constexpr uint64_t EARLY_SPREAD_BUDGET_DIVISOR = 200;

// The units (MByte positions in the test data) to read after a file was
// closed: `round` counts the closed files from 0, `writtenMB` is all that
// is written so far. Ascending, without repeats.
std::vector<uint64_t> EarlySampleUnits(uint64_t round, uint64_t writtenMB);

// Looks at one unit read back from test data offset `offset`; `raised` is
// false when every sector is intact.
EarlyWarning InspectSample(const unsigned char* unit, uint64_t offset, uint64_t writtenMB);

// Reads the samples for the write phase. Owns its own transfer buffer: the
// phase's units may still be in the fill lane's hands.
class EarlySampler {
 public:
  explicit EarlySampler(CTestJob& job);

  // Test file `fileNumber` was closed with `writtenMB` MByte written in all.
  // Reads the samples; at the first damaged one records the warning in the
  // job's progress record (once per run). Returns true when a warning is
  // recorded (now or before). A sample that cannot be read is skipped: the
  // verify reports what the medium does with it.
  bool AfterFileClosed(uint64_t writtenMB);

 private:
  // Reads the round's samples from `start` on: the first and the last unit
  // always, a spread sample only while it is expected to end (judged by the
  // slowest sample of the round) before `budget` ticks have passed.
  EarlyWarning ReadSamples(uint64_t writtenMB, uint64_t start, uint64_t budget);

  CTestJob& m_job;
  PageBuffer m_unit;
  uint64_t m_round = 0;
};

}  // namespace zandrel
