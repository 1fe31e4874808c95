/*
 * Runs the main window as a modal dialog whose contents are drawn from MainDialogModel states.
 * Each user event is forwarded to the model, and Draw writes the returned state to the controls.
 * DialogProc binds the window to the object through DWLP_USER at WM_INITDIALOG. HandleMessage then
 * routes commands, the system menu's About entry, painting while minimised, DPI changes and the
 * drag icon. The m_drawing flag marks notifications that Draw causes itself, so they are not fed
 * back as user input. The object owns its two icons and replaces them whenever the DPI changes.
 */
#include "win32_ui/main_dialog.h"

#include "win32_ui/about_dialog.h"
#include "win32_ui/folder_chooser.h"
#include "win32_ui/message_box.h"
#include "win32_ui/progress_dialog.h"
#include "win32_ui/wide_text.h"
#include "win32_ui/window_placement.h"

namespace zandrel {

namespace {

// The icon at the size `dpi` asks for (the system's DPI before there is a
// window).
HICON LoadAppIcon(HINSTANCE instance, int widthMetric, int heightMetric, UINT dpi = GetDpiForSystem()) {
  // Without LR_SHARED each call returns a new icon, which its owner must destroy, as SetIcons and
  // the destructor do.
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetricsForDpi(widthMetric, dpi),
                                       GetSystemMetricsForDpi(heightMetric, dpi), 0));
}

std::wstring WindowText(HWND window) {
  // One extra slot holds the terminating null. The length then shrinks to the count actually
  // copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// Both icons are first loaded at the system DPI. SetIcons replaces them once the window's own DPI
// is known.
CZandrelDlg::CZandrelDlg(HINSTANCE instance, CTestJob& job)
    : m_instance(instance),
      m_icon(LoadAppIcon(instance, SM_CXICON, SM_CYICON)),
      m_smallIcon(LoadAppIcon(instance, SM_CXSMICON, SM_CYSMICON)),
      m_job(job),
      m_model(job) {}

CZandrelDlg::~CZandrelDlg() {
  if (m_icon) DestroyIcon(m_icon);
  if (m_smallIcon) DestroyIcon(m_smallIcon);
}

void CZandrelDlg::DoModal() {
  // Passing this as the init parameter lets DialogProc find the object. The call returns only
  // after EndDialog.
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
  // Messages that arrive before WM_INITDIALOG find no pointer and get FALSE, the default handling.
  auto* self = reinterpret_cast<CZandrelDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CZandrelDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam) ? TRUE : FALSE;
    case WM_PAINT:
      // Only a minimised window is painted here. Otherwise FALSE leaves painting to the dialog
      // manager.
      if (!IsIconic(m_window)) return FALSE;
      OnPaintIconic();
      return TRUE;
    case WM_DPICHANGED:
      // HIWORD carries the new Y DPI, which Windows keeps equal to the X DPI.
      SetIcons(HIWORD(wParam));
      return FALSE;  // the dialog manager scales and moves the dialog
    case WM_QUERYDRAGICON:
      // A dialog procedure returns values through DWLP_MSGRESULT, and TRUE says that value is set.
      SetWindowLongPtrW(m_window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(m_icon));
      return TRUE;
    default:
      return FALSE;
  }
}

void CZandrelDlg::OnInitDialog() {
  if (HMENU menu = GetSystemMenu(m_window, FALSE)) {
    wchar_t entry[64] = {};
    // The separator and the About entry are added only when the entry's string resource loads.
    if (LoadStringW(m_instance, IDS_ABOUTBOX, entry, 64) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, entry);
    }
  }
  SetIcons(GetDpiForWindow(m_window));
  Draw(m_model.OnInitDialog());
  CentreWindow(m_window);  // no owner: the work area's middle
}

void CZandrelDlg::OnCommand(int id, int code) {
  // Checked before the m_drawing test, so closing the dialog always works.
  if (id == IDCANCEL) {  // Escape and the close box end the program
    EndDialog(m_window, IDCANCEL);
    return;
  }
  if (id == IDC_AMOUNT) {
    if (code != EN_CHANGE) return;
    // The model gets the field's text even during Draw, so its copy always matches the control.
    const std::string text = Utf8(WindowText(GetDlgItem(m_window, IDC_AMOUNT)));
    const MainDialogState& state = m_model.OnAmountChanged(text);
    // Drawing the field's text brings us here again; the model has it already.
    if (!m_drawing) Draw(state);
    return;
  }
  // Drops every non-click notification, and the clicks that Draw's BM_SETCHECK calls cause.
  if (code != BN_CLICKED || m_drawing) return;
  switch (id) {
    case IDC_CHOOSE_TARGET:
      OnChooseTarget();
      break;
    case IDC_ALL_SPACE:
      Draw(m_model.OnAmountModeChosen(true));
      break;
    case IDC_ONLY_MB:
      Draw(m_model.OnAmountModeChosen(false));
      break;
    case IDC_ENDLESS:
      // IsChecked reads the box after the click, so the model receives the new state.
      Draw(m_model.OnEndlessToggled(IsChecked(IDC_ENDLESS)));
      break;
    case IDOK:  // Enter: the default button
    case IDC_WRITE_VERIFY:
      // Enter reaches a disabled default button too.
      if (IsWindowEnabled(GetDlgItem(m_window, IDC_WRITE_VERIFY))) StartTest(true);
      break;
    case IDC_VERIFY:
      if (IsWindowEnabled(GetDlgItem(m_window, IDC_VERIFY))) StartTest(false);
      break;
    case IDC_REFRESH:
      Draw(m_model.OnRefresh());
      break;
    case IDC_GERMAN:
      Draw(m_model.OnLanguage(0));
      break;
    case IDC_SECOND_LANGUAGE:
      Draw(m_model.OnLanguage(1));
      break;
    case IDC_ENGLISH:
      Draw(m_model.OnLanguage(2));
      break;
    default:
      break;
  }
}

