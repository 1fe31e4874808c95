// The one place where the POSIX backend retries a call that a signal
// interrupted. Every system call of the backend that can fail with EINTR
// goes through it, except close(2): after EINTR the descriptor is gone
// already, and a retry could close one that another thread opened.
#pragma once

#include <cerrno>
#include <utility>

namespace zandrel {

// Calls `call` until it returns anything but -1 with errno EINTR, and returns
// that result, errno intact. A call that reports failure otherwise (io_uring
// returns the negative errno) is wrapped to return -1 and set errno.
template <typename Call>
auto RetryOnInterrupt(Call&& call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace zandrel
