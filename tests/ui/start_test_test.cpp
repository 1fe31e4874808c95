// The start buttons' refusals, each through the real dialog and its message
// box seam: what the box says and what the dialog shows afterwards.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <vector>

#include "platform/sim_volume.h"
#include "texts/texts.h"
#include "ui/message_box.h"
#include "ui_test_support.h"

namespace zandrel::test {
namespace {

using StartTest = MainDialogFixture;

// One MByte in bytes: the length of a good 1.zdl in the cases below.
constexpr int64_t kMB = 1 << 20;

QString U(const char* text) { return QString::fromUtf8(text); }

// Each case picks a fresh folder and changes it after the dialog has read the folder's status. It
// then presses a start button and checks that exactly one error box appears and what status line
// follows. This shows that each start checks the folder again instead of trusting the status.
TEST_F(StartTest, RefusalsShowTheirTextAndLeaveTheRightState) {
  // button is 1006, which starts writing, or 1007, which starts verifying, going by the refusal
  // texts. language 1 switches to the second language with button 1023 before the target is
  // chosen.
  struct Case {
    const char* name;
    int language;
    // Prepares the target after it was chosen (when the buttons were set).
    std::function<void(CZandrelDlg&, const SimFolder&)> prepare;
    int button;
    QString message;
    // The text of control 1018 after the refusal: the status the dialog read again.
    QString statusAfter;
  };
  // Returns a prepare step that types an amount. The field is cleared first because keyClicks
  // appends.
  const auto typeAmount = [](const char* amount) {
    return [amount](CZandrelDlg& dialog, const SimFolder&) {
      QLineEdit* field = Find<QLineEdit>(&dialog, 1004);
      field->clear();
      QTest::keyClicks(field, QString::fromLatin1(amount));
    };
  };
  // 1 MByte + 4096 bytes is no whole number of MByte, so verify refuses and the status asks for
  // deletion. 2.zdl without 1.zdl is a set the status also rejects.
  const std::vector<Case> cases = {
      {"files appeared since the status",
       0,
       [](CZandrelDlg&, const SimFolder& folder) { folder.MakeFile(U("1.zdl"), kMB); },
       1006,
       U("Schreiben nicht möglich, weil Dateien existieren."),
       U("1 MByte Testdaten vorhanden.")},
      {"wrong length since the status",
       0,
       [](CZandrelDlg&, const SimFolder& folder) { folder.MakeFile(U("1.zdl"), kMB + 4096); },
       1007,
       U("Prüfen nicht möglich, weil Testdatei(en) falsche Länge(n) hat/haben."),
       U("Dateien *.zdl bitte löschen.")},
      {"foreign file appeared since the status",
       0,
       [](CZandrelDlg&, const SimFolder& folder) { folder.MakeFile(U("2.zdl"), kMB); },
       1006,
       U("Schreiben nicht möglich, weil Dateien existieren."),
       U("Dateien *.zdl bitte löschen.")},
      {"test data removed since the status",
       0,
       [](CZandrelDlg&, const SimFolder& folder) { folder.RemoveFile(U("1.zdl")); },
       1007,
       U("Keine Testdaten vorhanden."),
       U("Keine Testdaten vorhanden.")},
      {"target gone since the status",
       0,
       [](CZandrelDlg&, const SimFolder& folder) { folder.Remove(); },
       1006,
       U("Fehler beim Zugriff auf das Ziel."),
       U("Fehler beim Zugriff auf das Ziel.")},
      {"target gone since the status, verify",
       0,
       [](CZandrelDlg&, const SimFolder& folder) { folder.Remove(); },
       1007,
       U("Fehler beim Zugriff auf das Ziel."),
       U("Fehler beim Zugriff auf das Ziel.")},
      {"amount 0", 0, typeAmount("0"), 1006, U("Datenmenge darf nicht 0 sein!"), U("Keine Testdaten vorhanden.")},
      {"amount 0, second language",
       1,
       typeAmount("0"),
       1006,
       U("Объём данных не должен равняться нулю! Алло, гений!"),
       U("Нет записанных данных для тестирования.")},
      {"no amount typed",
       0,
       [](CZandrelDlg& dialog, const SimFolder&) { Find<QAbstractButton>(&dialog, 1001)->click(); },
       1006,
       U("Datenmenge darf nicht 0 sein!"),
       U("Keine Testdaten vorhanden.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimFolder folder(m_medium);
    // The wrong-length case needs verify enabled first: a good set.
    if (c.button == 1007) folder.MakeFile(U("1.zdl"), kMB);
    if (c.language == 1) Find<QAbstractButton>(m_dialog.get(), 1023)->click();
    ChooseTarget(folder.Path());
    // The change comes after ChooseTarget, so the buttons still reflect the old state when
    // pressed.
    c.prepare(*m_dialog, folder);
    // Drops boxes shown while choosing and preparing, so that only the refusal is counted.
    MessageBox::TakeShown();

    Find<QAbstractButton>(m_dialog.get(), c.button)->click();
    const std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(shown[0].icon, MessageBox::Icon::kError);
    EXPECT_EQ(shown[0].title, QStringLiteral("Zandrel"));
    EXPECT_EQ(Text(1018), c.statusAfter);
    // Back to the first language, so that the next case starts there.
    Find<QAbstractButton>(m_dialog.get(), 1022)->click();
  }
}

// Choice 1000, which starts checked, gives way to 1001 as soon as an amount is typed.
TEST_F(StartTest, TypingSelectsOnlyNMByte) {
  SimFolder folder(m_medium);
  ChooseTarget(folder.Path());
  ASSERT_TRUE(Checked(1000));
  QTest::keyClicks(Find<QLineEdit>(m_dialog.get(), 1004), U("12"));
  EXPECT_FALSE(Checked(1000));
  EXPECT_TRUE(Checked(1001));
  // The field takes digits only.
  QTest::keyClicks(Find<QLineEdit>(m_dialog.get(), 1004), U("a-3"));
  // "a-3" adds only the 3: the letter and the minus sign are dropped.
  EXPECT_EQ(Text(1004), U("123"));
}

// Write and verify is the default button: Enter in the amount field starts it.
TEST_F(StartTest, EnterInTheAmountFieldPressesWriteAndVerify) {
  SimFolder folder(m_medium);
  ChooseTarget(folder.Path());
  QLineEdit* field = Find<QLineEdit>(m_dialog.get(), 1004);
  field->setFocus();
  QTest::keyClicks(field, U("0"));
  // Return in the field triggers the default button, whose check refuses the amount 0.
  QTest::keyClick(field, Qt::Key_Return);
  const std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, U("Datenmenge darf nicht 0 sein!"));
}

TEST_F(StartTest, AmountAboveTheFreeSpaceIsRefusedAndTheFreeSpaceWrittenIntoTheField) {
  SimFolder folder(m_medium);
  ChooseTarget(folder.Path());
  // The amount typed is the free space plus 1000000 MByte, which is surely too much.
  const uint64_t freeBefore = m_job.GetFreeMB();
  QTest::keyClicks(Find<QLineEdit>(m_dialog.get(), 1004), QString::number(freeBefore + 1000000));

  Find<QAbstractButton>(m_dialog.get(), 1006)->click();
  const std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, U("Nicht genügend Speicherplatz für die angeforderte Datenmenge!"));
  EXPECT_EQ(shown[0].icon, MessageBox::Icon::kError);

  // The field holds the free space that the refusal read.
  bool isNumber = false;
  const uint64_t written = Text(1004).toULongLong(&isNumber);
  ASSERT_TRUE(isNumber) << Text(1004).toStdString();
  const uint64_t freeAfter = m_job.GetFreeMB();
  // The absolute difference, taken without unsigned wrap-around. It allows up to 256 MByte between
  // the free space the refusal read and the one read here afterwards.
  EXPECT_LE(written > freeAfter ? written - freeAfter : freeAfter - written, 256u);
  EXPECT_TRUE(Checked(1001));
  EXPECT_EQ(Text(1018), U("Keine Testdaten vorhanden."));
}

// A folder on the disk the system runs from: the write asks first. No
// leaves the dialog and the folder as they were; Yes goes on to the
// capacity warning and the run.
TEST_F(StartTest, WriteOnTheSystemVolumeAsksAndNoLeavesEverythingUntouched) {
  // Its destructor restores Yes as the answer even when an ASSERT leaves the test early, so later
  // tests are not left answering No.
  struct AnswerYesAgain {
    ~AnswerYesAgain() { MessageBox::AnswerQuestionsWith(true); }
  } answerYesAgain;
  m_medium.SetSystemVolume(true);
  SimFolder folder(m_medium);
  ChooseTarget(folder.Path());
  QTest::keyClicks(Find<QLineEdit>(m_dialog.get(), 1004), U("2"));
  const QString question =
      U("Achtung: Der Zielordner liegt auf dem Systemlaufwerk. Wenn der Test es füllt, bleibt dem System "
        "kein Platz zum Schreiben, und es kann stehen bleiben. Trotzdem auf das Systemlaufwerk schreiben?");
  MessageBox::TakeShown();

  MessageBox::AnswerQuestionsWith(false);
  Find<QAbstractButton>(m_dialog.get(), 1006)->click();
  std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].question);
  EXPECT_EQ(shown[0].icon, MessageBox::Icon::kWarning);
  EXPECT_EQ(shown[0].text, question);
  // No progress dialog was opened after No.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(m_medium.FilePaths().empty());
  EXPECT_EQ(Text(1018), U("Keine Testdaten vorhanden."));
  EXPECT_EQ(Text(1004), U("2"));
  EXPECT_TRUE(Enabled(1006));

