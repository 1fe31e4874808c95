#include "ui/progress_dialog.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>

#include "engine/front/cache_note.h"
#include "engine/global_job.h"
#include "engine/lang.h"
#include "report/early_warning_text.h"
#include "engine/text_format.h"
#include "report/report.h"
#include "ui/job_done_relay.h"
#include "ui/speed_chart_window.h"

namespace zandrel {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString FromUtf8(const char* text) { return QString::fromUtf8(text); }

// The Windows-style line breaks of the report texts become the box's own.
QString ForBox(const std::string& text) {
  QString shown = FromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

QLabel* MakeFigure(QWidget* parent, const char* number, const char* placeholder) {
  auto* label = new QLabel(QString::fromUtf8(placeholder), parent);
  label->setObjectName(QString::fromLatin1(number));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CProgressDialog::CProgressDialog(QWidget* parent, StartDecision decision)
    : QDialog(parent),
      m_layout(this, QSize(258, 180)),
      m_decision(std::move(decision)),
      m_run(g_testJob, JobDoneRelay::Instance()) {
  setWindowTitle(QStringLiteral("Zandrel | Fortschritt"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);

  // Template order, which is also the tab order.
  m_cancelButton = m_layout.Add(new QPushButton(QStringLiteral("Abbrechen"), this), {201, 159, 50, 14});
  m_cancelButton->setObjectName(QStringLiteral("2"));
  m_progressBar = m_layout.Add(new QProgressBar(this), {7, 137, 244, 14});
  m_progressBar->setObjectName(QStringLiteral("1010"));
  m_progressBar->setTextVisible(false);
  m_progressBar->setFocusPolicy(Qt::NoFocus);
  m_resultBox = m_layout.Add(new QPlainTextEdit(this), {7, 54, 244, 78});
  m_resultBox->setObjectName(QStringLiteral("1011"));
  m_resultBox->setReadOnly(true);
  m_resultBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_resultBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_writeAmount = m_layout.Add(MakeFigure(this, "1012", "12345 MByte"), {12, 19, 103, 8});
  m_writeTime = m_layout.Add(MakeFigure(this, "1013", "Zeit: 1:02:34"), {12, 29, 102, 8});
  m_writeRate = m_layout.Add(MakeFigure(this, "1014", "Datenrate: 22 MByte/s"), {12, 39, 102, 8});
  m_writeGroup = m_layout.Add(new QGroupBox(QStringLiteral("Schreiben"), this), {7, 7, 119, 45});
  m_writeGroup->setObjectName(QStringLiteral("1026"));
  m_verifyGroup = m_layout.Add(new QGroupBox(QString::fromUtf8("Prüfen"), this), {131, 7, 119, 45});
  m_verifyGroup->setObjectName(QStringLiteral("1027"));
  m_verifyAmount = m_layout.Add(MakeFigure(this, "1015", "12345 MByte"), {137, 18, 104, 8});
  m_verifyTime = m_layout.Add(MakeFigure(this, "1016", "Zeit: 1:02:34"), {137, 28, 103, 8});
  m_verifyRate = m_layout.Add(MakeFigure(this, "1017", "Datenrate: 33 MByte/s"), {137, 38, 104, 8});
  m_copyButton = m_layout.Add(new QPushButton(QStringLiteral("In Zwischenablage kopieren"), this), {7, 159, 140, 14});
  m_copyButton->setObjectName(QStringLiteral("1028"));
  // Group boxes only frame the figures; they must not cover them.
  m_writeGroup->lower();
  m_verifyGroup->lower();

  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &CProgressDialog::OnTimer);
  connect(m_cancelButton, &QPushButton::clicked, this, &CProgressDialog::reject);
  connect(m_copyButton, &QPushButton::clicked, this, &CProgressDialog::OnCopyToClipboard);
}

CProgressDialog::~CProgressDialog() { JobDoneRelay::Instance().Detach(this); }

void CProgressDialog::showEvent(QShowEvent* event) {
  if (!m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CProgressDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) m_layout.Apply();
  QDialog::changeEvent(event);
}

bool CProgressDialog::event(QEvent* event) {
  if (event->type() == JobDoneEvent::kType) {
    OnJobDone();
    return true;
  }
  return QDialog::event(event);
}

std::string CProgressDialog::DirectIoNote() {
  return LangText("Hinweis: Das Ziel wird ohne Direct I/O gelesen.\r\n",
                  "Примечание: цель читается без Direct I/O.\r\n");
}

QString CProgressDialog::SpeedChartMenuText() {
  return FromUtf8(LangText("Geschwindigkeit über den Datenträger anzeigen", "Показать скорость по всему диску"));
}

void CProgressDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  connect(menu.addAction(SpeedChartMenuText()), &QAction::triggered, this, &CProgressDialog::ShowSpeedChart);
  menu.exec(event->globalPos());
}

void CProgressDialog::ShowSpeedChart() {
  if (!m_speedChart) m_speedChart = new CSpeedChartWindow(this);
  m_speedChart->Refresh();
  m_speedChart->show();
  m_speedChart->raise();
}

std::string CProgressDialog::CacheNote() {
  return CacheNotRuledOutNote(LangText("„Prüfen“", "«Проверка»")) + "\r\n";
}

void CProgressDialog::OnInitDialog() {
  for (QLabel* figure : {m_writeAmount, m_writeTime, m_writeRate, m_verifyAmount, m_verifyTime, m_verifyRate}) {
    figure->clear();
  }
  setWindowTitle(FromUtf8(LangText("Zandrel | Fortschritt", "Zandrel | Прогресс")));
  m_cancelButton->setText(FromUtf8(LangText("Abbrechen", "Прервать")));
  m_copyButton->setText(FromUtf8(LangText("In Zwischenablage kopieren", "Копировать в буфер обмена")));
  m_writeGroup->setTitle(FromUtf8(LangText("Schreiben", "Запись")));
  m_verifyGroup->setTitle(FromUtf8(LangText("Prüfen", "Проверка")));

  m_progressBar->setRange(0, 100);
  SetBarError(false);
  m_timer.start();

  JobDoneRelay::Instance().Attach(this);
  m_run.Start(m_decision);

  if (const std::optional<std::string> notice = m_run.NoticeText()) SetResultText(*notice);
  m_cancelButton->setFocus();
}

void CProgressDialog::OnTimer() { UpdateProgress(std::nullopt); }

void CProgressDialog::UpdateProgress(const std::optional<std::string>& failureText) {
  const TestProgress snapshot = m_run.Snapshot();
  const ProgressView view =
      BuildProgressView(snapshot, failureText, g_testJob.RequestedMB(), m_run.NoticeText(), QueryTicks());
  if (view.write) {
    m_writeAmount->setText(FromUtf8(view.write->amount));
    m_writeTime->setText(FromUtf8(view.write->time));
    m_writeRate->setText(FromUtf8(view.write->rate));
  }
  if (view.verify) {
    // Endless mode: which pass the figures belong to.
    if (g_testJob.m_endless && snapshot.m_verifyPass > 0) {
      m_verifyGroup->setTitle(
          FromUtf8(FormatText(LangText("Prüfen (Durchgang %llu)", "Проверка (проход %llu)"), snapshot.m_verifyPass)));
    }
    m_verifyAmount->setText(FromUtf8(view.verify->amount));
    m_verifyTime->setText(FromUtf8(view.verify->time));
    m_verifyRate->setText(FromUtf8(view.verify->rate));
  }
  if (view.errorShown) m_errorShown = true;
  if (m_run.WithoutDirectIo()) m_directIoNote = true;
  if (m_run.CacheNotRuledOut()) m_cacheNote = true;
  if (snapshot.m_earlyWarning.raised && m_earlyWarningText.empty() && !m_jobDone) {
    m_earlyWarningText = BuildEarlyWarningText(snapshot.m_earlyWarning) + EarlyWarningDialogAdvice();
  }
  if (view.resultText) {
    SetResultText(*view.resultText);
  } else {
    RefreshResultBox();
  }
  m_progressBar->setValue(view.position);
}

void CProgressDialog::AppendFinalRates() { AppendResultText(BuildFinalRates(m_run.Snapshot())); }

void CProgressDialog::AppendResultText(const std::string& text) { SetResultText(m_resultText + text); }

QString CProgressDialog::ResultText() const { return m_resultBox->toPlainText(); }

void CProgressDialog::SetResultText(const std::string& text) {
  m_resultText = text;
  RefreshResultBox();
}

void CProgressDialog::RefreshResultBox() {
  const std::string note = m_cacheNote ? CacheNote() : m_directIoNote ? DirectIoNote() : std::string();
  const QString shown = ForBox(note + m_earlyWarningText + m_resultText);
  if (shown != m_resultBox->toPlainText()) m_resultBox->setPlainText(shown);
  // The colour sits behind the characters, as the text background of the
  // box; the rest of the box keeps its normal base colour.
  QTextCursor all(m_resultBox->document());
  all.select(QTextCursor::Document);
  QTextCharFormat format;
  if (m_errorShown) {
    format.setBackground(QColor(kErrorTextBackground));
  } else {
    format.clearBackground();
  }
  all.mergeCharFormat(format);
  if (!m_earlyWarningText.empty() && !m_errorShown) {
    // The warning alone, in the colour of a defect report.
    QTextCursor warning(m_resultBox->document());
    warning.setPosition(static_cast<int>(ForBox(note).size()));
    warning.setPosition(static_cast<int>(ForBox(note + m_earlyWarningText).size()), QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setBackground(QColor(kErrorTextBackground));
    warning.mergeCharFormat(red);
  }
}

void CProgressDialog::SetBarError(bool error) {
  m_barError = error;
  // A style sheet, because not every widget style draws the palette's
  // colours on the bar.
  m_progressBar->setStyleSheet(error ? QStringLiteral("QProgressBar { border: 1px solid #8a8a8a; background: #f0f0f0; }"
                                                      "QProgressBar::chunk { background-color: #d03030; }")
                                     : QString());
}

void CProgressDialog::OnJobDone() {
  m_jobDone = true;
  m_timer.stop();
  const RunOutcome outcome = m_run.Outcome();
  if (outcome.stopped) {
    QDialog::done(QDialog::Rejected);
    return;
  }
  // The final report stands alone: the verify has the whole result.
  m_earlyWarningText.clear();
  // The figures from the last snapshot, then the final text as the command
  // line prints it.
  UpdateProgress(outcome.errorText);
  SetResultText(m_run.FinalText());
  m_cancelButton->setText(QStringLiteral("OK"));
  if (outcome.snapshot.m_errorFound || outcome.errorText) SetBarError(true);
}

void CProgressDialog::reject() { OnCancel(); }

void CProgressDialog::OnCancel() {
  if (m_jobDone) {
    QDialog::done(QDialog::Rejected);
    return;
  }
  m_run.RequestStop();
  // The worker ends the unit in hand first, which can take seconds.
  m_cancelButton->setText(FromUtf8(LangText("Wird abgebrochen …", "Прерывается …")));
  m_cancelButton->setEnabled(false);
}

void CProgressDialog::OnCopyToClipboard() {
  m_resultBox->selectAll();
  m_resultBox->ensureCursorVisible();
  m_resultBox->copy();
}

}  // namespace zandrel
