// Process-wide services that need no medium: the high-resolution clock,
// page-aligned memory and the calling thread's priority.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zandrel {

// A monotonic tick count and its ticks per second.
uint64_t QueryTicks();
uint64_t TickFrequency();

// Raises the calling thread's scheduling priority as far as the system allows
// for this process. Best effort: failures are ignored.
void RaiseThreadPriority();

// Page-aligned, zero-filled memory of a whole number of pages.
struct PageFree {
  size_t bytes = 0;
  void operator()(void* p) const noexcept;
};
using PageBuffer = std::unique_ptr<unsigned char[], PageFree>;
PageBuffer AllocatePages(size_t bytes);

size_t PageSize();

}  // namespace zandrel
