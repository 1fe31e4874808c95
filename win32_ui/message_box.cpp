#include "win32_ui/message_box.h"

#include "win32_ui/wide_text.h"
#include "win32_ui/window_placement.h"

namespace zandrel {

void ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
  const UINT type = MB_OK | (request.icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONWARNING);
  CentredMessageBox(owner, Wide(request.text).c_str(), Wide(request.title).c_str(), type);
}

}  // namespace zandrel
