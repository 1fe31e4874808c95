/*
 * Defines the single shared test job, built on SystemPlatform.
 */
#include "engine/global_job.h"

namespace zandrel {

CTestJob g_testJob(SystemPlatform());

}  // namespace zandrel
