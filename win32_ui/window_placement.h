// Where the program's windows open: over their owner, or on the work area of
// a monitor when they have none, and never partly off that work area.
#pragma once

#include <windows.h>

namespace zandrel {

// Moves `window` (size kept) to the middle of its owner when the owner is
// shown and not minimised, else to the middle of the work area of the
// monitor it is on; then into that monitor's work area where it sticks out.
void CentreWindow(HWND window);

// MessageBoxW, its box centred by CentreWindow over `owner`.
int CentredMessageBox(HWND owner, const wchar_t* text, const wchar_t* title, UINT type);

}  // namespace zandrel
