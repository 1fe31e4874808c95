// zandrel.exe under Wine, driven from outside through its control numbers:
// the start state, the language switch, the About box, the status of a
// folder, the refusals, a write + verify to its end, a damaged sector shown
// in light red, the speed chart, and a stop while running.
//
// Environment: ZANDREL_EXE, the program (a Linux path; Wine's Z: drive).
// ZANDREL_SCREENSHOTS, when set, names a folder (Linux path) that receives
// BMP pictures of the main dialog in each language and of the progress
// dialog with defects (tools/win32-screenshots.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/windows/gui/gui_driver.h"
#include "dialog_logic/control_ids.h"
#include "win32_ui/command_ids.h"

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
  HWND main = Start();
  ASSERT_TRUE(main);
  Click(main, IDC_CHOOSE_TARGET);
  ASSERT_TRUE(WaitUntil([&] { return ItemEnabled(main, IDC_WRITE_VERIFY); }));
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
  HWND main = Start();
  ASSERT_TRUE(main);
  Click(main, IDC_CHOOSE_TARGET);
  ASSERT_TRUE(WaitUntil([&] { return ItemEnabled(main, IDC_WRITE_VERIFY); }));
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

}  // namespace
}  // namespace zandrel::gui_test
