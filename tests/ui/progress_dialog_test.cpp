// Whole runs through the dialogs into temporary folders: the final report
// and OK, a stop by Cancel, Escape or the close box, a run that finds
// defects, copying the result box, the direct-I/O note.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <string>
#include <vector>

#include "../engine/test_job_probe.h"
#include "engine/units.h"
#include "platform/sim_volume.h"
#include "report/early_warning_text.h"
#include "report/report.h"
#include "ui/job_done_relay.h"
#include "ui/speed_chart_window.h"
#include "ui/message_box.h"
#include "ui_test_support.h"

namespace zandrel::test {
namespace {

// A simulated stick of 64 MByte, made before the dialog's job that works on
// it; each run goes into a fresh folder of its own.
class Stick {
 protected:
  QString NewFolder() {
    const std::string path = "/stick" + std::to_string(++m_folders);
    volume.AddFolder(path);
    return QString::fromStdString(path);
  }
  static std::string FileOf(const QString& folder) { return folder.toStdString() + "/1.zdl"; }

  SimVolume volume{64 * MBYTE};

 private:
  int m_folders = 0;
};

class ProgressDialog : protected Stick, public MainDialogFixture {
 protected:
  ProgressDialog() : MainDialogFixture(volume) {}
};

QString U(const char* text) { return QString::fromUtf8(text); }

QString ForBox(const std::string& text) { return QString::fromStdString(text).replace(U("\r\n"), U("\n")); }

// The result box without the direct-I/O note, which depends on the folder's
// file system.
QString ReportOf(CProgressDialog& progress) {
  QString text = progress.ResultText();
  for (const std::string& shown : {CProgressDialog::DirectIoNote(), CProgressDialog::CacheNote()}) {
    const QString note = ForBox(shown);
    if (text.startsWith(note)) text.remove(0, note.size());
  }
  return text;
}

bool TextOnLightRed(CProgressDialog& progress, int position = 1) {
  QTextCursor cursor(Find<QPlainTextEdit>(&progress, 1011)->document());
  cursor.setPosition(position);
  const QBrush background = cursor.charFormat().background();
  return background.style() != Qt::NoBrush && background.color() == QColor(kErrorTextBackground);
}

QString Figure(CProgressDialog& progress, int number) { return Find<QLabel>(&progress, number)->text(); }

void TypeAmount(CZandrelDlg& dialog, const QString& amount) {
  QTest::keyClicks(Find<QLineEdit>(&dialog, 1004), amount);
}

TEST_F(ProgressDialog, WriteAndVerifyRunsToTheFinalReportAndClosesWithOk) {
  const QString folder = NewFolder();
  ChooseTarget(folder);
  TypeAmount(*m_dialog, U("3"));
  bool checked = false;
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
    EXPECT_EQ(progress.windowTitle(), U("Zandrel | Fortschritt"));
    EXPECT_EQ(Find<QAbstractButton>(&progress, 2)->text(), U("Abbrechen"));
    ASSERT_TRUE(WaitForJobDone(progress));
    EXPECT_EQ(Find<QAbstractButton>(&progress, 2)->text(), U("OK"));
    EXPECT_EQ(Figure(progress, 1012), U("3 MByte"));
    EXPECT_EQ(Figure(progress, 1015), U("3 MByte"));
    EXPECT_FALSE(Figure(progress, 1014).isEmpty());
    EXPECT_FALSE(Figure(progress, 1017).isEmpty());
    EXPECT_EQ(Find<QProgressBar>(&progress, 1010)->value(), 100);
    EXPECT_FALSE(progress.BarInErrorState());
    EXPECT_FALSE(progress.ErrorShown());
    EXPECT_FALSE(TextOnLightRed(progress));

    const QString report = ReportOf(progress);
    const QString notice = ForBox(m_job.NoticeText().value_or(""));
    EXPECT_TRUE(notice.startsWith(U("Achtung: Nur 3 von "))) << notice.toStdString();
    EXPECT_TRUE(report.startsWith(notice + U("Fertig, kein Fehler aufgetreten.\nSie können die Testdateien *.zdl jetzt "
                                    "löschen oder nach Belieben\nnochmals überprüfen.\nSchreibrate: ")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(U("\nZandrel v1.4\n"))) << report.toStdString();
    EXPECT_EQ(report, ForBox(BuildFinalText(m_job.Snapshot(), m_job.ErrorText(), m_job.NoticeText())));

    // Copy puts the whole text of the box on the clipboard.
    QApplication::clipboard()->clear();
    Find<QAbstractButton>(&progress, 1028)->click();
    EXPECT_EQ(QApplication::clipboard()->text(), progress.ResultText());

    Find<QAbstractButton>(&progress, 2)->click();
    EXPECT_FALSE(progress.isVisible());
    checked = true;
  });
  EXPECT_TRUE(checked);

