// The one line that tells a user who looks elsewhere how a run ended: the
// desktop notification's text, in the current language. Both desktop
// programs show it; the dialog keeps the whole report.
#pragma once

#include <string>

#include "run/run_controller.h"

namespace zandrel {

struct RunEndNotice {
  std::string text;
  // A defect or a failure: the notification asks for attention, the
  // launcher's progress turns urgent.
  bool urgent = false;
};

RunEndNotice RunEndNoticeOf(const RunOutcome& outcome);

}  // namespace zandrel
