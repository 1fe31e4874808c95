// What the worker and the interface share while a run goes on: the progress
// record TestProgress, the speed along the medium, the amount and the notice,
// all under the one lock m_lock. The interface copies from here (Snapshot
// and the other readers); the worker counts through the named updates, so
// nothing outside this class takes the lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/mutex.h"
#include "engine/speed_series.h"
#include "engine/test_progress.h"
#include "engine/thread_annotations.h"

namespace zandrel {

class ProgressBoard {
 public:
  ProgressBoard() = default;
  ProgressBoard(const ProgressBoard&) = delete;
  ProgressBoard& operator=(const ProgressBoard&) = delete;

  // ---- Read on any thread ----

  // A copy of the record taken under m_lock.
  TestProgress Snapshot() const EXCLUDES(m_lock);
  SpeedSeries SpeedSnapshot() const EXCLUDES(m_lock);
  // m_requestedMB and m_noticeText change at most once during a run, on the
  // worker (the full-medium rule).
  uint64_t RequestedMB() const EXCLUDES(m_lock);
  std::optional<std::string> NoticeText() const EXCLUDES(m_lock);

  // The stop flag and the phases' running flags are atomic: read and written
  // without the lock.
  void RequestStop() { AbortFlag() = true; }
  bool StopRequested() const NO_THREAD_SAFETY_ANALYSIS;
  AtomicFlag& WriteRunningFlag() NO_THREAD_SAFETY_ANALYSIS;
  AtomicFlag& VerifyRunningFlag() NO_THREAD_SAFETY_ANALYSIS;

  // ---- Written between runs, or by the worker ----

  // Clears the record, the speed and the stop request for a new run.
  void Reset() EXCLUDES(m_lock);
  void SetAmount(uint64_t amountMB, std::optional<std::string> notice) EXCLUDES(m_lock);
  void SetNotice(const std::string& text) EXCLUDES(m_lock);
  // The progress total of the run: the amount, twice when a verify follows.
  void SetTotalMB(uint64_t totalMB) EXCLUDES(m_lock);
  // Adds the time spent reading early samples; keeps a raised warning.
  void RecordEarlySamples(uint64_t ticks, const EarlyWarning& sign) EXCLUDES(m_lock);

  // ---- The worker's counting ----

  void BeginWrite() EXCLUDES(m_lock);
  // Unit `unit` (its number along the medium) came back written; `spent` is
  // the medium's ticks for it, `now` the time of its count.
  void CountWritten(uint64_t unit, uint64_t spent, uint64_t now) EXCLUDES(m_lock);
  uint64_t WrittenMB() const EXCLUDES(m_lock);

  // Numbers the verify pass that starts, from 1.
  void NextVerifyPass() EXCLUDES(m_lock);
  // Clears the counters and the first error for the verify pass that starts.
  void BeginVerify() EXCLUDES(m_lock);
  void CountVerified(uint64_t unit, uint64_t ticks) EXCLUDES(m_lock);
  uint64_t VerifiedMB() const EXCLUDES(m_lock);

  void CountIntact(uint64_t sectors) EXCLUDES(m_lock);
  // An overwritten sector; `aliased` is the count of distinct foreign offsets
  // with it.
  void CountOverwritten(uint64_t aliased) EXCLUDES(m_lock);
  void CountChanged(bool slightly) EXCLUDES(m_lock);
  // Keeps the first wrong word of the pass only.
  void RecordFirstError(uint64_t offset, uint64_t expected, uint64_t found) EXCLUDES(m_lock);

 private:
  friend struct TestJobProbe;  // tests set the record directly

  AtomicFlag& AbortFlag() NO_THREAD_SAFETY_ANALYSIS;

  mutable Mutex m_lock;
  TestProgress m_progress GUARDED_BY(m_lock);
  // Time of every MByte written and read, by position.
  SpeedSeries m_speed GUARDED_BY(m_lock);
  uint64_t m_requestedMB GUARDED_BY(m_lock) = 0;
  std::optional<std::string> m_noticeText GUARDED_BY(m_lock);
};

}  // namespace zandrel