  MessageBox::AnswerQuestionsWith(true);
  // After Yes, the question comes again, followed by the capacity warning, and the run goes to its
  // end.
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006),
                [](CProgressDialog& progress) { EXPECT_TRUE(WaitForJobDone(progress)); });
  shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, question);
  EXPECT_FALSE(shown[1].question);
  EXPECT_TRUE(shown[1].text.startsWith(U("Achtung: Es werden nur 2 MByte getestet")));
}

// A folder this user may only read: said at once, and no write offered.
TEST_F(StartTest, FolderTheUserMayOnlyReadSaysSoAndOffersNoWrite) {
  SimFolder folder(m_medium);
  // Marks the folder as read-only before it is chosen, so the first status read already sees it.
  m_medium.SetReadOnlyFolder(folder.Path().toStdString(), true);
  ChooseTarget(folder.Path());
  EXPECT_EQ(Text(1018), U("Keine Schreibrechte für diesen Ordner."));
  EXPECT_FALSE(Enabled(1006));
  EXPECT_FALSE(Enabled(1007));
  Find<QAbstractButton>(m_dialog.get(), 1023)->click();
  // The status follows a language switch without the target being chosen again.
  EXPECT_EQ(Text(1018), U("Нет прав на запись в эту папку."));
}

// A simulated stick of 512 KByte with the folder /full, made before the
// dialog's job that works on it.
struct FullStick {
  // FullStick is listed before MainDialogFixture among the bases, so it is constructed first. The
  // volume and /full therefore exist when the fixture is given the volume.
  FullStick() { volume.AddFolder("/full"); }
  // 512 KByte: less than one whole MByte of free space.
  SimVolume volume{512 * 1024};
};

class StartTestOnAFullStick : private FullStick, public MainDialogFixture {
 protected:
  StartTestOnAFullStick() : MainDialogFixture(volume) {}
};

// A full stick: "all free space" would test nothing and report success.
TEST_F(StartTestOnAFullStick, AllFreeSpaceBelowOneMByteIsRefusedWithTheFreeSpace) {
  ChooseTarget(U("/full"));
  EXPECT_TRUE(Checked(1000));
  const QString amountBefore = Text(1004);
  Find<QAbstractButton>(m_dialog.get(), 1006)->click();
  const std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  // Free space under one MByte counts as 0 MByte, and the box names that figure.
  EXPECT_EQ(shown[0].text,
            U("Nicht genügend Speicherplatz für die angeforderte Datenmenge!\ngesamter freier Platz (0 MByte)"));
  EXPECT_EQ(shown[0].icon, MessageBox::Icon::kError);
  EXPECT_TRUE(Checked(1000));
  EXPECT_EQ(Text(1004), amountBefore);
}

}  // namespace
}  // namespace zandrel::test
