/*
 * Runs one unit of work at a time on a helper thread. Start hands over a unit and its offset under
 * the mutex, Wait blocks until Run clears m_busy, and the destructor lets the unit in hand end
 * before it stops the thread. When no thread can be started, each Start runs the work on the
 * caller's thread.
 */
#include "engine/compute_lane.h"

#include <new>
#include <system_error>

#include "platform/system_services.h"

namespace zandrel {

PageBuffer TryAllocateUnits(size_t count, size_t bytes) {
  try {
    return AllocateTransferBuffer(count * bytes);
  } catch (const std::bad_alloc&) {
    // A null buffer tells the caller that the units did not fit in memory.
    return nullptr;
  }
}

ComputeLane::ComputeLane(Work work) : m_work(std::move(work)) {
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    m_inline = true;
  }
}

ComputeLane::~ComputeLane() {
  if (m_inline) return;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    m_quit = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void ComputeLane::Start(unsigned char* unit, uint64_t offset) {
  if (m_inline) {
    m_work(unit, offset);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unit = unit;
    m_offset = offset;
    m_busy = true;
  }
  m_changed.notify_all();
}

void ComputeLane::Wait() {
  if (m_inline) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_busy; });
}

void ComputeLane::Run() {
  // The lane works for the worker, whose priority it shares.
  RaiseThreadPriority();
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_busy || m_quit; });
    if (m_quit) return;
    unsigned char* const unit = m_unit;
    const uint64_t offset = m_offset;
    // The work runs unlocked, so Start and Wait can take the mutex meanwhile.
    lock.unlock();
    m_work(unit, offset);
    lock.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}

}  // namespace zandrel
