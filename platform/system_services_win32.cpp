#include "platform/system_services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <new>

namespace zandrel {

uint64_t QueryTicks() {
  LARGE_INTEGER ticks{};
  QueryPerformanceCounter(&ticks);
  return static_cast<uint64_t>(ticks.QuadPart);
}

uint64_t TickFrequency() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return static_cast<uint64_t>(f.QuadPart);
  }();
  return frequency;
}

void RaiseThreadPriority() {
  // The worker moves data and waits on the medium; the highest priority of
  // its class keeps a busy desktop from stretching the measured rates.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

void RaiseTransferThreadPriority() {
  // Above 11 the system's own threads get pushed aside; a queue has up to
  // one thread per transfer in flight, which on two cores leaves the
  // desktop nothing. They wait on the medium most of the time anyway.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}

// The execution state takes no reason to show.
SleepBlock::SleepBlock(const std::string&)
    : m_held(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0) {}

SleepBlock::~SleepBlock() {
  if (m_held) SetThreadExecutionState(ES_CONTINUOUS);
}

size_t PageSize() {
  static const size_t size = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize != 0 ? static_cast<size_t>(info.dwPageSize) : size_t{4096};
  }();
  return size;
}

void PageFree::operator()(void* p) const noexcept {
  if (p != nullptr) VirtualFree(p, 0, MEM_RELEASE);
}

PageBuffer AllocatePages(size_t bytes) {
  const size_t page = PageSize();
  const size_t rounded = (bytes + page - 1) / page * page;
  // Committed pages come zero-filled and page-aligned, which also meets the
  // sector alignment of unbuffered transfers.
  void* p = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
  return PageBuffer(static_cast<unsigned char*>(p), PageFree{rounded});
}

PageBuffer AllocateTransferBuffer(size_t bytes) {
  // Large pages need the "Lock pages in memory" privilege, which ordinary
  // accounts lack; small pages serve.
  return AllocatePages(bytes);
}

}  // namespace zandrel
