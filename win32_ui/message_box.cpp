#include "win32_ui/message_box.h"

#include "win32_ui/wide_text.h"

namespace zandrel {

void ShowMessageBox(HWND owner, BoxIcon icon, const std::string& text) {
  const UINT type = MB_OK | (icon == BoxIcon::kError ? MB_ICONERROR : MB_ICONWARNING);
  MessageBoxW(owner, Wide(text).c_str(), L"Zandrel", type);
}

}  // namespace zandrel
