// The About box (template 100), opened from the main dialog's system menu.
#pragma once

#include <windows.h>

namespace zandrel {

void ShowAboutBox(HINSTANCE instance, HWND owner);

}  // namespace zandrel