  const std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 1u);  // the capacity warning: 3 MByte is not the whole volume
  EXPECT_EQ(shown[0].icon, MessageBox::Icon::kWarning);
  EXPECT_TRUE(shown[0].text.startsWith(U("Achtung: Es werden nur 3 MByte getestet, der Datenträger hat aber eine "
                                         "Gesamtkapazität von ")));
  ASSERT_TRUE(volume.Exists(FileOf(folder)));
  EXPECT_EQ(volume.FileContent(FileOf(folder))->size(), 3u << 20);
  EXPECT_EQ(Text(1018), U("3 MByte Testdaten vorhanden."));
  EXPECT_TRUE(Enabled(1007));
  EXPECT_FALSE(Enabled(1006));
}

// Endless verification runs until it is stopped; each way of cancelling only
// asks the worker to stop, and the dialog then shows what was verified by
// the stop (no final report) until OK closes it.
TEST_F(ProgressDialog, CancelDuringTheRunShowsWhatWasVerified) {
  enum class Way { kButton, kEscape, kCloseBox };
  for (const Way way : {Way::kButton, Way::kEscape, Way::kCloseBox}) {
    SCOPED_TRACE(static_cast<int>(way));
    const QString folder = NewFolder();
    ChooseTarget(folder);
    TypeAmount(*m_dialog, U("1"));
    Find<QCheckBox>(m_dialog.get(), 1008)->setChecked(true);
    QString textAtClose;
    bool closed = false;
    ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
      QObject::connect(&progress, &QDialog::finished, [&] { textAtClose = progress.ResultText(); });
      // Wait until the endless verification has verified something, so
      // that the stop has a result to show.
      ASSERT_TRUE(QTest::qWaitFor(
          [this] {
            const TestProgress s = m_job.Snapshot();
            return s.m_verifyStarted && (s.m_verifiedMB > 0 || s.m_verifyPass > 1);
          },
          10000));
      if (way == Way::kButton) {
        // The verify group names the pass its figures belong to.
        const QRegularExpression passTitle(U("^Prüfen \\(Durchgang (\\d+)\\)$"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
              const auto match = passTitle.match(Find<QGroupBox>(&progress, 1027)->title());
              return match.hasMatch() && match.captured(1).toInt() >= 2;
            },
            20000))
            << Find<QGroupBox>(&progress, 1027)->title().toStdString();
      }
      switch (way) {
        case Way::kButton: Find<QAbstractButton>(&progress, 2)->click(); break;
        case Way::kEscape: QTest::keyClick(&progress, Qt::Key_Escape); break;
        case Way::kCloseBox: progress.close(); break;
      }
      // Only a request: the dialog is still open and shows that the stop
      // is under way.
      EXPECT_TRUE(progress.StopRequested());
      EXPECT_TRUE(progress.isVisible());
      EXPECT_EQ(Find<QAbstractButton>(&progress, 2)->text(), U("Wird abgebrochen …"));
      EXPECT_FALSE(Find<QAbstractButton>(&progress, 2)->isEnabled());
      EXPECT_TRUE(QTest::qWaitFor([&] { return progress.JobDone(); }, 10000));
      EXPECT_TRUE(progress.isVisible());
      EXPECT_TRUE(progress.ResultText().startsWith(U("Abgebrochen. Bis dahin kein fehlerhafter Sektor in ")))
          << progress.ResultText().toStdString();
      EXPECT_EQ(Find<QAbstractButton>(&progress, 2)->text(), U("OK"));
      Find<QAbstractButton>(&progress, 2)->click();
      closed = QTest::qWaitFor([&] { return !progress.isVisible(); }, 10000);
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(textAtClose.contains(U("Fertig"))) << textAtClose.toStdString();
    EXPECT_FALSE(textAtClose.contains(U("Zandrel v1.4"))) << textAtClose.toStdString();
    EXPECT_EQ(Text(1018), U("1 MByte Testdaten vorhanden."));
    Find<QCheckBox>(m_dialog.get(), 1008)->setChecked(false);
    Find<QLineEdit>(m_dialog.get(), 1004)->clear();
  }
}

