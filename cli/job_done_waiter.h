// The command line's receiver of WM_JOB_DONE: the worker's post wakes the
// main thread, which otherwise wakes on its own to refresh the progress.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/job_done_target.h"

namespace zandrel::cli {

class JobDoneWaiter final : public JobDoneTarget {
 public:
  JobDoneWaiter() = default;
  JobDoneWaiter(const JobDoneWaiter&) = delete;
  JobDoneWaiter& operator=(const JobDoneWaiter&) = delete;
  ~JobDoneWaiter() = default;

  // Worker thread. Notifies while holding the mutex, so that the waiter
  // cannot return and destroy this object before the worker has let go.
  void PostJobDone() override;

  // Main thread: true once the job has posted its end, waiting at most
  // `timeout` for it.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex m_mutex;
  std::condition_variable m_posted;
  bool m_done = false;
};

}  // namespace zandrel::cli
