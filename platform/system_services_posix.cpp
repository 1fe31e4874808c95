#include "platform/system_services.h"

#include "platform/posix_system_bus.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zandrel {

uint64_t QueryTicks() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint64_t TickFrequency() {
  using Period = std::chrono::steady_clock::period;
  return static_cast<uint64_t>(Period::den / Period::num);
}

SleepBlock::SleepBlock(const std::string& why) : m_lock(TakeSleepInhibitor(why)) {}

SleepBlock::~SleepBlock() {
  if (m_lock >= 0) close(m_lock);
}

void RaiseThreadPriority() {
  // The worker moves data and waits on the medium; a higher priority keeps a
  // busy desktop from stretching the measured rates. Without the privilege
  // for a real-time class, a lower nice value is the most the system allows,
  // and an unprivileged process may get neither: both are best effort.
#ifdef __linux__
  // On Linux, setpriority with who = 0 applies to the calling thread.
  for (int nice = -20; nice < 0; nice += 5) {
    if (setpriority(PRIO_PROCESS, 0, nice) == 0) return;
  }
#else
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_OTHER);
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
#endif
}

// Nice values and SCHED_OTHER share the processor fairly: the worker's
// priority starves nothing.
void RaiseTransferThreadPriority() { RaiseThreadPriority(); }

size_t PageSize() {
  static const size_t size = [] {
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : size_t{4096};
  }();
  return size;
}

void PageFree::operator()(void* p) const noexcept { std::free(p); }

PageBuffer AllocatePages(size_t bytes) {
  const size_t page = PageSize();
  const size_t rounded = (bytes + page - 1) / page * page;
  void* p = nullptr;
  if (posix_memalign(&p, page, rounded) != 0) throw std::bad_alloc();
  std::memset(p, 0, rounded);
  return PageBuffer(static_cast<unsigned char*>(p), PageFree{rounded});
}

PageBuffer AllocateTransferBuffer(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kLargePage = size_t{2} << 20;
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* p = nullptr;
  if (posix_memalign(&p, kLargePage, rounded) != 0) throw std::bad_alloc();
  // Before the first touch, so that the pages come in large. Without
  // transparent large pages the advice fails and small pages serve.
  (void)madvise(p, rounded, MADV_HUGEPAGE);
  std::memset(p, 0, rounded);
  return PageBuffer(static_cast<unsigned char*>(p), PageFree{rounded});
#else
  return AllocatePages(bytes);
#endif
}

}  // namespace zandrel
