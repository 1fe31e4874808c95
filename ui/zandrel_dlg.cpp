/*
 * Builds the main dialog's controls and turns their events into calls on MainDialogModel. Each
 * call returns a MainDialogState, which Draw applies to every control. Controls are found again by
 * object name, the template number, so Draw can walk the state's control map by id. m_drawing is
 * set while Draw runs, so the signals that setText and setChecked raise are not fed back into the
 * model. Starting a test runs the model's questions through message boxes, then a modal
 * CProgressDialog on the shared job, and redraws once it closes.
 */
#include "ui/zandrel_dlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "dialog_logic/dialog_rects.h"
#include "ui/about_dlg.h"
#include "ui/app_icon.h"
#include "ui/folder_browser.h"
#include "ui/message_box.h"
#include "ui/probe_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/qt_translations.h"

namespace zandrel {

namespace {

// Sets the object name by which ControlById and the screenshot tour find the control. It returns
// the control, so creation, naming and layout fit in one expression.
template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

// Plain text, so a path or name containing '<' is never read as rich text. Top alignment makes
// multi-line text start at the top of its rectangle.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment | Qt::AlignTop);
  return label;
}

}  // namespace

CZandrelDlg::CZandrelDlg(CTestJob& job, QWidget* parent)
    : QDialog(parent), m_icon(AppIcon()), m_job(job), m_model(job), m_layout(this, QSize(SIZE_IDD_ZANDREL_DIALOG)) {
  // at() throws if the model's state lacks the id, so every control created below needs an entry
  // there.
  const auto caption = [this](int id) { return QString::fromStdString(m_model.State().controls.at(id).text); };
  setWindowTitle(QString::fromStdString(m_model.State().caption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  // Template order, which is also the tab order.
  m_targetButton = m_layout.Add(Named(new QPushButton(caption(IDC_CHOOSE_TARGET), this), "1002"),
                                {RECT_IDC_CHOOSE_TARGET});
  m_allSpaceRadio = m_layout.Add(Named(new QRadioButton(caption(IDC_ALL_SPACE), this), "1000"),
                                 {RECT_IDC_ALL_SPACE});
  m_onlyRadio = m_layout.Add(Named(new QRadioButton(caption(IDC_ONLY_MB), this), "1001"), {RECT_IDC_ONLY_MB});
  m_amountEdit = m_layout.Add(Named(new QLineEdit(this), "1004"), {RECT_IDC_AMOUNT});
  m_amountEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Only digits can be typed. The pattern also accepts an empty field, so the model can receive
  // empty text.
  m_amountEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_amountEdit));
  m_endlessCheck = m_layout.Add(Named(new QCheckBox(caption(IDC_ENDLESS), this), "1008"),
                                {RECT_IDC_ENDLESS});
  m_writeButton = m_layout.Add(Named(new QPushButton(caption(IDC_WRITE_VERIFY), this), "1006"),
                               {RECT_IDC_WRITE_VERIFY});
  // As the default button, it is pressed by Enter in the dialog.
  m_writeButton->setDefault(true);
  m_verifyButton = m_layout.Add(Named(new QPushButton(caption(IDC_VERIFY), this), "1007"),
                                {RECT_IDC_VERIFY});
  m_amountGroup = m_layout.Add(Named(new QGroupBox(caption(IDC_AMOUNT_GROUP), this), "1025"), {RECT_IDC_AMOUNT_GROUP});
  m_targetGroup = m_layout.Add(Named(new QGroupBox(caption(IDC_TARGET_GROUP), this), "1024"), {RECT_IDC_TARGET_GROUP});
  m_targetLabel = m_layout.Add(MakeLabel(this, "1009", caption(IDC_TARGET), Qt::AlignLeft), {RECT_IDC_TARGET});
  m_unitLabel = m_layout.Add(MakeLabel(this, "1020", caption(IDC_UNIT), Qt::AlignLeft), {RECT_IDC_UNIT});
  m_statusLine = m_layout.Add(
      MakeLabel(this, "1018", caption(IDC_STATUS), Qt::AlignLeft), {RECT_IDC_STATUS});
  m_statusLine->setWordWrap(true);
  m_refreshButton = m_layout.Add(Named(new QPushButton(caption(IDC_REFRESH), this), "1019"),
                                 {RECT_IDC_REFRESH});
  m_germanRadio = m_layout.Add(Named(new QRadioButton(caption(IDC_GERMAN), this), "1022"), {RECT_IDC_GERMAN});
  m_secondRadio = m_layout.Add(Named(new QRadioButton(caption(IDC_SECOND_LANGUAGE), this), "1023"), {RECT_IDC_SECOND_LANGUAGE});
  m_englishRadio = m_layout.Add(Named(new QRadioButton(caption(IDC_ENGLISH), this), "1029"), {RECT_IDC_ENGLISH});
  m_layout.Add(MakeLabel(this, "webText", QString::fromStdString(m_model.State().webText), Qt::AlignRight),
               {RECT_MAIN_WEB});
  m_creditLabel =
      m_layout.Add(MakeLabel(this, "creditText", QString::fromStdString(m_model.State().creditText), Qt::AlignRight),
                   {RECT_MAIN_CREDIT});
  // Group boxes only frame their controls; they must not cover them.
  m_amountGroup->lower();
  m_targetGroup->lower();

  // The two automatic radio groups: 1000/1001 and 1022/1023/1029.
  auto* amountMode = new QButtonGroup(this);
  // The five radio buttons share one parent and would otherwise exclude each other. Each group
  // makes exclusivity hold only among its own members.
  amountMode->addButton(m_allSpaceRadio);
  amountMode->addButton(m_onlyRadio);
  auto* language = new QButtonGroup(this);
  language->addButton(m_germanRadio);
  language->addButton(m_secondRadio);
  language->addButton(m_englishRadio);

  connect(m_targetButton, &QPushButton::clicked, this, &CZandrelDlg::OnChooseTarget);
  // Toggles, not clicks: the keyboard and a program set them as well.
  connect(m_allSpaceRadio, &QRadioButton::toggled, this, [this](bool on) {
    // Only the button turning on acts, so one change makes one model call; the other radio's off
    // toggle is ignored.
    if (on && !m_drawing) Draw(m_model.OnAmountModeChosen(true));
  });
  connect(m_onlyRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !m_drawing) Draw(m_model.OnAmountModeChosen(false));
  });
  connect(m_amountEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    const MainDialogState& state = m_model.OnAmountChanged(text.toStdString());
    // Drawing the field's text brings us here again; the model has it already.
    if (!m_drawing) Draw(state);
  });
  connect(m_endlessCheck, &QCheckBox::toggled, this, [this](bool checked) {
    if (!m_drawing) Draw(m_model.OnEndlessToggled(checked));
  });
  connect(m_writeButton, &QPushButton::clicked, this, [this] { StartTest(true); });
  connect(m_verifyButton, &QPushButton::clicked, this, [this] { StartTest(false); });
  connect(m_refreshButton, &QPushButton::clicked, this, &CZandrelDlg::UpdateStatus);
  // Language follows clicks only, so setChecked in Draw never switches the language.
  connect(m_germanRadio, &QRadioButton::clicked, this, [this] { SetLanguage(0); });
  connect(m_secondRadio, &QRadioButton::clicked, this, [this] { SetLanguage(1); });
  connect(m_englishRadio, &QRadioButton::clicked, this, [this] { SetLanguage(2); });
}

