// The progress and result record of a run, and the few facts and
// parameters that a run starts from.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "engine/early_warning.h"
#include "engine/units.h"
#include "platform/system_services.h"

namespace zandrel {

// A bool flag that one thread writes while another reads it without the
// lock, and that still copies by value with the record it belongs to.
class AtomicFlag {
 public:
  AtomicFlag(bool value = false) : m_value(value) {}  // NOLINT: implicit by design
  AtomicFlag(const AtomicFlag& other) : m_value(other.load()) {}
  AtomicFlag& operator=(const AtomicFlag& other) {
    store(other.load());
    return *this;
  }
  AtomicFlag& operator=(bool value) {
    store(value);
    return *this;
  }
  operator bool() const { return load(); }  // NOLINT: implicit by design
  bool load() const { return m_value.load(std::memory_order_acquire); }
  void store(bool value) { m_value.store(value, std::memory_order_release); }

 private:
  std::atomic<bool> m_value;
};

// Progress and result record; the interface copies it whole under m_lock.
struct TestProgress {
  TestProgress() : m_perfFrequency(TickFrequency()) {}

  uint64_t m_perfFrequency = 0;
  AtomicFlag m_abort;
  bool m_writeStarted = false;
  AtomicFlag m_writeRunning;
  uint64_t m_writtenMB = 0;
  uint64_t m_writeStartTicks = 0;
  uint64_t m_writeEndTicks = 0;
  bool m_verifyStarted = false;
  AtomicFlag m_verifyRunning;
  uint64_t m_verifiedMB = 0;
  uint64_t m_verifyStartTicks = 0;
  uint64_t m_verifyEndTicks = 0;
  uint64_t m_totalMB = 0;
  uint64_t m_sectorsOk = 0;
  uint64_t m_sectorsOverwritten = 0;
  uint64_t m_sectorsSlightlyChanged = 0;
  uint64_t m_sectorsCorrupted = 0;
  uint64_t m_sectorsAliased = 0;
  bool m_errorFound = false;
  uint64_t m_firstErrorOffset = 0;
  uint64_t m_firstErrorExpected = 0;
  uint64_t m_firstErrorFound = 0;
  // A sample read back during the write phase was damaged (early_warning.h).
  // Never part of the counters or texts of the report.
  EarlyWarning m_earlyWarning;
  // Time the write phase spent reading those samples back (its cost).
  uint64_t m_earlySampleTicks = 0;
  // Number of the current (or last) verify pass of this run, from 1; 0
  // before the first. Endless mode counts on.
  uint64_t m_verifyPass = 0;
};

// What the start checks saw of the target folder, handed to PrepareRun with
// their decision, so that the run goes where the checks looked even when the
// medium was unmounted meanwhile (a message box can stay open for minutes).
struct TargetFacts {
  // Identity of the folder's volume; nullopt when it could not be read.
  std::optional<uint64_t> volumeId;
  // Free MByte for the caller, or MBYTES_UNKNOWN.
  uint64_t freeMB = MBYTES_UNKNOWN;
};

// What a run does, given once to PrepareRun (through the run controller's
// start): nothing else of the job is set by a front end.
struct RunParameters {
  // MByte to write or verify; 0 writes all free space, measured by
  // PrepareRun.
  uint64_t amountMB = 0;
  bool write = false;
  bool verify = true;
  bool endless = false;
  // End the write phase at the first damaged sample and verify what was
  // written, as after a full medium (the command line's
  // --stop-at-first-sign).
  bool stopAtFirstSign = false;
};

}  // namespace zandrel
