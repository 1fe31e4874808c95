// The tests' way to the job's parts, which no front end touches.
#pragma once

#include "engine/test_job.h"

namespace zandrel {

struct TestJobProbe {
  static TestProgress& Progress(CTestJob& job) NO_THREAD_SAFETY_ANALYSIS { return job.m_board.m_progress; }
  static SectorClassifier& Classifier(CTestJob& job) { return job.m_classifier; }
  // What the backend raises during a run, raised by the test instead.
  static void SetWithoutDirectIo(CTestJob& job) { job.m_withoutDirectIo = true; }
  static void SetCacheNotRuledOut(CTestJob& job) { job.m_cacheNotRuledOut = true; }
};

}  // namespace zandrel
