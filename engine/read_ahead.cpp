#include "engine/read_ahead.h"

#include <cerrno>
#include <utility>

namespace zandrel {

ReadAhead::ReadAhead(File& file, const std::vector<unsigned char*>& buffers, size_t unitBytes,
                     std::function<bool()> stopRequested, uint64_t budgetTicks)
    : m_unitBytes(unitBytes),
      m_stopRequested(std::move(stopRequested)),
      m_slots(buffers.size()),
      m_limit(buffers.size(), budgetTicks) {
  for (size_t i = 0; i < buffers.size(); ++i) m_slots[i].unit.data = buffers[i];
  m_queue = file.Queue(buffers.size());
  Fill();
}

const ReadAhead::Unit& ReadAhead::Next() {
  Slot& slot = m_slots[m_current % m_slots.size()];
  // The unit's own read starts here if a stop held it back; the caller
  // polls the stop before it asks for a unit.
  if (m_submitted == m_current && !slot.done) Submit();
  while (!slot.done) {
    TakeOne();
    Fill();
  }
  return slot.unit;
}

void ReadAhead::Advance() {
  m_slots[m_current % m_slots.size()].done = false;
  ++m_current;
  Fill();
}

void ReadAhead::Fill() {
  while (m_submitted < m_current + m_slots.size() && m_inFlight < m_limit.Allowed() &&
         !m_stopRequested()) {
    Submit();
  }
}

void ReadAhead::Submit() {
  Slot& slot = m_slots[m_submitted % m_slots.size()];
  slot.unit.got = 0;
  slot.unit.ok = false;
  slot.unit.err = {};
  slot.submitted = QueryTicks();
  m_queue->Submit(TransferQueue::Kind::kRead, slot.unit.data, m_unitBytes,
                  m_submitted * m_unitBytes, m_submitted);
  ++m_submitted;
  ++m_inFlight;
}

void ReadAhead::TakeOne() {
  const TransferQueue::Done done = m_queue->WaitOne();
  --m_inFlight;
  Slot& slot = m_slots[done.tag % m_slots.size()];
  slot.unit.ticks = m_limit.Finished(slot.submitted, QueryTicks());
  slot.unit.ok = done.ok;
  slot.unit.got = done.ok ? done.got : 0;
  // Only the destructor cancels; a read that comes back skipped regardless
  // is no data.
  slot.unit.err = done.skipped ? SystemError{ErrorCondition::kOther, ECANCELED} : done.err;
  slot.done = true;
}

}  // namespace zandrel
