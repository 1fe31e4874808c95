// zandrel.exe under Wine, driven from outside through its control numbers:
// the start state, the language switch, the About box, the status of a
// folder, the refusals, a write + verify to its end, a damaged sector shown
// in light red, the speed chart, a stop while running, where the dialogs open,
// and the Cancel button's room for its captions.
//
// Environment: ZANDREL_EXE, the program (a Linux path; Wine's Z: drive).
// ZANDREL_SCREENSHOTS, when set, names a folder (Linux path) that receives
// BMP pictures of the main dialog in each language and of the progress
// dialog with defects (tools/win32-screenshots.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/windows/gui/gui_driver.h"
#include "dialog_logic/control_ids.h"
#include "engine/test_job.h"
#include "platform/sim_volume.h"
#include "texts/texts.h"
#include "win32_ui/command_ids.h"
#include "win32_ui/speed_chart_window.h"
#include "win32_ui/wide_text.h"

namespace zandrel::gui_test {
namespace {

namespace fs = std::filesystem;

// A Linux path as Wine's Z: drive shows it.
std::wstring FromLinuxPath(const char* path) {
  std::wstring windows = L"Z:";
  for (const char* c = path; *c; ++c) windows += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return windows;
}

std::wstring ZandrelExe() {
  const char* exe = std::getenv("ZANDREL_EXE");
  return exe ? FromLinuxPath(exe) : std::wstring();
}

void Screenshot(HWND window, const char* name) {
  const char* dir = std::getenv("ZANDREL_SCREENSHOTS");
  if (!dir) return;
  std::string path(dir);
  path += std::string("/") + name + ".bmp";
  std::string windowsPath = "Z:";
  for (char c : path) windowsPath += c == '/' ? '\\' : c;
  // Let the last repaint reach the screen.
  Sleep(500);
  EXPECT_TRUE(SaveWindowBitmap(window, windowsPath)) << windowsPath;
}

bool IsErrorBackground(COLORREF colour) { return colour == RGB(255, 205, 205); }

// The bar's colour in its filled part: red after an error.
bool BarIsRed(HWND progress) {
  HWND bar = GetDlgItem(progress, IDC_PROGRESS_BAR);
  RECT client;
  GetClientRect(bar, &client);
  const COLORREF colour = ClientPixel(bar, client.right / 2, client.bottom / 2);
  return GetRValue(colour) > 160 && GetGValue(colour) < 100 && GetBValue(colour) < 100;
}

std::string ClipboardText(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return "<clipboard busy>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      text.resize(static_cast<size_t>(size > 0 ? size - 1 : 0));
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

class Win32GuiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ZandrelExe().empty()) << "ZANDREL_EXE is not set";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_folder = fs::path(temp) / (L"zandrel-gui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount()));
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    m_program.reset();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  // Starts zandrel.exe with its folder chooser answering with our folder.
  HWND Start() {
    m_program = std::make_unique<ZandrelProcess>(ZandrelExe(), L"\"--choose-folder=" + m_folder.wstring() + L"\"");
    EXPECT_TRUE(m_program->Ok()) << "no main dialog";
    return m_program->Main();
  }

  // Starts the program with the test folder chosen, ready to write; null
  // when it did not get there.
  HWND StartWithTarget() {
    HWND main = Start();
    if (!main) return nullptr;
    Click(main, IDC_CHOOSE_TARGET);
    if (!WaitUntil([&] { return ItemEnabled(main, IDC_WRITE_VERIFY); })) return nullptr;
    return main;
  }

  // Waits for a message box, returns its text and closes it with OK.
  std::string TakeMessageBox() {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = m_program->FindMessageBox()) != nullptr; })) return "<no message box>";
    const std::string text = ZandrelProcess::MessageBoxText(box);
    ZandrelProcess::CloseMessageBox(box);
    WaitUntil([&] { return !IsWindow(box); });
    return text;
  }

  // The test folders lie on C:, the drive of the Windows folder: a write
  // there asks first. Waits for that question, checks that it is one (Yes,
  // No) and answers it; returns its text.
  std::string AnswerSystemDiskQuestion(bool yes) {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = m_program->FindMessageBox()) != nullptr; })) return "<no question>";
    const std::string text = ZandrelProcess::MessageBoxText(box);
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr) << text;
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr) << text;
    EXPECT_EQ(GetDlgItem(box, IDOK), nullptr) << text;
    Click(box, yes ? IDYES : IDNO);
    WaitUntil([&] { return !IsWindow(box); });
    return text;
  }

  // Waits for the progress dialog to finish its run (its button reads OK).
  HWND WaitForFinishedRun() {
    HWND progress = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (progress = m_program->FindDialogWith(IDC_RESULT)) != nullptr; }))
        << "no progress dialog";
    if (!progress) return nullptr;
    EXPECT_TRUE(WaitUntil([&] { return ItemText(progress, IDCANCEL) == "OK"; }, 60s)) << "the run did not end";
    return progress;
  }

  void CloseProgress(HWND progress) {
    Click(progress, IDCANCEL);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(progress); }));
  }

  fs::path m_folder;
  std::unique_ptr<ZandrelProcess> m_program;
};

