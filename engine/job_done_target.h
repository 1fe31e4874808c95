// How the worker tells a front end that a run has ended.
#pragma once

#include <cstdint>

namespace zandrel {

struct TestProgress;

// The end-of-run message: posted exactly once per run, carries no data.
constexpr uint32_t WM_JOB_DONE = 0x400 + 0x100;

// Implemented by each front end: the GUI posts an event to its progress
// dialog, the command line wakes its main thread. PostJobDone is called on
// the worker thread, must not block, and must not call back into the job.
class JobDoneTarget {
 public:
  virtual void PostJobDone() = 0;
  // A verify pass returned (its end or a stop); `pass` is the snapshot taken
  // right after it, with the pass's own final figures. Same rules as
  // PostJobDone; a failure inside the pass posts nothing here.
  virtual void PostPassDone(const TestProgress& pass) { (void)pass; }

 protected:
  ~JobDoneTarget() = default;
};

}  // namespace zandrel
