/*
 * Builds the About dialog from the texts AboutBox returns. The dialog has a fixed size in dialog
 * units and holds an icon, three plain-text lines and a default OK button that accepts. Every
 * control is recorded in m_layout, so a font change can place them all again at the new scale.
 */
#include "ui/about_dlg.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "dialog_logic/about_box.h"
#include "dialog_logic/control_ids.h"
#include "dialog_logic/dialog_rects.h"
#include "ui/app_icon.h"

namespace zandrel {

namespace {

QLabel* MakeText(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  // Plain text keeps the lines from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_layout(this, QSize(SIZE_IDD_ABOUTBOX)) {
  const AboutBoxState about = AboutBox("Qt");
  const auto text = [](const std::string& utf8) { return QString::fromStdString(utf8); };
  setWindowTitle(text(about.caption));
  // CustomizeWindowHint with only these hints gives a title bar, a system menu and a close button,
  // with no minimize or maximize.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  auto* icon = m_layout.Add(new QLabel(this), {RECT_ABOUT_ICON});
  icon->setObjectName(QStringLiteral("aboutIcon"));
  icon->setPixmap(AppIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_layout.Add(MakeText(this, "aboutName", text(about.nameLine)), {RECT_ABOUT_NAME});
  m_layout.Add(MakeText(this, "aboutCopyright", text(about.copyrightLine)), {RECT_ABOUT_COPYRIGHT});
  m_layout.Add(MakeText(this, "aboutCredit", text(about.creditLine)), {RECT_ABOUT_CREDIT});
  auto* ok = m_layout.Add(new QPushButton(text(about.okText), this), {RECT_ABOUT_OK});
  // The OK button is named by the IDOK number, so it can be found by that control id.
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::changeEvent(QEvent* event) {
  // A font change alters the dialog units, so the layout is applied again before the base class
  // sees the event.
  if (event->type() == QEvent::FontChange) m_layout.Apply();
  QDialog::changeEvent(event);
}

}  // namespace zandrel
