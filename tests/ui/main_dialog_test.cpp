// The main dialog: its first state, the status of target folders, the
// language switch, the About and probe entries and the layout in dialog units.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

#include "texts/texts.h"
#include "ui/about_dlg.h"
#include "ui/dialog_layout.h"
#include "ui/folder_browser.h"
#include "ui/probe_dialog.h"
#include "ui_test_support.h"

namespace zandrel::test {
namespace {

using MainDialog = MainDialogFixture;

// Byte sizes for MakeFile; 1 << 30 still fits an int before widening.
constexpr int64_t kMB = 1 << 20;
constexpr int64_t kGB = 1 << 30;

QString U(const char* text) { return QString::fromUtf8(text); }

// Checks the first state of every control by its id: caption, check state where it has one, and
// whether it is enabled.
TEST_F(MainDialog, StartsInGermanWithNoTargetAndNothingToStart) {
  struct Row {
    int number;
    std::optional<QString> text;
    std::optional<bool> checked;
    bool enabled;
  };
  // Before a target is chosen, Refresh, the amount controls and both start buttons are disabled,
  // while the language buttons, Choose target and the endless check box are enabled.
  const std::vector<Row> rows = {
      {1022, U("Deutsch"), true, true},
      {1023, U("Русский"), false, true},
      {1029, U("English"), false, true},
      {1002, U("Ziel wählen"), std::nullopt, true},
      {1009, U("(keines gewählt)"), std::nullopt, true},
      {1018, U(""), std::nullopt, true},
      {1019, U("Aktualisieren"), std::nullopt, false},
      {1000, U("gesamter freier Platz"), true, false},
      {1001, U("nur"), false, false},
      {1004, U(""), std::nullopt, false},
      {1020, U("MByte"), std::nullopt, false},
      {1006, U("Schreiben + Prüfen"), std::nullopt, false},
      {1007, U("Prüfen"), std::nullopt, false},
      {1008, U("Prüfen als Dauertest"), false, true},
      {1024, U("Ziel"), std::nullopt, true},
      {1025, U("Datenmenge"), std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    if (row.text) {
      EXPECT_EQ(Text(row.number), *row.text);
    }
    if (row.checked) {
      EXPECT_EQ(Checked(row.number), *row.checked);
    }
    EXPECT_EQ(Enabled(row.number), row.enabled);
  }
  // Language 0 is German, the one the fixture starts with.
  EXPECT_EQ(g_language, 0);
  EXPECT_EQ(m_dialog->windowTitle(), U("Zandrel"));
  // No target is stored in the job until one is chosen.
  EXPECT_FALSE(m_job.TargetDir().has_value());
}

// One row per outcome of the status update; on: 1000, 1001, 1004, 1020, 1006.
TEST_F(MainDialog, StatusFollowsWhatTheTargetHolds) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int64_t>> files;
    QString status;
    bool writeControls;
    bool verify;
  };
  // The expected status shows: a set whose sizes add up is reported in MByte, 1024 + 2 = 1026; a
  // gap in the numbering, a length not a whole MByte, file 1 of only 1 MByte followed by file 2,
  // or a foreign file named with .ZDL in capitals ask for deletion.
  const std::vector<Case> cases = {
      {"empty folder", {}, U("Keine Testdaten vorhanden."), true, false},
      {"consistent set", {{"1.zdl", kGB}, {"2.zdl", 2 * kMB}}, U("1026 MByte Testdaten vorhanden."), false, true},
      {"file 1 missing", {{"2.zdl", kMB}}, U("Dateien *.zdl bitte löschen."), false, false},
      {"length not whole MByte", {{"1.zdl", kMB + 512}}, U("Dateien *.zdl bitte löschen."), false, false},
      {"short file before another", {{"1.zdl", kMB}, {"2.zdl", kMB}}, U("Dateien *.zdl bitte löschen."), false,
       false},
      {"foreign .ZDL file", {{"notes.ZDL", 10}}, U("Dateien *.zdl bitte löschen."), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimFolder folder(m_medium);
    for (const auto& [name, bytes] : c.files) folder.MakeFile(QString::fromUtf8(name), bytes);
    ChooseTarget(folder.Path());
    EXPECT_EQ(Text(1009), folder.Path());
    EXPECT_EQ(Text(1018), c.status);
    // The free space varies with the medium, so only the caption's form is matched.
    EXPECT_TRUE(QRegularExpression(U("^gesamter freier Platz \\(\\d+ MByte\\)$")).match(Text(1000)).hasMatch())
        << Text(1000).toStdString();
    EXPECT_TRUE(Enabled(1019));
    // The write controls are enabled only for the empty folder and Verify only for the consistent
    // set; Refresh, Choose target and the endless check box stay enabled in every case.
    for (const int number : {1000, 1001, 1004, 1020, 1006}) EXPECT_EQ(Enabled(number), c.writeControls) << number;
    EXPECT_EQ(Enabled(1007), c.verify);
    EXPECT_TRUE(Enabled(1002));
    EXPECT_TRUE(Enabled(1008));
  }
}

// Test files that a running test holds look damaged from outside; the status
// must not tell the user to delete them.
TEST_F(MainDialog, FilesHeldByARunningTestHaveTheirOwnStatus) {
  for (const int32_t language : {0, 1}) {
    SCOPED_TRACE(language);
    SimFolder folder(m_medium);
    folder.MakeFile(U("1.zdl"), kMB);
    // HoldOpen keeps the file open as a running test would.
    folder.HoldOpen(U("1.zdl"));
    // The language is set directly, before ChooseTarget, so the status is built in it.
    g_language = language;
    ChooseTarget(folder.Path());
    EXPECT_EQ(Text(1018), language == 0 ? U("Die Testdateien werden gerade von einem anderen laufenden Test benutzt.")
                                        : U("Тестовые файлы сейчас используются другим запущенным тестом."));
    EXPECT_FALSE(Enabled(1006));
    EXPECT_FALSE(Enabled(1007));
  }
  // g_language is global, so it is put back to German for the tests that follow.
  g_language = 0;
}

// Qt's own texts, the folder chooser's among them, follow the language
// switch.
TEST_F(MainDialog, QtTextsFollowTheLanguageSwitch) {
  // Qt's own strings are looked up in their Qt context; the answers show which Qt catalog the
  // switch has loaded.
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  Find<QAbstractButton>(m_dialog.get(), 1023)->click();
  EXPECT_EQ(cancel(), QString::fromUtf8("Отмена"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Перейти к:"));
  Find<QAbstractButton>(m_dialog.get(), 1029)->click();
  EXPECT_EQ(cancel(), U("Cancel"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), U("Look in:"));
  Find<QAbstractButton>(m_dialog.get(), 1022)->click();
  EXPECT_EQ(cancel(), U("Abbrechen"));
}

// A path longer than its label is shortened with an ellipsis; the tooltip
// keeps it whole.
TEST_F(MainDialog, LongTargetPathIsElidedWithTheWholePathAsTooltip) {
  SimFolder folder(m_medium);
  // Two segments of 60 letters make the path longer than the label.
  const QString longPath = folder.Path() + U("/") + QString(60, QLatin1Char('a')) + U("/") + QString(60, QLatin1Char('b'));
  m_medium.AddFolder(longPath.toStdString());
  ChooseTarget(longPath);
  auto* label = Find<QLabel>(m_dialog.get(), 1009);
  // U+2026 is the ellipsis character.
  EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  EXPECT_EQ(label->toolTip(), longPath);
  EXPECT_EQ(Text(1018), U("Keine Testdaten vorhanden."));
}

TEST_F(MainDialog, RefreshAfterTheFolderIsGoneShowsTheAccessError) {
  SimFolder folder(m_medium);
  const QString target = folder.Path();
  ChooseTarget(target);
  ASSERT_TRUE(Enabled(1006));
  // The folder vanishes after it was chosen, so only the refresh can notice it.
  folder.Remove();

  Find<QAbstractButton>(m_dialog.get(), 1019)->click();
  EXPECT_EQ(Text(1018), U("Fehler beim Zugriff auf das Ziel."));
  // On the access error the free-space figure is dropped from the caption while the path stays
  // shown.
  EXPECT_EQ(Text(1000), U("gesamter freier Platz"));
  EXPECT_EQ(Text(1009), target);
  EXPECT_TRUE(Enabled(1019));
  // Every amount and start control is disabled, Verify included.
  for (const int number : {1000, 1001, 1004, 1020, 1006, 1007}) EXPECT_FALSE(Enabled(number)) << number;
}

TEST_F(MainDialog, CancelledBrowserKeepsTargetAndStatus) {
  SimFolder folder(m_medium);
  folder.MakeFile(U("1.zdl"), 2 * kMB);
  ChooseTarget(folder.Path());
  // With no answer set for the browser, the click on Choose target ends as a cancel.
  FolderBrowser::SetNextAnswer(std::nullopt);
  Find<QAbstractButton>(m_dialog.get(), 1002)->click();
  EXPECT_EQ(Text(1009), folder.Path());
  EXPECT_EQ(Text(1018), U("2 MByte Testdaten vorhanden."));
  // The job keeps the earlier folder as its target.
  EXPECT_EQ(m_job.TargetDir().value_or(""), folder.Path().toStdString());
}

TEST_F(MainDialog, LanguageSwitchRelabelsBothWaysWithoutTarget) {
  Find<QAbstractButton>(m_dialog.get(), 1023)->click();
  EXPECT_EQ(g_language, 1);
  const std::vector<std::pair<int, QString>> russian = {
      {1002, U("Выбрать цель")},     {1019, U("Обновить")},
      {1006, U("Запись + проверка")}, {1007, U("Проверка")},
      {1024, U("Цель")},             {1025, U("Объём данных")},
      {1000, U("Весь доступный объём")}, {1001, U("Только")},
      {1008, U("Бесконечная проверка")}, {1009, U("(ничего не выбрано)")},
      {1018, U("")},                 {1020, U("MByte")},
      {1022, U("Deutsch")},          {1023, U("Русский")},
  };
  for (const auto& [number, text] : russian) EXPECT_EQ(Text(number), text) << number;
  EXPECT_TRUE(Checked(1023));
  EXPECT_FALSE(Checked(1022));
  EXPECT_EQ(m_dialog->windowTitle(), U("Zandrel"));

  Find<QAbstractButton>(m_dialog.get(), 1022)->click();
  EXPECT_EQ(g_language, 0);
  const std::vector<std::pair<int, QString>> german = {
      {1002, U("Ziel wählen")},        {1019, U("Aktualisieren")},
      {1006, U("Schreiben + Prüfen")},  {1007, U("Prüfen")},
      {1024, U("Ziel")},               {1025, U("Datenmenge")},
      {1000, U("gesamter freier Platz")}, {1001, U("nur")},
      {1008, U("Prüfen als Dauertest")}, {1009, U("(keines gewählt)")},
  };
  for (const auto& [number, text] : german) EXPECT_EQ(Text(number), text) << number;
  EXPECT_TRUE(Checked(1022));
  // Checking German clears English.
  EXPECT_FALSE(Checked(1029));

  Find<QAbstractButton>(m_dialog.get(), 1029)->click();
  EXPECT_EQ(g_language, 2);
  const std::vector<std::pair<int, QString>> english = {
      {1002, U("Choose target")},   {1019, U("Refresh")},
      {1006, U("Write + Verify")},  {1007, U("Verify")},
      {1024, U("Target")},          {1025, U("Amount of data")},
      {1000, U("all free space")},  {1001, U("only")},
      {1008, U("Verify endlessly")}, {1009, U("(none chosen)")},
      {1022, U("Deutsch")},         {1023, U("Русский")},
      {1029, U("English")},
  };
  for (const auto& [number, text] : english) EXPECT_EQ(Text(number), text) << number;
  EXPECT_TRUE(Checked(1029));
  EXPECT_FALSE(Checked(1022));
  EXPECT_FALSE(Checked(1023));
  // The credit line is relabelled too: English here, German after the switch back.
  EXPECT_EQ(m_dialog->findChild<QLabel*>(U("creditText"))->text(), U("© 2026 the Zandrel project"));
  Find<QAbstractButton>(m_dialog.get(), 1022)->click();
  EXPECT_EQ(g_language, 0);
  EXPECT_EQ(Text(1002), U("Ziel wählen"));
  EXPECT_EQ(m_dialog->findChild<QLabel*>(U("creditText"))->text(), U("© 2026 Zandrel-Projekt"));
  // The switch changes no enabled state.
  for (const int number : {1019, 1000, 1001, 1004, 1020, 1006, 1007}) EXPECT_FALSE(Enabled(number)) << number;
}

TEST_F(MainDialog, LanguageSwitchWithTargetShowsTheSameFiguresInTheNewLanguage) {
  SimFolder folder(m_medium);
  folder.MakeFile(U("1.zdl"), 2 * kMB);
  ChooseTarget(folder.Path());
  Find<QAbstractButton>(m_dialog.get(), 1023)->click();
  // The same 2 MByte are shown in Russian wording, with its own unit name.
  EXPECT_EQ(Text(1018), U("Записанные тестовые данные: 2 МБайт."));
  EXPECT_TRUE(QRegularExpression(U("^Весь доступный объём \\(\\d+ MByte\\)$")).match(Text(1000)).hasMatch())
      << Text(1000).toStdString();
  EXPECT_EQ(Text(1009), folder.Path());
  EXPECT_TRUE(Enabled(1007));
  // The switch keeps the enabled state: Verify on, Write + Verify off for the present data.
  EXPECT_FALSE(Enabled(1006));

  Find<QAbstractButton>(m_dialog.get(), 1029)->click();
  EXPECT_EQ(Text(1018), U("2 MByte of test data present."));
  EXPECT_TRUE(QRegularExpression(U("^all free space \\(\\d+ MByte\\)$")).match(Text(1000)).hasMatch())
      << Text(1000).toStdString();

  Find<QAbstractButton>(m_dialog.get(), 1022)->click();
  EXPECT_EQ(Text(1018), U("2 MByte Testdaten vorhanden."));
  EXPECT_TRUE(QRegularExpression(U("^gesamter freier Platz \\(\\d+ MByte\\)$")).match(Text(1000)).hasMatch());
}

TEST_F(MainDialog, AboutEntryOfTheContextMenuOpensTheAboutBox) {
  QString aboutTitle;
  QString entry;
  // Posted before the event is sent, this runs once the context menu's own event loop has started;
  // it waits for the popup, reads its last entry, and posts a second step before triggering,
  // because the About box then blocks in a modal loop of its own.
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || menu->actions().isEmpty()) return;
    entry = menu->actions().last()->text();
    QTimer::singleShot(0, [&] {
      (void)QTest::qWaitFor([] { return qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
      if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
        aboutTitle = about->windowTitle();
        // The button named "1" closes the box, which lets trigger return.
        about->findChild<QAbstractButton*>(U("1"))->click();
      }
    });
    menu->actions().last()->trigger();
    // Closing the menu ends its loop, so sendEvent returns.
    menu->close();
  });
  // A mouse context-menu event at (5, 5) opens the dialog's menu without a real click.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_dialog->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(m_dialog.get(), &event);

  EXPECT_EQ(entry, U("&About Zandrel..."));
  // German, since no language was switched in this test.
  EXPECT_EQ(aboutTitle, U("Info über Zandrel"));
  // Closing the About box leaves the main dialog open and its target unchanged.
  EXPECT_TRUE(m_dialog->isVisible());
  EXPECT_EQ(Text(1009), U("(keines gewählt)"));
}

// Above About, the probe dialog; it lists this machine's devices with the
// real lsblk and is closed without starting anything.
TEST_F(MainDialog, ProbeEntryOfTheContextMenuOpensTheProbeDialog) {
  QString probeTitle;
  QString entry;
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // The probe entry is the first of at least two entries, About the last.
    if (!menu || menu->actions().size() < 2) return;
    entry = menu->actions().first()->text();
    QTimer::singleShot(0, [&] {
      (void)QTest::qWaitFor([] { return qobject_cast<CProbeDialog*>(QApplication::activeModalWidget()) != nullptr; },
                            5000);
      if (auto* probe = qobject_cast<CProbeDialog*>(QApplication::activeModalWidget())) {
        probeTitle = probe->windowTitle();
        // The button named close ends the probe dialog before anything is started.
        probe->findChild<QAbstractButton*>(U("close"))->click();
      }
    });
    menu->actions().first()->trigger();
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_dialog->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(m_dialog.get(), &event);

  EXPECT_EQ(entry, U("Gerät prüfen …"));
  EXPECT_EQ(probeTitle, U("Zandrel | Gerät prüfen"));
  EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(MainDialog, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
  // 8 and 16 points check that every geometry scales with the font.
  for (const int points : {8, 16}) {
    SCOPED_TRACE(points);
    QFont font = m_dialog->font();
    font.setPointSize(points);
    m_dialog->setFont(font);
    const QSize base = DialogBaseUnits(font);
    // Dialog units convert with rounding: with base units of 6 × 13 pixels, x(278) = (1668 + 2) /
    // 4 = 417 and y(143) = (1859 + 4) / 8 = 232.
    const auto x = [&](int dlu) { return (dlu * base.width() + 2) / 4; };
    const auto y = [&](int dlu) { return (dlu * base.height() + 4) / 8; };
    EXPECT_EQ(m_dialog->size(), QSize(x(278), y(143)));
    EXPECT_EQ(Find<QWidget>(m_dialog.get(), 1006)->geometry(), QRect(x(6), y(121), x(81), y(14)));
    EXPECT_EQ(Find<QWidget>(m_dialog.get(), 1019)->geometry(), QRect(x(195), y(48), x(67), y(14)));
    auto* write = Find<QPushButton>(m_dialog.get(), 1006);
    // The Write + Verify caption must fit within its button.
    EXPECT_LE(write->fontMetrics().horizontalAdvance(write->text()), write->width());
    // Check boxes and radio buttons keep their place and widen to show their
    // captions in every language, within the dialog.
    for (const int language : {1023, 1029, 1022}) {
      // Each language is clicked in turn, so every caption set is measured.
      Find<QAbstractButton>(m_dialog.get(), language)->click();
      for (const int number : {1000, 1001, 1008, 1022, 1023, 1029}) {
        auto* button = Find<QAbstractButton>(m_dialog.get(), number);
        // The left edge in dialog units of each check box and radio button; 16 for the two amount
        // radio buttons.
        const int left = number == 1008 ? 178 : number == 1023 ? 56 : number == 1022 ? 7 : number == 1029 ? 101 : 16;
        EXPECT_EQ(button->pos(), QPoint(x(left), button->pos().y()));
        // A control may instead stop at the dialog's right edge, x(278) − 1, when its caption
        // needs more room than is left.
        EXPECT_TRUE(button->width() >= button->sizeHint().width() || button->geometry().right() == x(278) - 1)
            << number << " " << button->text().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace zandrel::test
