// How the worker tells a front end that a run has ended.
#pragma once

#include <cstdint>

namespace zandrel {

// The end-of-run message: posted exactly once per run, carries no data.
constexpr uint32_t WM_JOB_DONE = 0x400 + 0x100;

// Implemented by each front end: the GUI posts an event to its progress
// dialog, the command line wakes its main thread. PostJobDone is called on
// the worker thread, must not block, and must not call back into the job.
class JobDoneTarget {
 public:
  virtual void PostJobDone() = 0;

 protected:
  ~JobDoneTarget() = default;
};

}  // namespace zandrel
