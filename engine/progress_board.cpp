/*
 * Every reader copies a field under m_lock, and every update changes the record under it. So the
 * interface thread never sees half an update from the worker. The atomic flags are the exception:
 * AbortFlag, StopRequested and the running flags reach them without the lock. Reset prepares a
 * run, BeginWrite and BeginVerify open their phases, and the Count and Record updates add to the
 * record as units come back.
 */
#include "engine/progress_board.h"

namespace zandrel {

TestProgress ProgressBoard::Snapshot() const {
  TestProgress copy;
  MutexLock lock(m_lock);
  copy = m_progress;
  return copy;
}

SpeedSeries ProgressBoard::SpeedSnapshot() const {
  MutexLock lock(m_lock);
  return m_speed;
}

uint64_t ProgressBoard::RequestedMB() const {
  MutexLock lock(m_lock);
  return m_requestedMB;
}

std::optional<std::string> ProgressBoard::NoticeText() const {
  MutexLock lock(m_lock);
  return m_noticeText;
}

// The atomic flags live in the record so that a snapshot copies them, but
// are never guarded by its lock.
AtomicFlag& ProgressBoard::AbortFlag() { return m_progress.m_abort; }

// Reads the atomic stop flag without the lock, so the worker can poll it cheaply.
bool ProgressBoard::StopRequested() const { return m_progress.m_abort; }

AtomicFlag& ProgressBoard::WriteRunningFlag() { return m_progress.m_writeRunning; }

AtomicFlag& ProgressBoard::VerifyRunningFlag() {
  return m_progress.m_verifyRunning;
}

// The sector counters and the first error are not cleared here; BeginVerify clears them for each
// pass. The amount and notice wait for SetAmount.
void ProgressBoard::Reset() {
  MutexLock lock(m_lock);
  m_progress.m_abort = false;
  m_progress.m_errorFound = false;
  m_progress.m_verifyRunning = false;
  m_progress.m_writeRunning = false;
  m_progress.m_writeStarted = false;
  m_progress.m_verifyStarted = false;
  m_progress.m_verifiedMB = 0;
  m_progress.m_writtenMB = 0;
  m_progress.m_earlyWarning = EarlyWarning();
  m_progress.m_earlySampleTicks = 0;
  m_speed.Clear();
  // Back to 0, so the first NextVerifyPass numbers its pass 1.
  m_progress.m_verifyPass = 0;
}

void ProgressBoard::SetAmount(uint64_t amountMB, std::optional<std::string> notice) {
  MutexLock lock(m_lock);
  m_requestedMB = amountMB;
  m_noticeText = std::move(notice);
}

void ProgressBoard::SetNotice(const std::string& text) {
  MutexLock lock(m_lock);
  m_noticeText = text;
}

void ProgressBoard::SetTotalMB(uint64_t totalMB) {
  MutexLock lock(m_lock);
  m_progress.m_totalMB = totalMB;
}

void ProgressBoard::RecordEarlySamples(uint64_t ticks, const EarlyWarning& sign) {
  MutexLock lock(m_lock);
  m_progress.m_earlySampleTicks += ticks;
  // Ticks always add up, but a sign that is not raised keeps an earlier raised warning. With three
  // calls of 10 ticks each, where only the second is raised, the totals are 30 ticks and the
  // second call's warning.
  if (sign.raised) m_progress.m_earlyWarning = sign;
}

void ProgressBoard::BeginWrite() {
  MutexLock lock(m_lock);
  m_progress.m_writeRunning = true;
  m_progress.m_writeStarted = true;
  m_progress.m_writtenMB = 0;
  // Start and end begin almost together, so the elapsed write time reads about zero until the
  // first CountWritten moves the end.
  m_progress.m_writeStartTicks = QueryTicks();
  m_progress.m_writeEndTicks = QueryTicks();
}

void ProgressBoard::CountWritten(uint64_t unit, uint64_t spent, uint64_t now) {
  MutexLock lock(m_lock);
  ++m_progress.m_writtenMB;
  m_progress.m_writeEndTicks = now;
  // The speed series keys the unit's time by its position along the medium.
  m_speed.Add(SpeedPhase::kWrite, unit, spent);
}

uint64_t ProgressBoard::WrittenMB() const {
  MutexLock lock(m_lock);
  return m_progress.m_writtenMB;
}

void ProgressBoard::NextVerifyPass() {
  MutexLock lock(m_lock);
  ++m_progress.m_verifyPass;
}

void ProgressBoard::BeginVerify() {
  MutexLock lock(m_lock);
  m_progress.m_verifyRunning = true;
  m_progress.m_verifyStarted = true;
  // Clearing this lets RecordFirstError keep the first wrong word of the new pass.
  m_progress.m_errorFound = false;
  m_progress.m_verifiedMB = 0;
  m_progress.m_sectorsSlightlyChanged = 0;
  m_progress.m_sectorsOverwritten = 0;
  m_progress.m_sectorsOk = 0;
  m_progress.m_sectorsCorrupted = 0;
  m_progress.m_sectorsAliased = 0;
  m_progress.m_verifyStartTicks = QueryTicks();
  m_progress.m_verifyEndTicks = QueryTicks();
  // Only the read phase is cleared, so the write speeds of the run survive into every verify pass.
  m_speed.ClearPhase(SpeedPhase::kRead);
}

void ProgressBoard::CountVerified(uint64_t unit, uint64_t ticks) {
  MutexLock lock(m_lock);
  ++m_progress.m_verifiedMB;
  // The end time is taken here, whereas CountWritten takes its time from the caller.
  m_progress.m_verifyEndTicks = QueryTicks();
  m_speed.Add(SpeedPhase::kRead, unit, ticks);
}

uint64_t ProgressBoard::VerifiedMB() const {
  MutexLock lock(m_lock);
  return m_progress.m_verifiedMB;
}

void ProgressBoard::CountIntact(uint64_t sectors) {
  MutexLock lock(m_lock);
  m_progress.m_sectorsOk += sectors;
}

void ProgressBoard::CountOverwritten(uint64_t aliased) {
  MutexLock lock(m_lock);
  ++m_progress.m_sectorsOverwritten;
  // The alias count is replaced, not added, so the latest figure the caller passes stands.
  m_progress.m_sectorsAliased = aliased;
}

void ProgressBoard::CountChanged(bool slightly) {
  MutexLock lock(m_lock);
  if (slightly) {
    ++m_progress.m_sectorsSlightlyChanged;
  } else {
    ++m_progress.m_sectorsCorrupted;
  }
}

void ProgressBoard::RecordFirstError(uint64_t offset, uint64_t expected, uint64_t found) {
  MutexLock lock(m_lock);
  // Later wrong words are ignored until BeginVerify clears m_errorFound.
  if (!m_progress.m_errorFound) {
    m_progress.m_firstErrorOffset = offset;
    m_progress.m_firstErrorExpected = expected;
    m_progress.m_firstErrorFound = found;
    m_progress.m_errorFound = true;
  }
}

}  // namespace zandrel
