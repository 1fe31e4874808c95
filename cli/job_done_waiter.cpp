/*
 * Condition-variable handshake: PostJobDone sets m_done under the mutex, and WaitFor returns true
 * as soon as it sees it set.
 */
#include "cli/job_done_waiter.h"

namespace zandrel::cli {

void JobDoneWaiter::PostJobDone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_done = true;
  m_posted.notify_all();
}

bool JobDoneWaiter::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_posted.wait_for(lock, timeout, [this] { return m_done; });
}

}  // namespace zandrel::cli
