// The canary's part in a write run (canary.h): written before the test
// files, renewed after each of them, read back after the last. Verify-only runs write none: a verify must
// not write to the medium, and the test files it reads were not written in
// this run.
#pragma once

#include "engine/canary.h"
#include "engine/test_job.h"

namespace zandrel {

// Writes the canary. A canary that cannot be created (a name too long for
// the folder, a refused create) is left out: false, and the test files meet
// the same refusal with their own text. A failure after the create ends the
// run through the failure exit with the write text naming the canary.
bool WriteRunCanary(CTestJob& job, Canary& canary);

// The canary took a little of the free space that PrepareRun measured. Its
// room comes off the amount from the start: a run tests what is free beside
// it (never more than asked for), whether it was asked for all free space
// or a typed amount that fitted the free space at the start checks, so the
// run always keeps its canary; the notice of an amount below the capacity
// says so. Nothing free ends the run as RefuseEmptyRun does. False only for
// a typed amount above the free space the checks saw (no front end starts
// one): the caller deletes the canary, and the run meets the full medium
// where it would have without it.
bool KeepRoomForCanary(CTestJob& job);

// After a test file: checks the canary and writes it anew (Canary::Renew).
// False when the medium did not keep it; a lost canary stays lost, so the
// caller renews it no more. A failed read or write ends the run with the
// read or write text naming the canary.
bool RenewRunCanary(CTestJob& job, Canary& canary);

// Reads the canary back from the medium. False when the medium did not keep
// it; notes on the job that the read may have come from memory.
// A failed read ends the run with the read text.
bool RunCanaryKept(CTestJob& job, Canary& canary);

// The failure text of a medium that did not keep the canary, by g_language.
const char* CanaryLostText();

}  // namespace zandrel
