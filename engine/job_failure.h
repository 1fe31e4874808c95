// The failure exit's way out of a phase: FailJob stores the message and
// throws JobFailure; only WorkerThreadProc catches it, after every open file
// has been closed by unwinding and no lock is held, and then posts the end
// of the run. Nothing else in the engine throws or catches it.
#pragma once

namespace zandrel {

struct JobFailure {};

}  // namespace zandrel
