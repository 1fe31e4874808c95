// The system's side of the failure that ended a run: the path of the call
// that failed and what the system said. The failure text carries it as its
// last line; the front ends may also show it apart (the JSON's
// failure_detail).
#pragma once

#include <string>

#include "platform/platform.h"

namespace zandrel {

struct FailureDetail {
  std::string path;
  SystemError error;
  // The system's text for error.code, without a line break at its end.
  std::string systemText;
};

}  // namespace zandrel