// Every caption fits its button, in every language.
TEST_F(ProgressDialog, ButtonCaptionsFitInEveryLanguage) {
  for (const int number : {1022, 1023, 1029}) {
    Find<QAbstractButton>(m_dialog.get(), number)->click();
    const QString folder = NewFolder();
    ChooseTarget(folder);
    Find<QLineEdit>(m_dialog.get(), 1004)->clear();  // typing appends
    TypeAmount(*m_dialog, U("1"));
    ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
      ASSERT_TRUE(WaitForJobDone(progress));
      for (const int button : {2, 1028}) {
        auto* control = Find<QAbstractButton>(&progress, button);
        EXPECT_LE(control->sizeHint().width(), control->width()) << control->text().toStdString();
      }
      progress.reject();
    });
  }
  Find<QAbstractButton>(m_dialog.get(), 1022)->click();
}

// Damages written test data, then verifies it: the defect report on light
// red, the bar in its error state, OK.
TEST_F(ProgressDialog, VerifyOfDamagedDataShowsTheDefectReportInRed) {
  const QString folder = NewFolder();
  ChooseTarget(folder);
  TypeAmount(*m_dialog, U("2"));
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
    ASSERT_TRUE(WaitForJobDone(progress));
    Find<QAbstractButton>(&progress, 2)->click();
  });
  {
    std::vector<unsigned char> content = volume.FileContent(FileOf(folder)).value();
    std::fill_n(content.begin() + (1 << 20) + 512 * 7, 512, 0x5a);
    volume.PutFile(FileOf(folder), std::move(content));
  }
  Find<QAbstractButton>(m_dialog.get(), 1023)->click();  // the report follows the language
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1007), [&](CProgressDialog& progress) {
    EXPECT_EQ(progress.windowTitle(), U("Zandrel | Прогресс"));
    ASSERT_TRUE(WaitForJobDone(progress));
    EXPECT_TRUE(progress.ErrorShown());
    EXPECT_TRUE(TextOnLightRed(progress));
    EXPECT_TRUE(progress.BarInErrorState());
    EXPECT_EQ(Find<QAbstractButton>(&progress, 2)->text(), U("OK"));
    EXPECT_TRUE(Figure(progress, 1012).isEmpty());  // verify only: no write figures
    const QString report = ReportOf(progress);
    const QString notice = ForBox(m_job.NoticeText().value_or(""));
    EXPECT_TRUE(report.startsWith(notice + U("The media is likely to be defective.\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(U("(1 sector)"))) << report.toStdString();
    EXPECT_TRUE(report.contains(U("Zandrel version 1.3\nСкорость чтения: "))) << report.toStdString();
    EXPECT_EQ(report, ForBox(BuildFinalText(m_job.Snapshot(), m_job.ErrorText(), m_job.NoticeText())));
    Find<QAbstractButton>(&progress, 2)->click();
  });
  EXPECT_EQ(Text(1018), U("Записанные тестовые данные: 2 МБайт."));
}

// The engine raises m_withoutDirectIo when the file system refused direct
// I/O; the next tick shows the note above the result text.
TEST_F(ProgressDialog, FallbackFromDirectIoShowsANote) {
  const QString folder = NewFolder();
  ChooseTarget(folder);
  TypeAmount(*m_dialog, U("1"));
  Find<QCheckBox>(m_dialog.get(), 1008)->setChecked(true);
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_job.Snapshot().m_verifyStarted; }, 10000));
    TestJobProbe::SetWithoutDirectIo(m_job);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return progress.ResultText().startsWith(U("Hinweis: Das Ziel wird ohne Direct I/O gelesen.\n")); },
        10000))
        << progress.ResultText().toStdString();
  });
}