TEST_F(Win32GuiTest, StartStateLanguageSwitchAndAboutBox) {
  HWND main = Start();
  ASSERT_TRUE(main);
  EXPECT_EQ(ItemText(main, IDC_TARGET), "(keines gewählt)");
  EXPECT_EQ(ItemText(main, IDC_STATUS), "");
  for (int id : {IDC_REFRESH, IDC_WRITE_VERIFY, IDC_VERIFY, IDC_ALL_SPACE, IDC_ONLY_MB, IDC_AMOUNT, IDC_UNIT}) {
    EXPECT_FALSE(ItemEnabled(main, id)) << id;
  }
  for (int id : {IDC_CHOOSE_TARGET, IDC_ENDLESS, IDC_GERMAN, IDC_SECOND_LANGUAGE, IDC_ENGLISH}) {
    EXPECT_TRUE(ItemEnabled(main, id)) << id;
  }
  EXPECT_TRUE(ItemChecked(main, IDC_GERMAN));
  EXPECT_FALSE(ItemChecked(main, IDC_ENGLISH));
  EXPECT_TRUE(ItemChecked(main, IDC_ALL_SPACE));

  struct Caption {
    int id;
    const char* german;
    const char* second;
    const char* english;
  };
  const Caption captions[] = {
      {IDC_CHOOSE_TARGET, "Ziel wählen", "Выбрать цель", "Choose target"},
      {IDC_REFRESH, "Aktualisieren", "Обновить", "Refresh"},
      {IDC_WRITE_VERIFY, "Schreiben + Prüfen", "Запись + проверка", "Write + Verify"},
      {IDC_VERIFY, "Prüfen", "Проверка", "Verify"},
      {IDC_TARGET_GROUP, "Ziel", "Цель", "Target"},
      {IDC_AMOUNT_GROUP, "Datenmenge", "Объём данных", "Amount of data"},
      {IDC_ALL_SPACE, "gesamter freier Platz", "Весь доступный объём", "all free space"},
      {IDC_ONLY_MB, "nur", "Только", "only"},
      {IDC_ENDLESS, "Prüfen als Dauertest", "Бесконечная проверка", "Verify endlessly"},
      {IDC_TARGET, "(keines gewählt)", "(ничего не выбрано)", "(none chosen)"},
      {IDC_GERMAN, "Deutsch", "Deutsch", "Deutsch"},
      {IDC_SECOND_LANGUAGE, "Русский", "Русский", "Русский"},
      {IDC_ENGLISH, "English", "English", "English"},
      {IDC_UNIT, "MByte", "MByte", "MByte"},
      {IDC_CREDIT, "© 2026 Zandrel-Projekt", "© 2026 Zandrel-Projekt", "© 2026 the Zandrel project"},
  };
  for (const Caption& c : captions) EXPECT_EQ(ItemText(main, c.id), c.german) << c.id;
  Click(main, IDC_SECOND_LANGUAGE);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_TARGET) == "(ничего не выбрано)"; }));
  for (const Caption& c : captions) EXPECT_EQ(ItemText(main, c.id), c.second) << c.id;
  EXPECT_TRUE(ItemChecked(main, IDC_SECOND_LANGUAGE));
  EXPECT_FALSE(ItemChecked(main, IDC_GERMAN));
  Click(main, IDC_ENGLISH);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_TARGET) == "(none chosen)"; }));
  for (const Caption& c : captions) EXPECT_EQ(ItemText(main, c.id), c.english) << c.id;
  EXPECT_TRUE(ItemChecked(main, IDC_ENGLISH));
  EXPECT_FALSE(ItemChecked(main, IDC_SECOND_LANGUAGE));
  EXPECT_FALSE(ItemChecked(main, IDC_GERMAN));
  // The About box's caption follows the language.
  PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND aboutEnglish = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (aboutEnglish = m_program->FindWindowTitled("About Zandrel")) != nullptr; }));
  Click(aboutEnglish, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(aboutEnglish); }));
  Click(main, IDC_GERMAN);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_TARGET) == "(keines gewählt)"; }));
  for (const Caption& c : captions) EXPECT_EQ(ItemText(main, c.id), c.german) << c.id;
  EXPECT_FALSE(ItemChecked(main, IDC_ENGLISH));

  // The About entry of the system menu, the same in every language.
  PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (about = m_program->FindWindowTitled("Info über Zandrel")) != nullptr; }));
  Click(about, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
  EXPECT_EQ(ItemText(main, IDC_TARGET), "(keines gewählt)");
}

