// The message boxes of the start checks: the product's name as title, an
// error or warning icon and an OK button.
#pragma once

#include <windows.h>

#include <string>

namespace zandrel {

enum class BoxIcon { kError, kWarning };

void ShowMessageBox(HWND owner, BoxIcon icon, const std::string& text);

}  // namespace zandrel
