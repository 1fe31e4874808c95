// Transfers of one open file queued to the medium, several in flight at
// once, so that a medium that serves a few requests together is never idle
// while the worker turns to the next unit.
//
// Every backend has the threaded queue (MakeThreadedQueue, built on
// File::Read and File::Write); the POSIX backend uses io_uring where the
// kernel allows it. What the caller sees is the same:
//  - Submit starts a transfer; WaitOne returns one finished transfer, in
//    whatever order they finish. The caller keeps each buffer untouched
//    until its transfer came back.
//  - Reads are positional, as File::Read: 0 bytes at or past the end, fewer
//    across the end.
//  - Writes go to consecutive offsets, the first at the file's current
//    position; each is whole or failed. A write that fails or is cancelled
//    leaves the file ending where that write began: the writes behind it
//    are cut off again, whatever they reported, and those still to come
//    back come back skipped. So the caller counts writes in the order of
//    their offsets up to the first one that is not ok, and the file holds
//    exactly those.
//  - Cancel asks that what has not reached the medium yet is not started;
//    those transfers come back skipped. Transfers already on the medium
//    finish.
//  - The destructor cancels and waits for everything in flight, so the
//    buffers and the file must outlive the queue.
// The thread that makes a queue is the only one that uses it (io_uring
// takes completions in on that thread alone). A File whose writes went
// through a queue takes no further File::Write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace zandrel {

class TransferQueue {
 public:
  enum class Kind { kRead, kWrite };

  struct Done {
    uint64_t tag = 0;  // as submitted
    bool ok = false;
    bool skipped = false;  // never reached the file (cancelled, or behind a failed write)
    size_t got = 0;        // bytes transferred when ok
    SystemError err;       // when !ok && !skipped
  };

  TransferQueue() = default;
  TransferQueue(const TransferQueue&) = delete;
  TransferQueue& operator=(const TransferQueue&) = delete;
  virtual ~TransferQueue() = default;

  // Most transfers in flight at once.
  virtual size_t Depth() const = 0;

  // Requires fewer than Depth() transfers in flight. `buffer` page-aligned,
  // `len` and `offset` multiples of the page size.
  virtual void Submit(Kind kind, void* buffer, size_t len, uint64_t offset, uint64_t tag) = 0;

  // Waits for a transfer to finish. Requires one in flight.
  virtual Done WaitOne() = 0;

  virtual void Cancel() = 0;

  // What backs the queue, for the benchmark notes: "io_uring" or "threads".
  virtual const char* Mechanism() const = 0;
};

// Reads on `depth` threads of their own, writes one after the other in
// submission order on those threads. Where no thread can be started, Submit
// does the transfer itself.
std::unique_ptr<TransferQueue> MakeThreadedQueue(File& file, size_t depth);

}  // namespace zandrel
