// A helper thread for the work on one unit at a time, so that the worker can
// keep the medium busy: while the worker writes one unit, a lane fills the
// next one (write phase); while the worker classifies one unit, lanes read
// the next ones (verify phase, see read_ahead.h).
//
// The worker hands a unit over with Start and takes it back with Wait;
// between the two it must not touch that unit's buffer. Work once started
// runs to its end (it cannot fail). The destructor waits for the work in
// hand, so a phase that returns or unwinds through the failure exit never
// leaves the lane working on the job. When no thread can be started the lane
// does the work inside Start, on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/system_services.h"

namespace zandrel {

// `count` units of `bytes` in one block for direct transfers, or null when
// memory is short: the phase then works on m_buffer alone, one unit after
// the other.
PageBuffer TryAllocateUnits(size_t count, size_t bytes);

class ComputeLane {
 public:
  using Work = std::function<void(unsigned char* unit, uint64_t offset)>;

  explicit ComputeLane(Work work);
  ~ComputeLane();
  ComputeLane(const ComputeLane&) = delete;
  ComputeLane& operator=(const ComputeLane&) = delete;

  // Runs the work for `unit` at test data offset `offset`. Requires that no
  // work is in hand (Wait returned since the last Start).
  void Start(unsigned char* unit, uint64_t offset);

  // Returns once the work in hand is done; at once when there is none.
  void Wait();

 private:
  void Run();

  Work m_work;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_busy = false;
  bool m_quit = false;
  unsigned char* m_unit = nullptr;
  uint64_t m_offset = 0;
  bool m_inline = false;  // no thread: Start does the work itself
  std::thread m_thread;
};

}  // namespace zandrel
