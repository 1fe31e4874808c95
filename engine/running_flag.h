// Clears a phase's running flag on every way out of the phase, the failure
// exit's unwinding included.
#pragma once

#include "engine/test_progress.h"

namespace zandrel {

class RunningFlag {
 public:
  explicit RunningFlag(AtomicFlag& flag) : m_flag(flag) {}
  ~RunningFlag() { m_flag = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  AtomicFlag& m_flag;
};

}  // namespace zandrel
