#include "win32_ui/main_dialog.h"

#include "engine/global_job.h"
#include "engine/lang.h"
#include "win32_ui/about_dialog.h"
#include "win32_ui/control_ids.h"

namespace zandrel {

CZandrelDlg::CZandrelDlg(HINSTANCE instance) : m_instance(instance) {
  m_icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  m_smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

CZandrelDlg::~CZandrelDlg() {
  if (m_icon) DestroyIcon(m_icon);
  if (m_smallIcon) DestroyIcon(m_smallIcon);
}

void CZandrelDlg::DoModal() {
  DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_ZANDREL_DIALOG), nullptr, &DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CZandrelDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CZandrelDlg*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->m_window = window;
    self->OnInitDialog();
    return TRUE;  // the focus goes to the first tab stop, the target button
  }
  auto* self = reinterpret_cast<CZandrelDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CZandrelDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam) ? TRUE : FALSE;
    case WM_PAINT:
      if (!IsIconic(m_window)) return FALSE;
      OnPaintIconic();
      return TRUE;
    case WM_QUERYDRAGICON:
      SetWindowLongPtrW(m_window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(m_icon));
      return TRUE;
    default:
      (void)lParam;
      return FALSE;
  }
}

void CZandrelDlg::OnInitDialog() {
  if (HMENU menu = GetSystemMenu(m_window, FALSE)) {
    wchar_t entry[64] = {};
    if (LoadStringW(m_instance, IDS_ABOUTBOX, entry, 64) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, entry);
    }
  }
  SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
  // The task bar and Alt+Tab show the big one.
  SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SetCheck(IDC_GERMAN, true);
  SetCheck(IDC_ALL_SPACE, true);
  g_testJob.SetTargetDir(nullptr);
  UpdateStatus();
}

void CZandrelDlg::OnCommand(int id, int code) {
  switch (id) {
    case IDC_TARGET_BUTTON:
      if (code == BN_CLICKED) OnChooseTarget();
      break;
    case IDC_AMOUNT:
      if (code == EN_CHANGE) OnAmountChanged();
      break;
    case IDC_WRITE_VERIFY:
    case IDOK:  // Enter: the default button, while it is enabled
      if (code == BN_CLICKED && IsWindowEnabled(GetDlgItem(m_window, IDC_WRITE_VERIFY))) StartTest(true);
      break;
    case IDC_VERIFY:
      if (code == BN_CLICKED) StartTest(false);
      break;
    case IDC_REFRESH:
      if (code == BN_CLICKED) UpdateStatus();
      break;
    case IDC_GERMAN:
      if (code == BN_CLICKED) SetLanguage(0);
      break;
    case IDC_SECOND_LANGUAGE:
      if (code == BN_CLICKED) SetLanguage(1);
      break;
    case IDCANCEL:  // Escape and the close box end the program
      EndDialog(m_window, IDCANCEL);
      break;
    default:
      break;
  }
}

bool CZandrelDlg::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
  ShowAboutBox(m_instance, m_window);
  return true;
}

void CZandrelDlg::OnPaintIconic() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_window, &client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, m_icon);
  EndPaint(m_window, &paint);
}

void CZandrelDlg::Enable(int id, bool enabled) { EnableWindow(GetDlgItem(m_window, id), enabled ? TRUE : FALSE); }

bool CZandrelDlg::IsChecked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }

void CZandrelDlg::SetCheck(int id, bool checked) {
  SendDlgItemMessageW(m_window, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace zandrel
