// Drives the real dialogs into the states that README shows and saves a PNG
// of each: the main dialog in all three languages with a target chosen, the
// progress dialog after a verify run that found defects (German and
// English, the English pair also for the AppStream data), and the chart of
// the speed along the medium after a write run of 512 MByte into a folder
// of its own. The defects are made by damaging a few sectors of freshly
// written test files. With SLOW_DIR (a folder on a slow medium, such as the
// fake medium limited to a few MByte/s), also the chart of a write run of
// 48 MByte there.
//
//   zandrel-screenshot-tour OUTPUT_DIR WORK_DIR [SLOW_DIR]
//
// WORK_DIR and SLOW_DIR must be empty folders; the test files are left in them.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "ui/folder_browser.h"
#include "ui/message_box.h"
#include "ui/progress_dialog.h"
#include "ui/speed_chart_window.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"

namespace {

using zandrel::CProgressDialog;
using zandrel::CZandrelDlg;

constexpr qint64 kSector = 512;

template <typename Control>
Control* Find(QWidget* dialog, const char* name) {
  auto* control = dialog->findChild<Control*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "no control %s\n", name);
    std::exit(2);
  }
  return control;
}

// Lets the event loop run for `ms` milliseconds.
void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void Save(QWidget* window, const QString& path) {
  Settle(300);
  if (!window->grab().save(path)) {
    std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    std::exit(2);
  }
  std::printf("%s\n", qPrintable(path));
}

// Clicks `button`, which opens the progress dialog modally; `atEnd` runs
// inside it once the run has ended, then the dialog is closed with OK.
void RunTest(QPushButton* button, const std::function<void(CProgressDialog*)>& atEnd) {
  QTimer::singleShot(0, [atEnd] {
    CProgressDialog* progress = nullptr;
    while (!progress || !progress->JobDone()) {
      Settle(50);
      progress = qobject_cast<CProgressDialog*>(QApplication::activeModalWidget());
    }
    Settle(1100);  // the final report is built, the last tick has passed
    atEnd(progress);
    Find<QPushButton>(progress, "2")->click();
  });
  button->click();
}

// Damages test file 1: an aliased run of sectors, one flipped bit and a few
// sectors of garbage, as a failing medium would.
bool DamageTestFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  file.seek(1 * 1024 * 1024);
  const QByteArray foreign = file.read(16 * kSector);
  file.seek(5 * 1024 * 1024);
  file.write(foreign);
  file.seek(9 * 1024 * 1024 + 3 * kSector + 100);
  QByteArray byte = file.read(1);
  byte[0] = static_cast<char>(byte[0] ^ 0x10);
  file.seek(9 * 1024 * 1024 + 3 * kSector + 100);
  file.write(byte);
  QByteArray garbage(4 * kSector, '\0');
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
  file.seek(12 * 1024 * 1024 + 8 * kSector);
  file.write(garbage);
  return file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  zandrel::CZandrelApp app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR WORK_DIR [SLOW_DIR]\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const QString work = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir().mkpath(output);
  zandrel::MessageBox::AnswerAutomatically(true);

  zandrel::CTestJob job(zandrel::SystemPlatform());
  CZandrelDlg dialog(job);
  dialog.show();
  zandrel::FolderBrowser::SetNextAnswer(work);
  Find<QPushButton>(&dialog, "1002")->click();
  Save(&dialog, output + QStringLiteral("/main-de.png"));
  Find<QRadioButton>(&dialog, "1023")->click();
  Save(&dialog, output + QStringLiteral("/main-ru.png"));
  Find<QRadioButton>(&dialog, "1029")->click();
  Save(&dialog, output + QStringLiteral("/main-en.png"));
  Find<QRadioButton>(&dialog, "1022")->click();

  Find<QLineEdit>(&dialog, "1004")->setText(QStringLiteral("16"));
  RunTest(Find<QPushButton>(&dialog, "1006"), [](CProgressDialog*) {});
  if (!DamageTestFile(work + QStringLiteral("/1.zdl"))) {
    std::fprintf(stderr, "cannot damage the test file in %s\n", qPrintable(work));
    return 1;
  }
  bool saved = false;
  RunTest(Find<QPushButton>(&dialog, "1007"), [&](CProgressDialog* progress) {
    saved = progress->ErrorShown();
    Save(progress, output + QStringLiteral("/progress-defects-de.png"));
  });
  if (!saved) {
    std::fprintf(stderr, "the verify run found no defects\n");
    return 1;
  }
  Find<QRadioButton>(&dialog, "1029")->click();
  saved = false;
  RunTest(Find<QPushButton>(&dialog, "1007"), [&](CProgressDialog* progress) {
    saved = progress->ErrorShown();
    Save(progress, output + QStringLiteral("/progress-defects-en.png"));
  });
  Find<QRadioButton>(&dialog, "1022")->click();
  if (!saved) {
    std::fprintf(stderr, "the English verify run found no defects\n");
    return 1;
  }

  // The speed chart beside the progress dialog, after a write run of `mb`
  // MByte into `folder`. False when the chart has no read curve.
  const auto chartRun = [&](const QString& folder, const char* mb, const QString& picture) {
    zandrel::FolderBrowser::SetNextAnswer(folder);
    Find<QPushButton>(&dialog, "1002")->click();
    Find<QLineEdit>(&dialog, "1004")->setText(QString::fromLatin1(mb));
    bool charted = false;
    RunTest(Find<QPushButton>(&dialog, "1006"), [&](CProgressDialog* progress) {
      progress->ShowSpeedChart();
      zandrel::CSpeedChartWindow* window = progress->SpeedChartWindow();
      window->resize(640, 360);
      charted = !window->Chart()->Model().read.empty();
      Save(window, output + QStringLiteral("/") + picture);
    });
    if (!charted) std::fprintf(stderr, "%s: the speed chart has no read curve\n", qPrintable(picture));
    return charted;
  };
  QDir(work).mkdir(QStringLiteral("speed"));
  if (!chartRun(work + QStringLiteral("/speed"), "512", QStringLiteral("speed-chart-de.png"))) return 1;
  if (argc == 4 && !chartRun(QDir(QString::fromLocal8Bit(argv[3])).absolutePath(), "48",
                             QStringLiteral("speed-chart-slow-de.png"))) {
    return 1;
  }
  return 0;
}
