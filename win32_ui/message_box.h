// The message boxes the dialog logic asks for: modal, OK only.
#pragma once

#include <windows.h>

#include "dialog_logic/dialog_state.h"

namespace zandrel {

void ShowMessageBox(HWND owner, const MessageBoxRequest& request);

}  // namespace zandrel
