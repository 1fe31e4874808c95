// The program's one test job, on the real file system.
#pragma once

#include "engine/test_job.h"

namespace zandrel {

extern CTestJob g_testJob;

}  // namespace zandrel
