// Process-wide services that need no medium: the high-resolution clock,
// page-aligned memory (also in large pages), the calling thread's priority
// and keeping the system awake during a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zandrel {

// A monotonic tick count and its ticks per second.
uint64_t QueryTicks();
uint64_t TickFrequency();

// Raises the calling thread's scheduling priority as far as the system allows
// for this process. Best effort: failures are ignored. For the worker alone.
void RaiseThreadPriority();

// Raises the priority of a thread that moves the worker's transfers. Where
// the worker's priority would starve the desktop if many threads had it
// (Windows: time-critical), the highest priority of the normal range.
// Best effort.
void RaiseTransferThreadPriority();

// Keeps the system from going to sleep on its own while it is held: a test
// of several hours on a laptop would otherwise end with the medium reset
// under it. The user can still send the system to sleep. Windows: the
// thread's execution state (ES_SYSTEM_REQUIRED), so one thread creates and
// destroys it, and it ends with that thread at the latest. Linux: an
// inhibitor lock of the login manager over the system bus
// (posix_system_bus.h), which lists `why` as the reason. Best effort: where
// the system refuses or offers neither, the run goes on as before.
class SleepBlock {
 public:
  explicit SleepBlock(const std::string& why = std::string());
  ~SleepBlock();
  SleepBlock(const SleepBlock&) = delete;
  SleepBlock& operator=(const SleepBlock&) = delete;

 private:
  bool m_held = false;  // Windows: the execution state is set
  int m_lock = -1;      // POSIX: the inhibitor lock's descriptor
};

// Page-aligned, zero-filled memory of a whole number of pages.
struct PageFree {
  size_t bytes = 0;
  void operator()(void* p) const noexcept;
};
using PageBuffer = std::unique_ptr<unsigned char[], PageFree>;
PageBuffer AllocatePages(size_t bytes);

// Page-aligned, zero-filled memory for direct transfers. Where the system has
// large pages (2 MiB on Linux), the block is made of whole large pages and
// asks for them: a direct transfer pins its buffer page by page, and one large
// page in place of 512 small ones takes most of that cost off every unit.
// Otherwise the same as AllocatePages. Throws std::bad_alloc.
PageBuffer AllocateTransferBuffer(size_t bytes);

size_t PageSize();

}  // namespace zandrel