TEST_F(Win32GuiTest, FolderStatusAndRefusals) {
  HWND main = Start();
  ASSERT_TRUE(main);
  Click(main, IDC_CHOOSE_TARGET);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "Keine Testdaten vorhanden."; }))
      << ItemText(main, IDC_STATUS);
  EXPECT_EQ(ItemText(main, IDC_TARGET).substr(0, 3), m_folder.string().substr(0, 3));
  const std::string caption = ItemText(main, IDC_ALL_SPACE);
  EXPECT_EQ(caption.rfind("gesamter freier Platz (", 0), 0u) << caption;
  EXPECT_EQ(caption.substr(caption.size() - 7), " MByte)") << caption;
  EXPECT_TRUE(ItemEnabled(main, IDC_WRITE_VERIFY));
  EXPECT_TRUE(ItemEnabled(main, IDC_AMOUNT));
  EXPECT_FALSE(ItemEnabled(main, IDC_VERIFY));
  Screenshot(main, "win32-main-de");
  Click(main, IDC_SECOND_LANGUAGE);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "Нет записанных данных для тестирования."; }));
  EXPECT_EQ(ItemText(main, IDC_ALL_SPACE).rfind("Весь доступный объём (", 0), 0u);
  Screenshot(main, "win32-main-ru");
  Click(main, IDC_ENGLISH);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "No test data present."; }));
  EXPECT_EQ(ItemText(main, IDC_ALL_SPACE).rfind("all free space (", 0), 0u);
  Screenshot(main, "win32-main-en");
  Click(main, IDC_GERMAN);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "Keine Testdaten vorhanden."; }));

  // Typing an amount selects "nur"; 0 is refused.
  SetItemText(main, IDC_AMOUNT, "0");
  EXPECT_TRUE(ItemChecked(main, IDC_ONLY_MB));
  EXPECT_FALSE(ItemChecked(main, IDC_ALL_SPACE));
  Click(main, IDC_WRITE_VERIFY);
  EXPECT_EQ(TakeMessageBox(), "Datenmenge darf nicht 0 sein!");

  // Above the free space: refused, and the field then offers the free space.
  SetItemText(main, IDC_AMOUNT, "9999999999999");
  Click(main, IDC_WRITE_VERIFY);
  EXPECT_EQ(TakeMessageBox(), "Nicht genügend Speicherplatz für die angeforderte Datenmenge!");
  const std::string offered = ItemText(main, IDC_AMOUNT);
  EXPECT_NE(offered, "9999999999999");
  EXPECT_EQ(offered.find_first_not_of("0123456789"), std::string::npos) << offered;

  // Test files that appeared after the last status: the write is refused and
  // the status refreshed.
  std::ofstream(m_folder / "1.zdl", std::ios::binary) << std::string(1 << 20, '\0');
  Click(main, IDC_WRITE_VERIFY);
  EXPECT_EQ(TakeMessageBox(), "Schreiben nicht möglich, weil Dateien existieren.");
  EXPECT_EQ(ItemText(main, IDC_STATUS), "1 MByte Testdaten vorhanden.");
  EXPECT_FALSE(ItemEnabled(main, IDC_WRITE_VERIFY));
  EXPECT_TRUE(ItemEnabled(main, IDC_VERIFY));

  // A test file without test file 1 blocks both tests.
  fs::rename(m_folder / "1.zdl", m_folder / "2.zdl");
  Click(main, IDC_REFRESH);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "Dateien *.zdl bitte löschen."; }));
  EXPECT_FALSE(ItemEnabled(main, IDC_WRITE_VERIFY));
  EXPECT_FALSE(ItemEnabled(main, IDC_VERIFY));

  // A folder that is gone: the access error, and Refresh stays usable.
  fs::remove_all(m_folder);
  Click(main, IDC_REFRESH);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "Fehler beim Zugriff auf das Ziel."; }));
  EXPECT_EQ(ItemText(main, IDC_ALL_SPACE), "gesamter freier Platz");
  EXPECT_TRUE(ItemEnabled(main, IDC_REFRESH));
  EXPECT_FALSE(ItemEnabled(main, IDC_WRITE_VERIFY));
}

