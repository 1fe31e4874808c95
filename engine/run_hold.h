// The hold on the target folder (Folder::HoldForRun) that the start checks
// take for one run. Copies of the start decision share it: the run lets it
// go at its end whatever copies remain (a front end may keep its decision
// until its dialog closes), and a decision that never ran lets it go with
// its last copy.
#pragma once

#include <memory>
#include <utility>

#include "engine/mutex.h"
#include "platform/platform.h"

namespace zandrel {

class RunHold {
 public:
  explicit RunHold(std::unique_ptr<FolderHold> hold) : m_hold(std::move(hold)) {}
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;

  // On the worker at the run's end, or on the interface thread.
  void Release() {
    std::unique_ptr<FolderHold> released;
    MutexLock lock(m_mutex);
    released = std::move(m_hold);
  }

 private:
  Mutex m_mutex;
  std::unique_ptr<FolderHold> m_hold GUARDED_BY(m_mutex);
};

}  // namespace zandrel