// The write phase's early warning (raised here by hand, as the engine tests
// raise it from a counterfeit) stands on light red above the result text at
// the next tick, in the dialog's language; the speed chart opens beside the
// dialog and follows the run.
TEST_F(ProgressDialog, EarlyWarningShowsAtOnceAndTheSpeedChartFollowsTheRun) {
  const QString folder = NewFolder();
  ChooseTarget(folder);
  TypeAmount(*m_dialog, U("2"));
  Find<QCheckBox>(m_dialog.get(), 1008)->setChecked(true);
  Find<QAbstractButton>(m_dialog.get(), 1023)->click();  // the second language
  bool checked = false;
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_job.Snapshot().m_verifyStarted; }, 10000));
    EarlyWarning warning;
    warning.raised = true;
    warning.kind = EarlySignKind::kBlank;
    warning.offset = 0x100000;
    warning.writtenMB = 2;
    warning.storesAtMostMB = 1;
    m_job.RecordEarlySamples(0, warning);
    const QString expected = ForBox(BuildEarlyWarningText(warning) + EarlyWarningDialogAdvice());
    EXPECT_TRUE(expected.startsWith(U("Раннее предупреждение: ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReportOf(progress).startsWith(expected); }, 5000))
        << progress.ResultText().toStdString();
    const int at = static_cast<int>(progress.ResultText().indexOf(expected));
    EXPECT_TRUE(TextOnLightRed(progress, at + 1));
    EXPECT_TRUE(TextOnLightRed(progress, at + static_cast<int>(expected.size()) - 1));
    EXPECT_FALSE(TextOnLightRed(progress, at + static_cast<int>(expected.size()) + 1));  // the notice after it
    EXPECT_FALSE(progress.ErrorShown());

    EXPECT_EQ(CProgressDialog::SpeedChartMenuText(), U("Показать скорость по всему диску"));
    progress.ShowSpeedChart();
    CSpeedChartWindow* window = progress.SpeedChartWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const SpeedChartModel& model = window->Chart()->Model();
    EXPECT_EQ(model.title, "Скорость по всему диску");
    ASSERT_EQ(model.write.size(), 1u);
    EXPECT_FALSE(model.write[0].empty());
    EXPECT_EQ(model.positionEndMB, 2.0);  // both MByte written (in one bucket on a fast folder)
    EXPECT_EQ(model.positionTicks.front().label, "0 KByte");
    Find<QAbstractButton>(&progress, 2)->click();  // stop the endless run
    checked = true;
  });
  EXPECT_TRUE(checked);
  Find<QAbstractButton>(m_dialog.get(), 1022)->click();
}

// A cache that could not be ruled out says more than buffered transfers:
// its note, with what to do, stands in place of the direct-I/O note.
TEST_F(ProgressDialog, CacheNotRuledOutReplacesTheDirectIoNote) {
  const QString folder = NewFolder();
  ChooseTarget(folder);
  TypeAmount(*m_dialog, U("1"));
  Find<QCheckBox>(m_dialog.get(), 1008)->setChecked(true);
  ClickAndDrive(Find<QAbstractButton>(m_dialog.get(), 1006), [&](CProgressDialog& progress) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_job.Snapshot().m_verifyStarted; }, 10000));
    TestJobProbe::SetWithoutDirectIo(m_job);
    TestJobProbe::SetCacheNotRuledOut(m_job);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return progress.ResultText().startsWith(
              U("Hinweis: Zandrel konnte nicht sicherstellen, dass beim Prüfen vom Datenträger "
                "gelesen wurde und nicht aus dem Zwischenspeicher des Systems (keine Berechtigung "
                "für das Gerät oder unbekannter Dateisystemtreiber). Ein Ergebnis ohne Fehler ist "
                "deshalb nicht verlässlich. Bitte den Datenträger aushängen oder abziehen und "
                "wieder anstecken, dann „Prüfen“ starten.\n"));
        },
        10000))
        << progress.ResultText().toStdString();
    EXPECT_FALSE(progress.ResultText().contains(U("Direct I/O")));
  });
}

// The worker posts its end message through the relay; a dialog that is gone
// before the message is delivered, or one that never started a run, is
// never reached by it.
TEST_F(ProgressDialog, EndMessageForAGoneDialogIsHarmless) {
  auto gone = std::make_unique<CProgressDialog>(m_dialog.get(), m_job, StartDecision{});
  JobDoneRelay::Instance().Attach(gone.get());
  JobDoneRelay::Instance().PostJobDone();
  gone.reset();
  JobDoneRelay::Instance().PostJobDone();
  auto next = std::make_unique<CProgressDialog>(m_dialog.get(), m_job, StartDecision{});
  QCoreApplication::processEvents();
  EXPECT_FALSE(next->JobDone());
}

}  // namespace
}  // namespace zandrel::test