// No to the question leaves the folder empty and the dialog as it was; no
// progress dialog opens.
TEST_F(Win32GuiTest, WriteOnTheSystemDiskAsksAndNoLeavesEverythingUntouched) {
  HWND main = StartWithTarget();
  ASSERT_TRUE(main);
  SetItemText(main, IDC_AMOUNT, "8");
  Click(main, IDC_WRITE_VERIFY);
  EXPECT_EQ(AnswerSystemDiskQuestion(false),
            "Achtung: Der Zielordner liegt auf dem Systemlaufwerk. Wenn der Test es füllt, bleibt dem System "
            "kein Platz zum Schreiben, und es kann stehen bleiben. Trotzdem auf das Systemlaufwerk schreiben?");
  Sleep(1000);
  EXPECT_EQ(m_program->FindMessageBox(), nullptr);
  EXPECT_EQ(m_program->FindDialogWith(IDC_RESULT), nullptr);
  EXPECT_TRUE(fs::is_empty(m_folder));
  EXPECT_EQ(ItemText(main, IDC_STATUS), "Keine Testdaten vorhanden.");
  EXPECT_EQ(ItemText(main, IDC_AMOUNT), "8");
  EXPECT_TRUE(ItemEnabled(main, IDC_WRITE_VERIFY));
}

TEST_F(Win32GuiTest, WriteVerifyThenDamagedSectorInLightRed) {
  HWND main = StartWithTarget();
  ASSERT_TRUE(main);
  SetItemText(main, IDC_AMOUNT, "8");
  Click(main, IDC_WRITE_VERIFY);
  AnswerSystemDiskQuestion(true);
  // The folder's volume is larger than 8 MByte: the capacity warning first.
  EXPECT_EQ(TakeMessageBox().rfind("Achtung: Es werden nur 8 MByte getestet, der Datenträger hat aber", 0), 0u);
  HWND progress = WaitForFinishedRun();
  ASSERT_TRUE(progress);
  EXPECT_EQ(WindowText(progress), "Zandrel | Fortschritt");
  const std::string report = ItemText(progress, IDC_RESULT);
  EXPECT_NE(report.find("Fertig, kein Fehler aufgetreten.\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Zandrel v1.4\r\n"), std::string::npos) << report;
  EXPECT_EQ(ItemText(progress, IDC_WRITE_AMOUNT), "8 MByte");
  EXPECT_EQ(ItemText(progress, IDC_VERIFY_AMOUNT), "8 MByte");
  EXPECT_FALSE(BarIsRed(progress));
  EXPECT_FALSE(IsErrorBackground(ClientPixel(GetDlgItem(progress, IDC_RESULT), 4, 60)));
  Click(progress, IDC_COPY);
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText(nullptr) == report; })) << ClipboardText(nullptr);
  CloseProgress(progress);
  ASSERT_TRUE(WaitUntil([&] { return ItemText(main, IDC_STATUS) == "8 MByte Testdaten vorhanden."; }));
  EXPECT_FALSE(ItemEnabled(main, IDC_WRITE_VERIFY));
  EXPECT_TRUE(ItemEnabled(main, IDC_VERIFY));

  // One flipped bit in the fourth MByte, then verify only.
  {
    std::fstream file(m_folder / "1.zdl", std::ios::in | std::ios::out | std::ios::binary);
    const std::streamoff at = 3 * (1 << 20) + 3 * 512 + 100;
    file.seekg(at);
    char byte = 0;
    file.get(byte);
    file.seekp(at);
    file.put(static_cast<char>(byte ^ 0x10));
    ASSERT_TRUE(file.good());
  }
  Click(main, IDC_VERIFY);
  progress = WaitForFinishedRun();
  ASSERT_TRUE(progress);
  const std::string defects = ItemText(progress, IDC_RESULT);
  EXPECT_NE(defects.find("Der Datenträger ist wahrscheinlich defekt.\r\n"), std::string::npos) << defects;
  EXPECT_NE(defects.find("leicht verfälscht (< 8 Bit/Sektor, 1 Sektor)"), std::string::npos) << defects;
  // The button may read OK a moment before the bar and box are repainted.
  EXPECT_TRUE(WaitUntil([&] { return BarIsRed(progress); }));
  // Light red over the whole box, below the last line as well.
  HWND box = GetDlgItem(progress, IDC_RESULT);
  RECT client;
  GetClientRect(box, &client);
  EXPECT_TRUE(WaitUntil([&] { return IsErrorBackground(ClientPixel(box, client.right - 30, client.bottom - 3)); }));
  Screenshot(progress, "win32-progress-defects-de");

  // The context menu's speed chart: the read curve of the run just ended.
  PostMessageW(progress, WM_COMMAND, IDM_SPEED_CHART, 0);
  HWND chart = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (chart = m_program->FindWindowTitled("Zandrel | Geschwindigkeit über den Datenträger")) != nullptr;
  }));
  const COLORREF readCurve = RGB(40, 90, 200);
  EXPECT_TRUE(WaitUntil([&] { return CountPixels(chart, readCurve) > 50; })) << CountPixels(chart, readCurve);
  Screenshot(chart, "win32-speed-chart-de");
  CloseProgress(progress);
  EXPECT_FALSE(IsWindow(chart)) << "the chart outlived its progress dialog";
  EXPECT_EQ(ItemText(main, IDC_STATUS), "8 MByte Testdaten vorhanden.");
}

