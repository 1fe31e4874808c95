// The quick probe of a whole device: does it keep data at every address it
// claims, and if not, up to where, and what does it do past that? The
// algorithm and why a counterfeit cannot pass it: docs/probe.md.
//
// Results are data; the front ends word them. Every block the probe writes
// is saved to the undo journal first and written back at the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "probe/block_device.h"
#include "probe/stamp.h"
#include "probe/undo_journal.h"

namespace zandrel::probe {

struct ProbeOptions {
  // Samples spread over the whole device; more samples, a smaller low
  // region to read (docs/probe.md). The sample spacing is never below
  // `resolutionBytes`. 0: chosen from the device's measured cost per
  // request and per byte, between kMinSamples and kMaxSamples.
  uint32_t samples = 0;
  static constexpr uint32_t kMinSamples = 64;
  static constexpr uint32_t kMaxSamples = 8192;
  // How close the real capacity is found.
  uint64_t resolutionBytes = 1 << 20;
  // Written after the stamps and before reading them back, so that a cache
  // smaller than this cannot answer for the device.
  uint64_t flushBytes = 32u << 20;
  // A stop request (Ctrl+C): the probe ends at the next request, restores,
  // and reports kStopped.
  const std::atomic<bool>* stop = nullptr;
  // For tests: after this many write requests the probe ends on the spot,
  // restoring nothing, as if the process had been killed.
  uint64_t killAfterWrites = UINT64_MAX;
  // Told when a phase begins.
  std::function<void(int phase)> onPhase;
};

enum class ProbePhase { kRestoring, kSaving, kStamping, kSearching, kReading, kRefining, kUndoing };

enum class Verdict {
  kGenuine,        // every address it claims keeps its data
  kWrapAround,     // writes past the real end land on lower addresses
  kDroppedWrites,  // writes past the real end are lost
  kCacheOnly,      // writes past the real end live only until a cache overflows
  kReadErrors,     // reads past the real end fail or time out
  kStopped,        // stopped on request, after restoring
  kUnfinished,     // a step failed; the journal is kept
  kForeignJournal, // a journal found for another device or damaged: refused
  kKilled,         // tests only: killAfterWrites reached
};

// Which step could not be done (kUnfinished).
enum class FailedStep { kNone, kJournalWrite, kJournalRemove, kPreviousRestore, kRestore, kVerify, kDeviceWrite };

struct ProbeResult {
  Verdict verdict = Verdict::kUnfinished;
  uint64_t claimedBytes = 0;
  // Bytes from the start that keep data (a lower bound, within
  // resolutionBytes of the truth); claimedBytes when genuine.
  uint64_t realBytes = 0;
  // The first address found not to keep data (past realBytes).
  uint64_t firstBadByte = 0;
  // kWrapAround: a write at wrapFromByte landed at wrapOntoByte.
  uint64_t wrapFromByte = 0;
  uint64_t wrapOntoByte = 0;
  // kDroppedWrites and kCacheOnly: what a lost block read as.
  BlockSeen::Kind lostAs = BlockSeen::kOther;
  // kReadErrors and kUnfinished: the failed request.
  IoStatus failure;
  FailedStep failedStep = FailedStep::kNone;
  uint64_t blocksWritten = 0;
  uint64_t blocksRead = 0;
  double seconds = 0;
  // Everything the probe wrote is back as it was, checked by reading.
  bool restored = false;
  // A journal of an earlier, interrupted probe was found and undone first.
  bool restoredEarlier = false;
};

// Undoes an interrupted probe of this device, if its journal is there.
// kGenuine stands for "nothing to do or done"; kForeignJournal and
// kUnfinished as in ProbeResult (restoredEarlier says whether one was done).
ProbeResult UndoEarlierProbe(BlockDevice& device, UndoJournal& journal, const DeviceIdentity& identity);

// Undoes an earlier probe's journal if there is one, then probes.
ProbeResult RunProbe(BlockDevice& device, UndoJournal& journal, const DeviceIdentity& identity,
                     const ProbeOptions& options);

// True for a verdict that says the device does not keep what it claims.
bool IsCounterfeit(Verdict v);

}  // namespace zandrel::probe
