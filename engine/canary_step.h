// The canary's part in a write run (canary.h): written before the test
// files, read back after them. Verify-only runs write none: a verify must
// not write to the medium, and the test files it reads were not written in
// this run.
#pragma once

#include "engine/canary.h"
#include "engine/test_job.h"

namespace zandrel {

// Writes the canary; a failure ends the run through the failure exit with
// the create or write text naming the canary's file.
void WriteRunCanary(CTestJob& job, Canary& canary);

// Reads the canary back from the medium. False when the medium did not keep
// it; raises job.m_cacheNotRuledOut when the read may have come from memory.
// A failed read ends the run with the read text.
bool RunCanaryKept(CTestJob& job, Canary& canary);

// The failure text of a medium that did not keep the canary, by g_language.
const char* CanaryLostText();

}  // namespace zandrel
