#include "ui/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace zandrel {

namespace {

bool g_answerAutomatically = false;
std::vector<MessageBox::Shown> g_shown;

}  // namespace

void MessageBox::Show(QWidget* parent, Icon icon, const QString& text) {
  // The product's name as the windows show it, not the executable's.
  const QString title = QStringLiteral("Zandrel");
  if (g_answerAutomatically) {
    g_shown.push_back({icon, title, text});
    return;
  }
  QMessageBox box(icon == Icon::kError ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void MessageBox::AnswerAutomatically(bool on) { g_answerAutomatically = on; }

std::vector<MessageBox::Shown> MessageBox::TakeShown() {
  std::vector<Shown> shown;
  shown.swap(g_shown);
  return shown;
}

}  // namespace zandrel
