// The transfer queue of the POSIX backend on io_uring (Linux, liburing).
#pragma once

#include <cstddef>
#include <memory>

#include "platform/transfer_queue.h"

namespace zandrel {

// A queue on the descriptor `fd` of a file opened for direct I/O, or null
// when io_uring is missing, disabled (kernel.io_uring_disabled, a seccomp
// filter) or this build has no liburing; the caller then takes the threaded
// queue. `fd` must stay open until the queue is destroyed.
//
// `lengthenFirst`: before each write past the file's end, the file is
// lengthened to that write's end, so that the write lands inside the file.
// For file systems that take a direct write past the end one at a time,
// waiting for it under the inode's lock (ext4), whatever the queue's depth.
std::unique_ptr<TransferQueue> MakeUringQueue(int fd, size_t depth, bool lengthenFirst = false);

}  // namespace zandrel
