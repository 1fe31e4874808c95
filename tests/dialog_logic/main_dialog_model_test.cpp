// The main dialog's logic: the status of the target with the enabled
// controls, the language switch, the start checks with their message boxes
// and what follows each, and a whole write-and-verify run through both
// models back to the status.
#include "dialog_logic/main_dialog_model.h"

#include <functional>
#include <vector>

#include "dialog_logic/about_box.h"
#include "dialog_logic_fixture.h"
#include "run/start_checks.h"

namespace zandrel::testing {
namespace {

using MainDialogLogic = DialogFixture;

const std::string kStickFile1 = std::string(kStick) + "/1.zdl";
const std::string kStickFile2 = std::string(kStick) + "/2.zdl";

std::vector<unsigned char> Megabytes(uint64_t mb) { return std::vector<unsigned char>(mb * MBYTE); }

TEST_F(MainDialogLogic, StatusDecidesTextsAndWhichControlsMayStart) {
  struct Case {
    const char* name;
    bool choose;  // a target is chosen
    std::function<void(SimVolume&)> medium;  // what the stick holds once chosen
    const char* target;
    const char* status;
    const char* allSpaceCaption;
    bool refresh, write, verify;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", false, [](SimVolume&) {}, "(keines gewählt)", "", "gesamter freier Platz", false, false,
       false},
      {"empty stick", true, [](SimVolume&) {}, "/stick", "Keine Testdaten vorhanden.",
       "gesamter freier Platz (64 MByte)", true, true, false},
      {"consistent test data", true, [](SimVolume& v) { v.PutFile(kStickFile1, Megabytes(1)); }, "/stick",
       "1 MByte Testdaten vorhanden.", "gesamter freier Platz (63 MByte)", true, false, true},
      {"test file 2 without 1", true, [](SimVolume& v) { v.PutFile(kStickFile2, Megabytes(1)); }, "/stick",
       "Dateien *.zdl bitte löschen.", "gesamter freier Platz (63 MByte)", true, false, false},
      // Said before a write could fail on the first file.
      {"folder the user may only read", true, [](SimVolume& v) { v.SetReadOnlyFolder(kStick, true); }, "/stick",
       "Keine Schreibrechte für diesen Ordner.", "gesamter freier Platz (64 MByte)", true, false, false},
      // Chosen while readable, then pulled: the caption loses its figure.
      {"medium gone", true, [](SimVolume& v) { v.SetVolumeQueryFails(true); }, "/stick",
       "Fehler beim Zugriff auf das Ziel.", "gesamter freier Platz", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimVolume stick(64 * MBYTE);
    stick.AddFolder(kStick);
    CTestJob stickJob(stick);
    stickJob.SetTargetDir(kStick);  // OnInitDialog clears it
    MainDialogModel model(stickJob);
    model.OnInitDialog();
    if (c.choose) model.OnTargetChosen(std::string(kStick));
    c.medium(stick);
    const MainDialogState& state = model.OnRefresh();

    EXPECT_EQ(state.targetChosen, c.choose);
    EXPECT_EQ(state.controls.at(IDC_TARGET).text, c.target);
    EXPECT_EQ(state.controls.at(IDC_STATUS).text, c.status);
    EXPECT_EQ(state.controls.at(IDC_ALL_SPACE).text, c.allSpaceCaption);
    EXPECT_EQ(state.controls.at(IDC_REFRESH).enabled, c.refresh);
    for (const int id : {IDC_WRITE_VERIFY, IDC_ALL_SPACE, IDC_ONLY_MB, IDC_AMOUNT, IDC_UNIT}) {
      EXPECT_EQ(state.controls.at(id).enabled, c.write) << id;
    }
    EXPECT_EQ(state.controls.at(IDC_VERIFY).enabled, c.verify);
    // Usable in every state; the choices survive every status change.
    for (const int id : {IDC_CHOOSE_TARGET, IDC_ENDLESS, IDC_GERMAN, IDC_SECOND_LANGUAGE}) {
      EXPECT_TRUE(state.controls.at(id).enabled) << id;
    }
    EXPECT_TRUE(state.controls.at(IDC_GERMAN).checked);
    EXPECT_TRUE(state.controls.at(IDC_ALL_SPACE).checked);
    EXPECT_FALSE(state.controls.at(IDC_ENDLESS).checked);
  }
}

TEST_F(MainDialogLogic, CancelledChooserKeepsTargetAndStatus) {
  MainDialogModel model(job);
  model.OnInitDialog();
  model.OnTargetChosen(std::string(kStick));
  for (const std::optional<std::string>& cancelled : {std::optional<std::string>(), std::optional<std::string>("")}) {
    const MainDialogState& state = model.OnTargetChosen(cancelled);
    EXPECT_EQ(model.CurrentTarget(), std::string(kStick));
    EXPECT_EQ(state.controls.at(IDC_STATUS).text, "Keine Testdaten vorhanden.");
  }
}

TEST_F(MainDialogLogic, LanguageSwitchRelabelsEveryCaptionAndRereadsTheTarget) {
  struct Caption {
    int id;
    const char* text[3];  // German, the second language, English
  };
  const std::vector<Caption> captions = {
      {IDC_CHOOSE_TARGET, {"Ziel wählen", "Выбрать цель", "Choose target"}},
      {IDC_REFRESH, {"Aktualisieren", "Обновить", "Refresh"}},
      {IDC_WRITE_VERIFY, {"Schreiben + Prüfen", "Запись + проверка", "Write + Verify"}},
      {IDC_VERIFY, {"Prüfen", "Проверка", "Verify"}},
      {IDC_TARGET_GROUP, {"Ziel", "Цель", "Target"}},
      {IDC_AMOUNT_GROUP, {"Datenmenge", "Объём данных", "Amount of data"}},
      {IDC_ALL_SPACE, {"gesamter freier Platz", "Весь доступный объём", "all free space"}},
      {IDC_ONLY_MB, {"nur", "Только", "only"}},
      {IDC_ENDLESS, {"Prüfen als Dauertest", "Бесконечная проверка", "Verify endlessly"}},
      {IDC_TARGET, {"(keines gewählt)", "(ничего не выбрано)", "(none chosen)"}},
      // The same in every language.
      {IDC_UNIT, {"MByte", "MByte", "MByte"}},
      {IDC_GERMAN, {"Deutsch", "Deutsch", "Deutsch"}},
      {IDC_SECOND_LANGUAGE, {"Русский", "Русский", "Русский"}},
      {IDC_ENGLISH, {"English", "English", "English"}},
  };
  const char* credit[3] = {"© 2026 Zandrel-Projekt", "© 2026 Zandrel-Projekt", "© 2026 the Zandrel project"};
  MainDialogModel model(job);
  model.OnInitDialog();
  EXPECT_TRUE(model.State().controls.at(IDC_GERMAN).checked);
  for (const int32_t language : {1, 0, 2, 1, 2, 0}) {
    SCOPED_TRACE(language);
    const MainDialogState& state = model.OnLanguage(language);
    EXPECT_EQ(g_language, language);
    EXPECT_EQ(state.language, language);
    EXPECT_EQ(state.controls.at(IDC_GERMAN).checked, language == 0);
    EXPECT_EQ(state.controls.at(IDC_SECOND_LANGUAGE).checked, language == 1);
    EXPECT_EQ(state.controls.at(IDC_ENGLISH).checked, language == 2);
    EXPECT_EQ(state.caption, "Zandrel");
    EXPECT_EQ(state.creditText, credit[language]);
    for (const Caption& caption : captions) {
      EXPECT_EQ(state.controls.at(caption.id).text, caption.text[language]) << caption.id;
    }
  }
  // With a target the figures come back in the new language, read afresh.
  model.OnTargetChosen(std::string(kStick));
  volume.PutFile(kStickFile1, Megabytes(2));
  const MainDialogState& state = model.OnLanguage(0);
  EXPECT_EQ(state.controls.at(IDC_ALL_SPACE).text, "gesamter freier Platz (62 MByte)");
  EXPECT_EQ(state.controls.at(IDC_STATUS).text, "2 MByte Testdaten vorhanden.");
  model.OnLanguage(1);
  EXPECT_EQ(state.controls.at(IDC_ALL_SPACE).text, "Весь доступный объём (62 MByte)");
  EXPECT_EQ(state.controls.at(IDC_STATUS).text, "Записанные тестовые данные: 2 МБайт.");
  EXPECT_EQ(AboutBox("Qt").caption, "Info über Zandrel");
  model.OnLanguage(2);
  EXPECT_EQ(AboutBox("Qt").caption, "About Zandrel");
  EXPECT_EQ(state.controls.at(IDC_ALL_SPACE).text, "all free space (62 MByte)");
  EXPECT_EQ(state.controls.at(IDC_STATUS).text, "2 MByte of test data present.");
  model.OnLanguage(0);
}

// Each start click through its message box to what follows the box.
TEST_F(MainDialogLogic, StartChecksAskForTheirBoxAndDoWhatFollowsIt) {
  struct Case {
    const char* name;
    std::function<void(MainDialogModel&, SimVolume&)> before;  // after choosing the empty stick
    bool write;
    std::optional<MessageIcon> icon;  // no box when unset
    std::string text;
    bool runs;
    const char* amountAfter;  // the field's text after the box
    bool onlyAfter;           // only N MByte selected after the box
    const char* statusAfter;
  };
  const std::vector<Case> cases = {
      // The status is stale; the refusal refreshes it.
      {"files appeared", [](MainDialogModel&, SimVolume& v) { v.PutFile(kStickFile1, Megabytes(1)); }, true,
       MessageIcon::kError, "Schreiben nicht möglich, weil Dateien existieren.", false, "", false,
       "1 MByte Testdaten vorhanden."},
      {"typed 0", [](MainDialogModel& m, SimVolume&) { m.OnAmountChanged("0"); }, true, MessageIcon::kError,
       "Datenmenge darf nicht 0 sein!", false, "0", true, "Keine Testdaten vorhanden."},
      // The free space is offered in the field instead.
      {"typed above the free space", [](MainDialogModel& m, SimVolume&) { m.OnAmountChanged("65"); }, true,
       MessageIcon::kError, "Nicht genügend Speicherplatz für die angeforderte Datenmenge!", false, "64", true,
       "Keine Testdaten vorhanden."},
      // Only the first 19 characters count: 1 MByte.
      {"typed 20 characters", [](MainDialogModel& m, SimVolume&) { m.OnAmountChanged("0000000000000000001" "9"); },
       true, MessageIcon::kWarning, CapacityWarningText(1, 64), true, "00000000000000000019", true,
       "Keine Testdaten vorhanden."},
      {"typed equal to the capacity", [](MainDialogModel& m, SimVolume&) { m.OnAmountChanged("64"); }, true,
       std::nullopt, "", true, "64", true, "Keine Testdaten vorhanden."},
      {"typed amount, then all free space chosen",
       [](MainDialogModel& m, SimVolume&) {
         m.OnAmountChanged("0");
         m.OnAmountModeChosen(true);
       },
       true, std::nullopt, "", true, "0", false, "Keine Testdaten vorhanden."},
      // Made read-only after the status was read: refused before anything is written.
      {"folder became read-only", [](MainDialogModel&, SimVolume& v) { v.SetReadOnlyFolder(kStick, true); }, true,
       MessageIcon::kError, "Fehler beim Zugriff auf das Ziel.\nKeine Schreibrechte für diesen Ordner.", false, "",
       false,
       "Keine Schreibrechte für diesen Ordner."},
      // The radio buttons and the field do not count for a verify.
      {"verify", [](MainDialogModel& m, SimVolume& v) {
         v.PutFile(kStickFile1, Megabytes(1));
         m.OnRefresh();
         m.OnAmountChanged("0");
       },
       false, std::nullopt, "", true, "0", true, "1 MByte Testdaten vorhanden."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimVolume stick(64 * MBYTE);
    stick.AddFolder(kStick);
    CTestJob stickJob(stick);
    MainDialogModel model(stickJob);
    model.OnInitDialog();
    model.OnTargetChosen(std::string(kStick));
    model.OnEndlessToggled(true);
    c.before(model, stick);

    StartStep step = model.OnStartClicked(c.write);
    ASSERT_EQ(step.message.has_value(), c.icon.has_value());
    if (step.message) {
      EXPECT_EQ(step.message->icon, *c.icon);
      EXPECT_EQ(step.message->title, "Zandrel");
      EXPECT_EQ(step.message->text, c.text);
      EXPECT_FALSE(step.runTest);  // nothing starts before the box is closed
      step = model.OnStartMessageClosed();
      EXPECT_FALSE(step.message);
    }
    EXPECT_EQ(step.runTest, c.runs);
    const MainDialogState& state = model.State();
    EXPECT_EQ(state.controls.at(IDC_AMOUNT).text, c.amountAfter);
    EXPECT_EQ(state.controls.at(IDC_ONLY_MB).checked, c.onlyAfter);
    EXPECT_EQ(state.controls.at(IDC_ALL_SPACE).checked, !c.onlyAfter);
    EXPECT_EQ(state.controls.at(IDC_STATUS).text, c.statusAfter);
    if (c.runs) {
      EXPECT_EQ(step.decision.run.write, c.write);
      EXPECT_TRUE(step.decision.run.verify);
      EXPECT_TRUE(step.decision.run.endless);
    }
  }
}

// On the disk the system runs from, a write asks first; No leaves
// everything as it was, Yes goes on to the capacity warning (if any) and the
// start. A verify writes nothing and asks nothing.
TEST_F(MainDialogLogic, WriteOnTheSystemVolumeAsksFirst) {
  struct Case {
    const char* name;
    bool write;
    const char* amount;  // typed; empty: all free space
    bool yes;
    bool asked, warned, runs;
  };
  const std::vector<Case> cases = {
      {"all free space, no", true, "", false, true, false, false},
      {"all free space, yes", true, "", true, true, false, true},
      {"typed amount, no", true, "2", false, true, false, false},
      {"typed amount, yes, then the capacity warning", true, "2", true, true, true, true},
      {"verify", false, "", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimVolume disk(64 * MBYTE);
    disk.AddFolder(kStick);
    disk.SetSystemVolume(true);
    if (!c.write) disk.PutFile(kStickFile1, Megabytes(1));
    CTestJob diskJob(disk);
    MainDialogModel model(diskJob);
    model.OnInitDialog();
    model.OnTargetChosen(std::string(kStick));
    if (*c.amount) model.OnAmountChanged(c.amount);
    const MainDialogState before = model.State();

    StartStep step = model.OnStartClicked(c.write);
    EXPECT_EQ(step.message && step.message->question, c.asked);
    if (c.asked) {
      EXPECT_EQ(step.message->icon, MessageIcon::kWarning);
      EXPECT_EQ(step.message->title, "Zandrel");
      EXPECT_EQ(step.message->text, SystemVolumeQuestion());
      EXPECT_FALSE(step.runTest);
      step = model.OnStartMessageClosed(c.yes);
    }
    EXPECT_EQ(step.message.has_value(), c.warned);
    if (step.message) {
      EXPECT_FALSE(step.message->question);
      EXPECT_EQ(step.message->text, CapacityWarningText(2, 64));
      EXPECT_FALSE(step.runTest);
      step = model.OnStartMessageClosed();
    }
    EXPECT_EQ(step.runTest, c.runs);
    if (!c.runs) {
      EXPECT_EQ(model.State().controls, before.controls);
      EXPECT_TRUE(disk.FilePaths().empty());
      // A stray close later starts nothing either.
      EXPECT_FALSE(model.OnStartMessageClosed(true).runTest);
    }
  }
}

TEST_F(MainDialogLogic, AllFreeSpaceWarnsAboutTheCapacityWithTheFreeSpaceAndStartsWithZero) {
  volume.PutFile("/stick/other.bin", Megabytes(4));  // not a test file
  MainDialogModel model(job);
  model.OnInitDialog();
  model.OnTargetChosen(std::string(kStick));
  StartStep step = model.OnStartClicked(true);
  ASSERT_TRUE(step.message);
  EXPECT_EQ(step.message->icon, MessageIcon::kWarning);
  EXPECT_EQ(step.message->text, CapacityWarningText(60, 64));
  step = model.OnStartMessageClosed();
  ASSERT_TRUE(step.runTest);
  EXPECT_EQ(step.decision.run.amountMB, 0u);  // all free space, measured when the run starts
  // A stray close after the start does not start a second run.
  EXPECT_FALSE(model.OnStartMessageClosed().runTest);
}

// The way through both dialogs: status, start, run to the end, status again.
TEST_F(MainDialogLogic, WriteAndVerifyRunsToTheEndAndThenOffersTheVerify) {
  MainDialogModel main(job);
  main.OnInitDialog();
  main.OnTargetChosen(std::string(kStick));
  main.OnAmountChanged("2");
  StartStep step = main.OnStartClicked(true);
  ASSERT_TRUE(step.message);  // 2 of 64 MByte: the capacity warning
  step = main.OnStartMessageClosed();
  ASSERT_TRUE(step.runTest);

  {
    ProgressDialogModel progress(job, done, step.decision);
    const ProgressDialogState& opened = progress.OnInitDialog();
    EXPECT_EQ(opened.caption, "Zandrel | Fortschritt");
    EXPECT_EQ(opened.controls.at(IDCANCEL).text, "Abbrechen");
    EXPECT_EQ(opened.controls.at(IDC_COPY).text, "In Zwischenablage kopieren");
    EXPECT_EQ(opened.controls.at(IDC_WRITE_GROUP).text, "Schreiben");
    EXPECT_EQ(opened.controls.at(IDC_VERIFY_GROUP).text, "Prüfen");
    for (const int id : {IDC_WRITE_AMOUNT, IDC_WRITE_TIME, IDC_WRITE_RATE, IDC_VERIFY_AMOUNT, IDC_VERIFY_TIME,
                         IDC_VERIFY_RATE}) {
      EXPECT_EQ(opened.controls.at(id).text, "") << id;  // until the first tick
    }
    EXPECT_TRUE(opened.timerRunning);
    ASSERT_TRUE(job.NoticeText());
    EXPECT_EQ(opened.result.body, *job.NoticeText());  // the untested capacity

    const ProgressDialogState& ended = RunToEnd(progress);
    EXPECT_FALSE(ended.close);
    EXPECT_FALSE(ended.timerRunning);
    EXPECT_EQ(ended.controls.at(IDCANCEL).text, "OK");
    EXPECT_TRUE(ended.controls.at(IDCANCEL).enabled);
    EXPECT_EQ(ended.controls.at(IDC_WRITE_AMOUNT).text, "2 MByte");
    EXPECT_EQ(ended.controls.at(IDC_VERIFY_AMOUNT).text, "2 MByte");
    EXPECT_EQ(ended.barPosition, 100);
    EXPECT_FALSE(ended.barError);
    EXPECT_FALSE(ended.result.lightRed);
    EXPECT_NE(ended.result.body.find("Fertig, kein Fehler aufgetreten."), std::string::npos) << ended.result.body;
    EXPECT_TRUE(ended.result.body.ends_with("Zandrel v1.4\r\n")) << ended.result.body;
    EXPECT_EQ(progress.CopyText(), ended.result.Text());
    EXPECT_TRUE(progress.OnCancel().close);  // OK closes
  }

  const MainDialogState& state = main.OnRunClosed();
  EXPECT_EQ(state.controls.at(IDC_STATUS).text, "2 MByte Testdaten vorhanden.");
  EXPECT_TRUE(state.controls.at(IDC_VERIFY).enabled);
  EXPECT_FALSE(state.controls.at(IDC_WRITE_VERIFY).enabled);
}

}  // namespace
}  // namespace zandrel::testing
