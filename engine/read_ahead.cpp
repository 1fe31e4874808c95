#include "engine/read_ahead.h"

namespace zandrel {

ReadAhead::ReadAhead(File& file, const std::vector<unsigned char*>& buffers, size_t unitBytes)
    : m_file(file), m_unitBytes(unitBytes) {
  m_slots.reserve(buffers.size());
  for (unsigned char* buffer : buffers) {
    auto slot = std::make_unique<Slot>();
    slot->unit.data = buffer;
    Slot* const self = slot.get();
    slot->lane = std::make_unique<ComputeLane>([this, self](unsigned char* data, uint64_t offset) {
      uint64_t sharedBy = 1;
      {
        std::lock_guard<std::mutex> lock(m_clockLock);
        sharedBy = ++m_inFlight;
      }
      const uint64_t start = QueryTicks();
      self->unit.ok = m_file.Read(data, m_unitBytes, offset, &self->unit.got, &self->unit.err);
      self->unit.ticks = (QueryTicks() - start) / sharedBy;
      std::lock_guard<std::mutex> lock(m_clockLock);
      --m_inFlight;
    });
    m_slots.push_back(std::move(slot));
  }
  for (auto& slot : m_slots) StartRead(*slot);
}

const ReadAhead::Unit& ReadAhead::Next() {
  Slot& slot = *m_slots[m_current];
  slot.lane->Wait();
  return slot.unit;
}

void ReadAhead::Advance() {
  Slot& slot = *m_slots[m_current];
  StartRead(slot);
  m_current = (m_current + 1) % m_slots.size();
}

void ReadAhead::StartRead(Slot& slot) {
  slot.unit.got = 0;
  slot.unit.ok = false;
  slot.unit.err = {};
  slot.lane->Start(slot.unit.data, m_nextOffset);
  m_nextOffset += m_unitBytes;
}

}  // namespace zandrel
