// Every text a control of zandrel.exe's main and progress dialog can show
// fits that control in every language. The dialogs are made in this process
// from the program's own templates, so each text is measured with the
// control's font (GetTextExtentPoint32W; DrawTextW for a label that wraps)
// against the control's client rectangle.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_logic/control_ids.h"
#include "engine/text_format.h"
#include "report/report.h"
#include "run/target_status.h"
#include "texts/texts.h"
#include "win32_ui/wide_text.h"

namespace zandrel::gui_test {
namespace {

// The procedure returns FALSE for every message, so default dialog handling does all the work and
// none of the program's own logic runs.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// One dialog of zandrel.exe, made hidden from its template.
class DialogFromTemplate {
 public:
  explicit DialogFromTemplate(int templateId) {
    // The progress class is registered first, so the progress template's bar control can be
    // created.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    const char* exe = std::getenv("ZANDREL_EXE");
    std::wstring path = L"Z:";
    // ZANDREL_EXE holds a Linux path; the Z: prefix and the backslashes turn it into a path on
    // Wine's Z: drive. Each char is widened on its own, so only ASCII paths come through
    // unchanged. An unset variable gives just "Z:", which does not load, and get() stays null.
    for (const char* c = exe ? exe : ""; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    // The file is loaded as data and image resource only: the program's code is never run, and
    // only its dialog templates are read.
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (m_module) m_dialog = CreateDialogParamW(m_module, MAKEINTRESOURCEW(templateId), nullptr, QuietDialog, 0);
    // The dialog stays hidden because measuring needs its controls and fonts, not their pixels on
    // the screen.
    if (m_dialog) ShowWindow(m_dialog, SW_HIDE);
  }
  ~DialogFromTemplate() {
    if (m_dialog) DestroyWindow(m_dialog);
    if (m_module) FreeLibrary(m_module);
  }
  DialogFromTemplate(const DialogFromTemplate&) = delete;
  DialogFromTemplate& operator=(const DialogFromTemplate&) = delete;

  HWND get() const { return m_dialog; }

 private:
  HMODULE m_module = nullptr;
  HWND m_dialog = nullptr;
};

// Both values are pixels; a text fits when need <= room.
struct NeedAndRoom {
  long need = 0;
  long room = 0;
};

// What `text` needs of the control and what the control has, in pixels:
// the height for a label (it wraps), the width otherwise.
NeedAndRoom Measure(HWND control, const std::string& utf8) {
  std::wstring text = Wide(utf8);
  std::erase(text, L'&');  // a mnemonic's marker is not drawn
  HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT client{};
  GetClientRect(control, &client);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  wchar_t className[32] = {};
  GetClassNameW(control, className, 32);
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  // By default the text width is compared with the client width; the branches below replace this
  // for each kind of control.
  NeedAndRoom result{size.cx, client.right};
  if (lstrcmpiW(className, L"Static") == 0) {
    // A rectangle of zero height at the client's width makes DT_CALCRECT wrap at that width and
    // set bottom to the height the lines need and right to the widest line.
    RECT bound{0, 0, client.right, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bound, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // A word longer than the line would stick out to the right.
    result = bound.right > client.right ? NeedAndRoom{bound.right, client.right}
                                        : NeedAndRoom{bound.bottom, client.bottom};
  } else if (type == BS_GROUPBOX) {
    // A group box's caption sits in a gap of its frame with an average character of margin on each
    // side: a 100 px text with tmAveCharWidth 7 needs 114 px.
    result.need = size.cx + 2 * metrics.tmAveCharWidth;
  } else if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON || type == BS_AUTOCHECKBOX ||
             type == BS_CHECKBOX) {
    // The check box or radio circle comes before the text, plus half an average character: with a
    // 100 px text, SM_CXMENUCHECK 13 and tmAveCharWidth 7, need is 100 + 13 + 3 = 116.
    result.need = size.cx + GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2;
  } else {
    // Push buttons and every other kind get two edges on each side: with SM_CXEDGE 2 that adds 8
    // px.
    result.need = size.cx + 4 * GetSystemMetrics(SM_CXEDGE);
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return result;
}

void ExpectFits(HWND dialog, int id, const std::string& text) {
  HWND control = GetDlgItem(dialog, id);
  // ASSERT_NE leaves only this helper, and the calling test goes on with its next text.
  ASSERT_NE(control, nullptr) << "control " << id;
  const NeedAndRoom measured = Measure(control, text);
  // The message names the control and the text, and SCOPED_TRACE adds the language, so a failure
  // points to the one string that is too long.
  EXPECT_LE(measured.need, measured.room) << "control " << id << ": \"" << text << "\"";
}

class CaptionsFit : public testing::Test {
 protected:
  // SetLanguage sets global state; resetting it here keeps language 0 for later tests, even when
  // an assertion ends a test early.
  void TearDown() override { SetLanguage(0); }
};

TEST_F(CaptionsFit, MainDialogInEveryLanguage) {
  // One instance serves all three languages: the control sizes stay the same, and only the
  // measured strings change.
  DialogFromTemplate main(IDD_ZANDREL_DIALOG);
  ASSERT_NE(main.get(), nullptr) << "no main dialog from zandrel.exe's template";
  // Languages 0, 1 and 2 in turn; SCOPED_TRACE adds the number to every failure inside the loop.
  for (const int language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    SetLanguage(language);
    const std::vector<std::pair<int, MessageId>> captions = {
        {IDC_CHOOSE_TARGET, MessageId::kChooseTarget}, {IDC_REFRESH, MessageId::kRefresh},
        {IDC_WRITE_VERIFY, MessageId::kWriteAndVerify}, {IDC_VERIFY, MessageId::kVerify},
        {IDC_TARGET_GROUP, MessageId::kTarget},          {IDC_AMOUNT_GROUP, MessageId::kAmount},
        {IDC_ONLY_MB, MessageId::kOnly},                 {IDC_ENDLESS, MessageId::kVerifyEndless},
    };
    for (const auto& [id, message] : captions) ExpectFits(main.get(), id, LangText(message));
    ExpectFits(main.get(), IDC_ALL_SPACE, FreeSpaceCaption(uint64_t{16} << 20));
    // These captions are the same in every language, yet they are measured on each pass along with
    // the rest.
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {IDC_UNIT, "MByte"}, {IDC_GERMAN, "Deutsch"}, {IDC_SECOND_LANGUAGE, "Русский"}, {IDC_ENGLISH, "English"}}) {
      ExpectFits(main.get(), id, text);
    }
    // Every status line the main dialog can show goes through the one IDC_STATUS label and is
    // checked by its wrapped height.
    for (const std::string& line :
         {std::string(NoTestDataText()), std::string(NotWritableText()), TestDataPresentText(uint64_t{16} << 20),
          std::string(DeleteFilesText()), std::string(HeldByAnotherRunText()), std::string(AccessErrorText())}) {
      ExpectFits(main.get(), IDC_STATUS, line);
    }
  }
}

TEST_F(CaptionsFit, ProgressDialogInEveryLanguage) {
  DialogFromTemplate progress(IDD_PROGRESS);
  ASSERT_NE(progress.get(), nullptr) << "no progress dialog from zandrel.exe's template";
  for (const int language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    SetLanguage(language);
    // The Cancel button shows each of these captions in turn during a run, so each must fit the
    // same width.
    for (const char* cancel : {LangText(MessageId::kCancel), LangText(MessageId::kStopping), "OK"}) {
      ExpectFits(progress.get(), IDCANCEL, cancel);
    }
    ExpectFits(progress.get(), IDC_COPY, LangText(MessageId::kCopyToClipboard));
    ExpectFits(progress.get(), IDC_WRITE_GROUP, LangText(MessageId::kWrite));
    // 9999 stands as the widest pass number measured.
    ExpectFits(progress.get(), IDC_VERIFY_GROUP, FormatText(LangText(MessageId::kVerifyPass), 9999ull));
    // The longest figures of a long run on a large medium.
    const std::string amount = FormatSize((uint64_t{1} << 40) * 1023 + (uint64_t{9} << 40) / 10);
    // The durations are 99*3600 + 59*60 + 59 = 359999 s and 999*3600 + 59*60 + 59 = 3599999 s. The
    // amount above is 1023 * 2^40 plus 9/10 of 2^40 bytes.
    const std::string time = FormatText(LangText(MessageId::kTimeLeft), FormatDuration(99 * 3600 + 59 * 60 + 59),
                                        FormatDuration(999 * 3600 + 59 * 60 + 59));
    const std::string rate = FormatRate(99999, 0, 10, 10);
    // The write and verify sides share one layout, so each figure is checked in both controls.
    for (const int id : {IDC_WRITE_AMOUNT, IDC_VERIFY_AMOUNT}) ExpectFits(progress.get(), id, amount);
    for (const int id : {IDC_WRITE_TIME, IDC_VERIFY_TIME}) ExpectFits(progress.get(), id, time);
    for (const int id : {IDC_WRITE_RATE, IDC_VERIFY_RATE}) ExpectFits(progress.get(), id, rate);
  }
}

}  // namespace
}  // namespace zandrel::gui_test