TEST_F(Win32GuiTest, CancelStopsAnEndlessRunAndShowsWhatWasVerified) {
  HWND main = Start();
  ASSERT_TRUE(main);
  Click(main, IDC_SECOND_LANGUAGE);
  Click(main, IDC_CHOOSE_TARGET);
  ASSERT_TRUE(WaitUntil([&] { return ItemEnabled(main, IDC_WRITE_VERIFY); }));
  SetItemText(main, IDC_AMOUNT, "4");
  Click(main, IDC_ENDLESS);
  Click(main, IDC_WRITE_VERIFY);
  AnswerSystemDiskQuestion(true);
  EXPECT_EQ(TakeMessageBox().rfind("Внимание: тестируется только 4 МБайт", 0), 0u);
  HWND progress = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (progress = m_program->FindDialogWith(IDC_RESULT)) != nullptr; }));
  EXPECT_EQ(WindowText(progress), "Zandrel | Прогресс");
  EXPECT_EQ(ItemText(progress, IDCANCEL), "Прервать");
  // Endless: the verify passes go on until the stop; stopped in the second
  // pass, the first one's MByte were verified.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string group = ItemText(progress, IDC_VERIFY_GROUP);
        return group.rfind("Проверка (проход", 0) == 0 && group != "Проверка (проход 1)";
      },
      30s))
      << ItemText(progress, IDC_VERIFY_GROUP);
  Click(progress, IDCANCEL);
  // The dialog stays with what the verify had found by the stop; OK closes.
  EXPECT_TRUE(WaitUntil([&] { return ItemText(progress, IDCANCEL) == "OK"; }, 30s)) << "the run did not end";
  const std::string stopped = ItemText(progress, IDC_RESULT);
  EXPECT_EQ(stopped.rfind("Прервано. До этого момента ошибочных секторов в ", 0), 0u) << stopped;
  Click(progress, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(progress); }, 30s)) << "the dialog stayed open";
  EXPECT_EQ(ItemText(main, IDC_STATUS), "Записанные тестовые данные: 4 МБайт.");
}

// The answer of `window` to a message sent from here; `fallback` when it
// does not answer within ten seconds.
LRESULT SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT fallback) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &answer)) return fallback;
  return static_cast<LRESULT>(answer);
}

