// The one table from a native error number to what the engine decides on.
// Both backends use it, so the simulated medium reports a situation with the
// same code and condition as the real one.
#pragma once

#include "platform/platform.h"

namespace zandrel {

// errno (POSIX numbering; the simulated medium uses it as well) to its
// condition. EWOULDBLOCK from a refused lock becomes EBUSY: "Resource
// temporarily unavailable" would tell the user nothing.
SystemError ErrorFromErrno(int errnum);

}  // namespace zandrel