bool CZandrelDlg::OnSysCommand(WPARAM command) {
  // WPARAM holds the system command. Any other command returns FALSE, so the dialog manager
  // handles it.
  if (!MainDialogModel::IsAboutCommand(static_cast<int>(command))) return false;
  ShowAboutBox(m_instance, m_window);
  return true;
}

void CZandrelDlg::OnPaintIconic() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_window, &client);
  const UINT dpi = GetDpiForWindow(m_window);
  // Centres the icon with half rounded up: a client 40 wide with a 32-pixel icon gives (40-32+1)/2
  // = 4.
  const int x = (client.right - client.left - GetSystemMetricsForDpi(SM_CXICON, dpi) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetricsForDpi(SM_CYICON, dpi) + 1) / 2;
  DrawIcon(dc, x, y, m_icon);
  EndPaint(m_window, &paint);
}

void CZandrelDlg::OnChooseTarget() {
  std::optional<std::wstring> current;
  if (const std::optional<std::string> target = m_model.CurrentTarget()) current = Wide(*target);
  const std::optional<std::wstring> folder =
      FolderChooser::Choose(m_window, Wide(m_model.FolderBrowserTitle()), current);
  // A cancelled chooser passes nothing on, and the model decides what that does to the target.
  Draw(m_model.OnTargetChosen(folder ? std::optional<std::string>(Utf8(*folder)) : std::nullopt));
}

void CZandrelDlg::StartTest(bool write) {
  // The model may ask several questions in turn. Each box's answer yields the next step until no
  // message is left.
  StartStep step = m_model.OnStartClicked(write);
  while (step.message) {
    const bool yes = ShowMessageBox(m_window, *step.message);
    step = m_model.OnStartMessageClosed(yes);
  }
  // Drawn even when no test starts, so a refusal's effects show.
  Draw(m_model.State());
  if (!step.runTest) return;
  {
    // This scope destroys the progress dialog's object before OnRunClosed redraws the main dialog.
    CProgressDialog progress(m_job, std::move(step.decision));
    progress.DoModal(m_instance, m_window);
  }
  Draw(m_model.OnRunClosed());
}

void CZandrelDlg::SetIcons(UINT dpi) {
  const HICON icon = LoadAppIcon(m_instance, SM_CXICON, SM_CYICON, dpi);
  const HICON smallIcon = LoadAppIcon(m_instance, SM_CXSMICON, SM_CYSMICON, dpi);
  // The new icons are set before the old ones are destroyed, so the window never holds a freed
  // icon.
  SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  // The task bar and Alt+Tab show the big one.
  SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  // The window no longer uses the old ones.
  if (m_icon) DestroyIcon(m_icon);
  if (m_smallIcon) DestroyIcon(m_smallIcon);
  m_icon = icon;
  m_smallIcon = smallIcon;
}

bool CZandrelDlg::IsChecked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }

void CZandrelDlg::Draw(const MainDialogState& state) {
  // Stays true for the whole redraw. OnCommand checks it to tell Draw's own notifications apart
  // from the user's.
  m_drawing = true;
  const std::wstring caption = Wide(state.caption);
  // Texts are written only when they differ, here as for every control below.
  if (WindowText(m_window) != caption) SetWindowTextW(m_window, caption.c_str());
  const std::wstring credit = Wide(state.creditText);
  if (const HWND item = GetDlgItem(m_window, IDC_CREDIT); item && WindowText(item) != credit) {
    SetWindowTextW(item, credit.c_str());
  }
  for (const auto& [id, control] : state.controls) {
    const HWND item = GetDlgItem(m_window, id);
    // State entries for ids that have no control in the template are skipped.
    if (!item) continue;
    // Only what changed: a new text flickers, and the field's would scroll.
    const std::wstring text = Wide(control.text);
    if (WindowText(item) != text) SetWindowTextW(item, text.c_str());
    // Both sides are negated so any nonzero value counts as enabled, and EnableWindow runs only on
    // a change.
    if (!IsWindowEnabled(item) != !control.enabled) EnableWindow(item, control.enabled ? TRUE : FALSE);
    const LONG_PTR kind = GetWindowLongPtrW(item, GWL_STYLE) & BS_TYPEMASK;
    wchar_t className[16] = {};
    GetClassNameW(item, className, 16);
    // Button style bits have a meaning only for the Button class, so the class is tested too. Only
    // radio buttons and check boxes get a check state.
    const bool checkable = lstrcmpiW(className, L"Button") == 0 &&
                           (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON || kind == BS_AUTOCHECKBOX ||
                            kind == BS_CHECKBOX);
    if (checkable) SendMessageW(item, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  m_drawing = false;
}

}  // namespace zandrel