// Windows asks before it ends the session: a running test says no (and gives
// its reason); once the session ends all the same, the worker has stopped,
// closed its file and removed the canary before the message returns.
TEST_F(Win32GuiTest, SessionEndWaitsForTheRunningTest) {
  HWND main = StartWithTarget();
  ASSERT_TRUE(main);
  SetItemText(main, IDC_AMOUNT, "4");
  Click(main, IDC_ENDLESS);
  Click(main, IDC_WRITE_VERIFY);
  AnswerSystemDiskQuestion(true);
  EXPECT_NE(TakeMessageBox(), "<no message box>");
  HWND progress = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (progress = m_program->FindDialogWith(IDC_RESULT)) != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return ItemText(progress, IDC_VERIFY_GROUP).rfind("Prüfen (Durchgang", 0) == 0; }, 30s));

  EXPECT_EQ(SendAndWait(progress, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, -1), FALSE);
  EXPECT_EQ(SendAndWait(progress, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, -1), 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(m_folder)) {
    if (entry.path().filename().string().rfind("zandrel-canary-", 0) == 0) left.push_back(entry.path().string());
  }
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(progress) || ItemText(progress, IDCANCEL) == "OK"; }));
  // Without a run the session may end.
  if (IsWindow(progress)) {
    EXPECT_NE(SendAndWait(progress, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, 0), FALSE);
  }
  EXPECT_NE(SendAndWait(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, 0), FALSE);
}

RECT WindowRect(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

// `window` sits in the middle of `over`, moved into its monitor's work area
// where it would stick out; within two pixels.
void ExpectCentredOver(HWND window, const RECT& over, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(window);
  const RECT frame = WindowRect(window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  const auto expected = [](LONG from, LONG to, LONG size, LONG low, LONG high) {
    return std::max(low, std::min(from + (to - from - size) / 2, high - size));
  };
  const LONG width = frame.right - frame.left;
  const LONG height = frame.bottom - frame.top;
  EXPECT_NEAR(frame.left, expected(over.left, over.right, width, work.left, work.right), 2);
  EXPECT_NEAR(frame.top, expected(over.top, over.bottom, height, work.top, work.bottom), 2);
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
}

// Each dialog opens over its owner, the main dialog in the middle of the
// work area; one that would stick out of the work area is moved into it.
TEST_F(Win32GuiTest, DialogsOpenCentredOverTheirOwnerInsideTheWorkArea) {
  HWND main = Start();
  ASSERT_TRUE(main);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor));
  ExpectCentredOver(main, monitor.rcWork, "main dialog");
  Click(main, IDC_CHOOSE_TARGET);
  ASSERT_TRUE(WaitUntil([&] { return ItemEnabled(main, IDC_WRITE_VERIFY); }));

  // Where the user moved the main dialog: well inside the screen, and half
  // off its left edge.
  const POINT mainPlaces[] = {{40, 60}, {-300, 200}};
  for (const POINT& place : mainPlaces) {
    SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
    SetWindowPos(main, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return WindowRect(main).left == place.x; }));
    const RECT mainRect = WindowRect(main);

    PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = m_program->FindWindowTitled("Info über Zandrel")) != nullptr; }));
    ExpectCentredOver(about, mainRect, "About box");
    Click(about, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }));

    SetItemText(main, IDC_AMOUNT, "0");
    Click(main, IDC_WRITE_VERIFY);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = m_program->FindMessageBox()) != nullptr; }));
    ExpectCentredOver(box, mainRect, "message box");
    ZandrelProcess::CloseMessageBox(box);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  }

  // The progress dialog, taller than the main dialog, over it at the
  // screen's edge; the speed chart beside it stays on the screen.
  const RECT mainRect = WindowRect(main);
  SetItemText(main, IDC_AMOUNT, "1");
  Click(main, IDC_WRITE_VERIFY);
  AnswerSystemDiskQuestion(true);
  EXPECT_NE(TakeMessageBox(), "<no message box>");
  HWND progress = WaitForFinishedRun();
  ASSERT_TRUE(progress);
  ExpectCentredOver(progress, mainRect, "progress dialog");
  PostMessageW(progress, WM_COMMAND, IDM_SPEED_CHART, 0);
  HWND chart = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (chart = m_program->FindWindowTitled("Zandrel | Geschwindigkeit über den Datenträger")) != nullptr;
  }));
  const RECT chartRect = WindowRect(chart);
  EXPECT_GE(chartRect.left, monitor.rcWork.left);
  EXPECT_GE(chartRect.top, monitor.rcWork.top);
  EXPECT_LE(chartRect.right, monitor.rcWork.right);
  EXPECT_LE(chartRect.bottom, monitor.rcWork.bottom);
  CloseProgress(progress);
}

