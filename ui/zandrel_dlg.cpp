#include "ui/zandrel_dlg.h"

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

#include "engine/global_job.h"
#include "ui/about_dlg.h"
#include "ui/app_icon.h"

namespace zandrel {

namespace {

// The About entry; the same in both languages.
const char* const kAboutEntry = "&About Zandrel...";

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment | Qt::AlignTop);
  return label;
}

}  // namespace

CZandrelDlg::CZandrelDlg(QWidget* parent)
    : QDialog(parent), m_icon(AppIcon()), m_layout(this, QSize(278, 143)) {
  setWindowTitle(QStringLiteral("Zandrel"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  // Template order, which is also the tab order.
  m_targetButton = m_layout.Add(Named(new QPushButton(QString::fromUtf8("Ziel wählen"), this), "1002"),
                                {195, 30, 67, 14});
  m_allSpaceRadio = m_layout.Add(Named(new QRadioButton(QStringLiteral("gesamter freier Platz"), this), "1000"),
                                 {16, 80, 245, 10});
  m_onlyRadio = m_layout.Add(Named(new QRadioButton(QStringLiteral("nur"), this), "1001"), {16, 93, 43, 10});
  m_amountEdit = m_layout.Add(Named(new QLineEdit(this), "1004"), {61, 91, 40, 14});
  m_amountEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_amountEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_amountEdit));
  m_endlessCheck = m_layout.Add(Named(new QCheckBox(QString::fromUtf8("Prüfen als Dauertest"), this), "1008"),
                                {178, 124, 93, 9});
  m_writeButton = m_layout.Add(Named(new QPushButton(QString::fromUtf8("Schreiben + Prüfen"), this), "1006"),
                               {6, 121, 81, 14});
  m_writeButton->setDefault(true);
  m_verifyButton = m_layout.Add(Named(new QPushButton(QString::fromUtf8("Prüfen"), this), "1007"),
                                {93, 121, 81, 14});
  m_amountGroup = m_layout.Add(Named(new QGroupBox(QStringLiteral("Datenmenge"), this), "1025"), {7, 69, 264, 41});
  m_targetGroup = m_layout.Add(Named(new QGroupBox(QStringLiteral("Ziel"), this), "1024"), {7, 23, 264, 43});
  m_targetLabel = m_layout.Add(MakeLabel(this, "1009", QStringLiteral("F:\\"), Qt::AlignLeft), {16, 33, 170, 8});
  m_unitLabel = m_layout.Add(MakeLabel(this, "1020", QStringLiteral("MByte"), Qt::AlignLeft), {104, 93, 21, 8});
  m_statusLine = m_layout.Add(
      MakeLabel(this, "1018", QStringLiteral("Keine Zandrel-Dateien vorhanden."), Qt::AlignLeft), {16, 51, 177, 8});
  m_refreshButton = m_layout.Add(Named(new QPushButton(QStringLiteral("Aktualisieren"), this), "1019"),
                                 {195, 48, 67, 14});
  m_germanRadio = m_layout.Add(Named(new QRadioButton(QStringLiteral("Deutsch"), this), "1022"), {7, 7, 42, 10});
  m_secondRadio = m_layout.Add(Named(new QRadioButton(QString::fromUtf8("Русский"), this), "1023"), {56, 7, 38, 10});
  m_layout.Add(MakeLabel(this, "webText", QStringLiteral("zandrel.example.org"), Qt::AlignRight), {168, 5, 103, 8});
  m_layout.Add(MakeLabel(this, "creditText", QString::fromUtf8("© 2026 Zandrel-Projekt"), Qt::AlignRight),
               {168, 14, 103, 8});
  // Group boxes only frame their controls; they must not cover them.
  m_amountGroup->lower();
  m_targetGroup->lower();

  // The two automatic radio groups: 1000/1001 and 1022/1023.
  auto* amountMode = new QButtonGroup(this);
  amountMode->addButton(m_allSpaceRadio);
  amountMode->addButton(m_onlyRadio);
  auto* language = new QButtonGroup(this);
  language->addButton(m_germanRadio);
  language->addButton(m_secondRadio);

  connect(m_targetButton, &QPushButton::clicked, this, &CZandrelDlg::OnChooseTarget);
  connect(m_amountEdit, &QLineEdit::textChanged, this, &CZandrelDlg::OnAmountChanged);
  connect(m_writeButton, &QPushButton::clicked, this, [this] { StartTest(true); });
  connect(m_verifyButton, &QPushButton::clicked, this, [this] { StartTest(false); });
  connect(m_refreshButton, &QPushButton::clicked, this, &CZandrelDlg::UpdateStatus);
  connect(m_germanRadio, &QRadioButton::clicked, this, [this] { SetLanguage(0); });
  connect(m_secondRadio, &QRadioButton::clicked, this, [this] { SetLanguage(1); });
}

CZandrelDlg::~CZandrelDlg() = default;

void CZandrelDlg::showEvent(QShowEvent* event) {
  if (!m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CZandrelDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) m_layout.Apply();
  QDialog::changeEvent(event);
}

void CZandrelDlg::OnInitDialog() {
  setWindowIcon(m_icon);
  m_germanRadio->setChecked(true);
  m_allSpaceRadio->setChecked(true);
  g_testJob.SetTargetDir(nullptr);
  UpdateStatus();
  m_targetButton->setFocus();
}

void CZandrelDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf8(kAboutEntry));
  connect(about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
  menu.exec(event->globalPos());
}

void CZandrelDlg::OnSysCommand(int command) {
  if ((command & 0xFFF0) != kAboutCommand) return;
  CAboutDlg about(this);
  about.exec();
}

}  // namespace zandrel
