/*
 * Fills in and shows the modal About box. On WM_INITDIALOG the procedure writes the caption, the
 * three text lines and the OK button's text from AboutBox, then centres the box. OK or Cancel ends
 * it. The text lines are found by walking the template's children in order, not by control number.
 */
#include "win32_ui/about_dialog.h"

#include "dialog_logic/about_box.h"
#include "dialog_logic/control_ids.h"
#include "win32_ui/wide_text.h"
#include "win32_ui/window_placement.h"

namespace zandrel {

namespace {

// The template's three text lines have no numbers; they follow the icon in
// template order.
void DrawAboutBox(HWND window) {
  const AboutBoxState about = AboutBox("the Win32 API");
  SetWindowTextW(window, Wide(about.caption).c_str());
  // The order of this array is the order in which the template's text statics are filled.
  const std::string* lines[] = {&about.nameLine, &about.copyrightLine, &about.creditLine};
  size_t next = 0;
  // Children come in template order, and the walk stops after the third text line has been
  // written.
  for (HWND child = GetWindow(window, GW_CHILD); child && next < 3; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    // The icon static is a Static too, but it is skipped by its SS_ICON type so it keeps its
    // image.
    const bool text = lstrcmpiW(className, L"Static") == 0 && (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON;
    if (text) SetWindowTextW(child, Wide(*lines[next++]).c_str());
  }
  SetDlgItemTextW(window, IDOK, Wide(about.okText).c_str());
}

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    DrawAboutBox(window);
    CentreWindow(window);
    return TRUE;
  }
  // Enter, Escape and the close box all end the box the same way.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(window, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) {
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, &AboutProc, 0);
}

}  // namespace zandrel