CZandrelDlg::~CZandrelDlg() = default;

void CZandrelDlg::showEvent(QShowEvent* event) {
  // OnInitDialog runs on the first show only; later shows, such as after minimizing, keep the
  // drawn state.
  if (!m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CZandrelDlg::changeEvent(QEvent* event) {
  // A new font changes text widths, so the control rectangles are recomputed.
  if (event->type() == QEvent::FontChange) m_layout.Apply();
  QDialog::changeEvent(event);
}

void CZandrelDlg::OnInitDialog() {
  setWindowIcon(m_icon);
  Draw(m_model.OnInitDialog());
  m_targetButton->setFocus();
}

QWidget* CZandrelDlg::ControlById(int id) const {
  // Searches direct children only, matching the names set in the constructor. An id without a
  // control gives null, and Draw skips it.
  return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CZandrelDlg::Draw(const MainDialogState& state) {
  m_drawing = true;
  setWindowTitle(QString::fromStdString(state.caption));
  m_creditLabel->setText(QString::fromStdString(state.creditText));
  bool captionChanged = false;
  // Each control is set by its kind. Buttons come first, since QAbstractButton covers push, radio
  // and check buttons alike.
  for (const auto& [id, control] : state.controls) {
    QWidget* widget = ControlById(id);
    if (!widget) continue;
    const QString text = QString::fromStdString(control.text);
    widget->setEnabled(control.enabled);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      // Comparing first means only a real change of caption triggers a new layout pass.
      if (button->text() != text) {
        button->setText(text);
        captionChanged = true;
      }
      // In a radio group only checking the other button unchecks one.
      if (button->isCheckable()) button->setChecked(control.checked);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(text);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      // Only a different text is written, so redrawing what the field already holds does not
      // disturb typing in it.
      if (field->text() != text) field->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && id != IDC_TARGET) {
      label->setText(text);
    }
  }
  // Captions that do not fit widen their controls.
  if (captionChanged) m_layout.Apply();
  // A long path is shortened in the middle, where it differs least; the
  // whole path stays in the tooltip.
  const QString target = QString::fromStdString(state.controls.at(IDC_TARGET).text);
  // Elided to the label's current width: a long path keeps both ends and loses characters in the
  // middle. With no target chosen, the text is shown whole.
  m_targetLabel->setText(state.targetChosen
                             ? m_targetLabel->fontMetrics().elidedText(target, Qt::ElideMiddle, m_targetLabel->width())
                             : target);
  m_targetLabel->setToolTip(state.targetChosen ? target : QString());
  // Cleared only at the end, so every signal raised above saw it set.
  m_drawing = false;
}

void CZandrelDlg::SetLanguage(int32_t language) {
  // Qt's own texts switch first, so the folder chooser and message boxes opened afterwards use the
  // new language.
  FollowLanguageInQtTexts(language);
  Draw(m_model.OnLanguage(language));
}

void CZandrelDlg::UpdateStatus() { Draw(m_model.OnRefresh()); }

void CZandrelDlg::OnChooseTarget() {
  const std::optional<QString> folder =
      FolderBrowser::Choose(this, QString::fromStdString(m_model.FolderBrowserTitle()),
                            QString::fromStdString(m_model.CurrentTarget().value_or(std::string())));
  // Cancelling the chooser leaves the target and the state unchanged.
  if (!folder) return;
  Draw(m_model.OnTargetChosen(folder->toStdString()));
}

void CZandrelDlg::StartTest(bool write) {
  StartStep step = m_model.OnStartClicked(write);
  // The model may ask several questions in turn. Each answer goes back to it until it returns a
  // step without a message.
  while (step.message) {
    const bool yes = MessageBox::Show(this, *step.message);
    step = m_model.OnStartMessageClosed(yes);
  }
  // Redrawn before any test, so the dialog shows the state left by the answers even when no run
  // follows.
  Draw(m_model.State());
  if (!step.runTest) return;
  // exec blocks until the progress dialog closes. Only then does the model get OnRunClosed and the
  // dialog redraw.
  CProgressDialog progress(this, m_job, std::move(step.decision));
  progress.exec();
  Draw(m_model.OnRunClosed());
}

void CZandrelDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
#ifdef Q_OS_LINUX
  // The probe writes to a whole device through the command line; Linux only.
  QAction* probe = menu.addAction(QString::fromStdString(ProbeDialogModel::EntryText()));
  connect(probe, &QAction::triggered, this, &CZandrelDlg::OnProbeDevice);
#endif
  QAction* about = menu.addAction(QString::fromStdString(MainDialogModel::AboutEntryText()));
  // Goes through OnSysCommand with the About command, the same path a system-menu command takes.
  connect(about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
  menu.exec(event->globalPos());
}

void CZandrelDlg::OnProbeDevice() {
  CProbeDialog probe(this, CProbeDialog::InstalledCommands());
  probe.exec();
}

void CZandrelDlg::OnSysCommand(int command) {
  // Any other command is ignored.
  if (!MainDialogModel::IsAboutCommand(command)) return;
  CAboutDlg about(this);
  about.exec();
}

}  // namespace zandrel