// The progress dialog's template as zandrel.exe carries it, made into a
// hidden dialog of this process: its controls have the program's layout and
// font, and a font handle of another process could not be measured.
class TemplateDialog {
 public:
  explicit TemplateDialog(int templateId) {
    m_module = LoadLibraryExW(ZandrelExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m_module) return;
    const HRSRC resource = FindResourceW(m_module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
    const HGLOBAL loaded = resource ? LoadResource(m_module, resource) : nullptr;
    const auto* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!dialogTemplate) return;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    m_window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, nullptr,
                                          [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
  ~TemplateDialog() {
    if (m_window) DestroyWindow(m_window);
    if (m_module) FreeLibrary(m_module);
  }
  TemplateDialog(const TemplateDialog&) = delete;
  TemplateDialog& operator=(const TemplateDialog&) = delete;
  HWND Window() const { return m_window; }

 private:
  HMODULE m_module = nullptr;
  HWND m_window = nullptr;
};

// The width `text` takes in `control`'s font.
int TextWidth(HWND control, const std::string& text) {
  const std::wstring wide = Wide(text);
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// A push button draws its caption centred inside its edge and focus frame;
// a longer one loses both ends ("rd abgebrochen").
TEST(Win32Layout, EveryCaptionOfTheProgressDialogsCancelButtonFits) {
  ASSERT_FALSE(ZandrelExe().empty()) << "ZANDREL_EXE is not set";
  const TemplateDialog dialog(IDD_PROGRESS);
  ASSERT_TRUE(dialog.Window()) << GetLastError();
  const HWND button = GetDlgItem(dialog.Window(), IDCANCEL);
  ASSERT_TRUE(button);
  RECT client;
  GetClientRect(button, &client);
  const int room = client.right - 2 * 2 * GetSystemMetrics(SM_CXEDGE);
  for (const Language language : {Language::kGerman, Language::kSecond, Language::kEnglish}) {
    for (const std::string& caption :
         {std::string("OK"), std::string(TextIn(MessageId::kCancel, language)),
          std::string(TextIn(MessageId::kStopping, language))}) {
      EXPECT_LE(TextWidth(button, caption), room) << caption;
    }
  }
}

// Windows gives every monitor its own scale only to a program that asks
// for it in its manifest.
TEST(Win32Dpi, TheManifestAsksForPerMonitorScaling) {
  ASSERT_FALSE(ZandrelExe().empty()) << "ZANDREL_EXE is not set";
  const HMODULE module =
      LoadLibraryExW(ZandrelExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(module);
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_TRUE(resource);
  const HGLOBAL loaded = LoadResource(module, resource);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  const std::string manifest(bytes, SizeofResource(module, resource));
  FreeLibrary(module);
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;
}

// The speed chart, a window of its own, moved to a monitor of another
// scale: it takes the rectangle the system suggests (the dialogs leave that
// to the dialog manager).
TEST(Win32Dpi, TheSpeedChartTakesTheSuggestedRectangleOnADpiChange) {
  const TemplateDialog progress(IDD_PROGRESS);
  ASSERT_TRUE(progress.Window());
  SimVolume volume(64 << 20);
  CTestJob job(volume);
  CSpeedChartWindow chart(job);
  chart.Show(GetModuleHandleW(nullptr), progress.Window());
  HWND window = nullptr;
  for (HWND found = FindWindowW(L"ZandrelSpeedChart", nullptr); found && !window;
       found = FindWindowExW(nullptr, found, L"ZandrelSpeedChart", nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(found, &process);
    if (process == GetCurrentProcessId()) window = found;
  }
  ASSERT_TRUE(window);
  for (const UINT dpi : {144u, 96u}) {
    RECT suggested{100, 80, 100 + static_cast<LONG>(MulDiv(640, dpi, 96)), 80 + static_cast<LONG>(MulDiv(360, dpi, 96))};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    const RECT frame = WindowRect(window);
    EXPECT_EQ(frame.left, suggested.left) << dpi;
    EXPECT_EQ(frame.top, suggested.top) << dpi;
    EXPECT_EQ(frame.right, suggested.right) << dpi;
    EXPECT_EQ(frame.bottom, suggested.bottom) << dpi;
    UpdateWindow(window);  // paints with the font made for the new scale
  }
}

}  // namespace
}  // namespace zandrel::gui_test
