/*
 * Shows a CTestJob's progress in a dialog laid out from fixed template rectangles, drawing every
 * state ProgressDialogModel returns. Each control carries its numeric control ID as its object
 * name, so Draw can find it again from the model's id-keyed control map. New states come from the
 * first show, a one-second timer, Cancel and the worker's end message, which arrives as a
 * JobDoneEvent through JobDoneRelay. Each state is also passed to the desktop progress indicator,
 * and the end may raise a notification when the dialog is in the background.
 */
#include "ui/progress_dialog.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QEvent>
#include <QMenu>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>

#include "dialog_logic/dialog_rects.h"
#include "dialog_logic/run_end_notice.h"
#include "ui/job_done_relay.h"
#include "ui/speed_chart_window.h"

namespace zandrel {

namespace {

// The size is passed explicitly so the whole std::string is converted, embedded null bytes
// included.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The Windows-style line breaks of the report texts become the box's own.
QString ForBox(const std::string& text) {
  QString shown = FromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// The figures are empty until the first tick.
QLabel* MakeFigure(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  // The numeric ID as object name is what lets Draw find the label with findChild.
  label->setObjectName(QString::number(id));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CProgressDialog::CProgressDialog(QWidget* parent, CTestJob& job, StartDecision decision)
    : QDialog(parent),
      m_layout(this, QSize(SIZE_IDD_PROGRESS)),
      m_job(job),
      m_model(job, JobDoneRelay::Instance(), std::move(decision)) {
  // Button and group captions come from the model's first state, before any Draw.
  const auto caption = [this](int id) { return FromUtf8(m_model.State().controls.at(id).text); };
  setWindowTitle(FromUtf8(m_model.State().caption));
  // CustomizeWindowHint drops the default decorations, leaving title, system menu, minimise and
  // close, with no maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);

  // Template order, which is also the tab order.
  m_cancelButton = m_layout.Add(new QPushButton(caption(IDCANCEL), this), {RECT_IDCANCEL});
  // These hard-coded names must match the ids in the model's control map, or Draw never updates
  // the control.
  m_cancelButton->setObjectName(QStringLiteral("2"));
  m_progressBar = m_layout.Add(new QProgressBar(this), {RECT_IDC_PROGRESS_BAR});
  m_progressBar->setObjectName(QStringLiteral("1010"));
  m_progressBar->setTextVisible(false);
  // The model's barPosition goes into setValue unchanged.
  m_progressBar->setRange(0, 100);
  m_progressBar->setFocusPolicy(Qt::NoFocus);
  m_resultBox = m_layout.Add(new QPlainTextEdit(this), {RECT_IDC_RESULT});
  m_resultBox->setObjectName(QStringLiteral("1011"));
  m_resultBox->setReadOnly(true);
  m_resultBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_resultBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_writeAmount = m_layout.Add(MakeFigure(this, IDC_WRITE_AMOUNT), {RECT_IDC_WRITE_AMOUNT});
  m_writeTime = m_layout.Add(MakeFigure(this, IDC_WRITE_TIME), {RECT_IDC_WRITE_TIME});
  m_writeRate = m_layout.Add(MakeFigure(this, IDC_WRITE_RATE), {RECT_IDC_WRITE_RATE});
  m_writeGroup = m_layout.Add(new QGroupBox(caption(IDC_WRITE_GROUP), this), {RECT_IDC_WRITE_GROUP});
  m_writeGroup->setObjectName(QStringLiteral("1026"));
  m_verifyGroup = m_layout.Add(new QGroupBox(caption(IDC_VERIFY_GROUP), this), {RECT_IDC_VERIFY_GROUP});
  m_verifyGroup->setObjectName(QStringLiteral("1027"));
  m_verifyAmount = m_layout.Add(MakeFigure(this, IDC_VERIFY_AMOUNT), {RECT_IDC_VERIFY_AMOUNT});
  m_verifyTime = m_layout.Add(MakeFigure(this, IDC_VERIFY_TIME), {RECT_IDC_VERIFY_TIME});
  m_verifyRate = m_layout.Add(MakeFigure(this, IDC_VERIFY_RATE), {RECT_IDC_VERIFY_RATE});
  m_copyButton = m_layout.Add(new QPushButton(caption(IDC_COPY), this), {RECT_IDC_COPY});
  m_copyButton->setObjectName(QStringLiteral("1028"));
  // Group boxes only frame the figures; they must not cover them.
  m_writeGroup->lower();
  m_verifyGroup->lower();

  // The timer runs only while the model's state says timerRunning; Draw starts and stops it.
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, [this] { Draw(m_model.OnTimer()); });
  connect(m_cancelButton, &QPushButton::clicked, this, &CProgressDialog::reject);
  connect(m_copyButton, &QPushButton::clicked, this, &CProgressDialog::OnCopyToClipboard);
}

CProgressDialog::~CProgressDialog() {
  // Detached first so the relay posts nothing to a dialog being destroyed.
  JobDoneRelay::Instance().Detach(this);
  // If the job never reached its end, the desktop progress shown by Draw is hidden here as not
  // urgent.
  if (!m_model.State().jobDone) m_desktop.HideProgress(false);
}

void CProgressDialog::showEvent(QShowEvent* event) {
  if (!m_initialised) {
    m_initialised = true;
    // The end message must find us before the worker can send it.
    JobDoneRelay::Instance().Attach(this);
    Draw(m_model.OnInitDialog());
    m_cancelButton->setFocus();
  }
  QDialog::showEvent(event);
}

void CProgressDialog::changeEvent(QEvent* event) {
  // The template rectangles are reapplied when the font changes.
  if (event->type() == QEvent::FontChange) m_layout.Apply();
  QDialog::changeEvent(event);
}

bool CProgressDialog::event(QEvent* event) {
  if (event->type() == JobDoneEvent::kType) {
    Draw(m_model.OnJobDone());
    if (m_model.State().close) {  // stopped by the user, who is looking
      m_desktop.HideProgress(false);
      return true;
    }
    // For an end the user did not ask for, the run's outcome decides the notice text and whether
    // the desktop indicator ends as urgent.
    const RunEndNotice notice = RunEndNoticeOf(m_model.Run().Outcome());
    m_desktop.HideProgress(notice.urgent);
    // In the background (another window active, or the dialog minimised)
    // the user would not see the end for hours.
    if (!isActiveWindow() || isMinimized()) m_desktop.Notify(FromUtf8(notice.text), notice.urgent);
    return true;
  }
  return QDialog::event(event);
}

QString CProgressDialog::SpeedChartMenuText() { return FromUtf8(ProgressDialogModel::SpeedChartMenuText()); }

void CProgressDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The menu is built anew on each right-click and offers only the speed chart.
  connect(menu.addAction(SpeedChartMenuText()), &QAction::triggered, this, &CProgressDialog::ShowSpeedChart);
  menu.exec(event->globalPos());
}

void CProgressDialog::ShowSpeedChart() {
  // The chart window is created once, as a child of the dialog, and reused. It is refreshed from
  // the job each time it is shown.
  if (!m_speedChart) m_speedChart = new CSpeedChartWindow(this, m_job);
  m_speedChart->Refresh();
  m_speedChart->show();
  m_speedChart->raise();
}

void CProgressDialog::Draw(const ProgressDialogState& state) {
  setWindowTitle(FromUtf8(state.caption));
  for (const auto& [id, control] : state.controls) {
    // Direct children only, looked up by numeric name; ids with no widget here are skipped.
    auto* widget = findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
    if (!widget) continue;
    const QString text = FromUtf8(control.text);
    widget->setEnabled(control.enabled);
    // Each widget takes the text in the way its type shows it: button text, group title or label
    // text.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(text);
    }
  }
  DrawResultBox(state.result);
  DrawBar(state.barPosition, state.barError);
  // After the job is done, the desktop indicator is left to the JobDoneEvent handler. A light-red
  // result box also marks the indicator as an error.
  if (!state.jobDone) m_desktop.ShowProgress(state.barPosition, state.barError || state.result.lightRed);
  // Started only when inactive, since start on a running QTimer restarts its interval.
  if (state.timerRunning && !m_timer.isActive()) m_timer.start();
  if (!state.timerRunning) m_timer.stop();
  // Closed through QDialog::done, not reject, which would go back to the model as another cancel.
  if (state.close) QDialog::done(QDialog::Rejected);
}

QString CProgressDialog::ResultText() const { return m_resultBox->toPlainText(); }

void CProgressDialog::DrawResultBox(const ResultBoxState& result) {
  const QString shown = ForBox(result.Text());
  // The text is replaced only on change, so selection and scroll position survive the timer's
  // redraws.
  if (shown != m_resultBox->toPlainText()) m_resultBox->setPlainText(shown);
  // The colour sits behind the characters, as the text background of the
  // box; the rest of the box keeps its normal base colour.
  QTextCursor all(m_resultBox->document());
  all.select(QTextCursor::Document);
  QTextCharFormat format;
  if (result.lightRed) {
    format.setBackground(QColor(kErrorTextBackground));
  } else {
    format.clearBackground();
  }
  // Merging over the whole document sets or clears only the background of every character.
  all.mergeCharFormat(format);
  // Skipped when the whole box is already light red. The span assumes the box text starts with
  // note followed by warning, both measured after line-break conversion. A note "Done\r\n" (5
  // characters in the box) and a warning "Slow" give positions 5 to 9.
  if (!result.warning.empty() && !result.lightRed) {
    QTextCursor warning(m_resultBox->document());
    warning.setPosition(static_cast<int>(ForBox(result.note).size()));
    warning.setPosition(static_cast<int>(ForBox(result.note + result.warning).size()), QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setBackground(QColor(kErrorTextBackground));
    warning.mergeCharFormat(red);
  }
}

void CProgressDialog::DrawBar(int position, bool error) {
  m_progressBar->setValue(position);
  // The style sheet is touched only when the error flag changes, not on every tick.
  if (error == m_barError) return;
  m_barError = error;
  // A style sheet, because not every widget style draws the palette's
  // colours on the bar.
  m_progressBar->setStyleSheet(error ? QStringLiteral("QProgressBar { border: 1px solid #8a8a8a; background: #f0f0f0; }"
                                                      "QProgressBar::chunk { background-color: #d03030; }")
                                     : QString());
}

// Esc, the close button and Cancel all go to the model; the dialog closes only if the returned
// state says close.
void CProgressDialog::reject() { Draw(m_model.OnCancel()); }

void CProgressDialog::OnCopyToClipboard() {
  // The selection stays visible, as the copy shows what it took.
  m_resultBox->selectAll();
  m_resultBox->ensureCursorVisible();
  // The clipboard gets the model's copy text, with line breaks converted, rather than the box
  // contents.
  QGuiApplication::clipboard()->setText(ForBox(m_model.CopyText()));
}

}  // namespace zandrel
