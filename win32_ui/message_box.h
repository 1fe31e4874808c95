// The message boxes the dialog logic asks for: modal, OK only or, for a
// question, Yes and No with No the default. Returns true for OK or Yes.
#pragma once

#include <windows.h>

#include "dialog_logic/dialog_state.h"

namespace zandrel {

bool ShowMessageBox(HWND owner, const MessageBoxRequest& request);

}  // namespace zandrel
