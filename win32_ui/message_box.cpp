/*
 * Turns a message request into a centred Windows message box and reports the user's answer as a
 * bool.
 */
#include "win32_ui/message_box.h"

#include "win32_ui/wide_text.h"
#include "win32_ui/window_placement.h"

namespace zandrel {

bool ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
  const UINT buttons = request.question ? MB_YESNO | MB_DEFBUTTON2 : MB_OK;
  const UINT type = buttons | (request.icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONWARNING);
  const int answer = CentredMessageBox(owner, Wide(request.text).c_str(), Wide(request.title).c_str(), type);
  // An OK-only box gives true however it closes. A question gives true only for Yes.
  return !request.question || answer == IDYES;
}

}  // namespace zandrel
