#include "ui/about_dlg.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "dialog_logic/about_box.h"
#include "dialog_logic/control_ids.h"
#include "ui/app_icon.h"

namespace zandrel {

namespace {

QLabel* MakeText(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_layout(this, QSize(260, 95)) {
  const AboutBoxState about = AboutBox("Qt");
  const auto text = [](const std::string& utf8) { return QString::fromStdString(utf8); };
  setWindowTitle(text(about.caption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  auto* icon = m_layout.Add(new QLabel(this), {14, 14, 20, 20});
  icon->setObjectName(QStringLiteral("aboutIcon"));
  icon->setPixmap(AppIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_layout.Add(MakeText(this, "aboutName", text(about.nameLine)), {44, 14, 209, 8});
  m_layout.Add(MakeText(this, "aboutCopyright", text(about.copyrightLine)), {44, 27, 178, 8});
  m_layout.Add(MakeText(this, "aboutCredit", text(about.creditLine)), {44, 40, 135, 8});
  auto* ok = m_layout.Add(new QPushButton(text(about.okText), this), {203, 74, 50, 14});
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) m_layout.Apply();
  QDialog::changeEvent(event);
}

}  // namespace zandrel
