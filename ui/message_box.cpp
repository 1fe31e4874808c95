#include "ui/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace zandrel {

namespace {

bool g_answerAutomatically = false;
bool g_questionAnswer = true;
std::vector<MessageBox::Shown> g_shown;

}  // namespace

void MessageBox::Show(QWidget* parent, const MessageBoxRequest& request) {
  const Icon icon = request.icon == MessageIcon::kError ? Icon::kError : Icon::kWarning;
  const QString title = QString::fromStdString(request.title);
  const QString text = QString::fromStdString(request.text);
  if (g_answerAutomatically) {
    g_shown.push_back({icon, title, text});
    return;
  }
  QMessageBox box(icon == Icon::kError ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool MessageBox::Ask(QWidget* parent, const MessageBoxRequest& request) {
  const Icon icon = request.icon == MessageIcon::kError ? Icon::kError : Icon::kWarning;
  const QString title = QString::fromStdString(request.title);
  const QString text = QString::fromStdString(request.text);
  if (g_answerAutomatically) {
    g_shown.push_back({icon, title, text});
    return g_questionAnswer;
  }
  QMessageBox box(icon == Icon::kError ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

void MessageBox::AnswerAutomatically(bool on) {
  g_answerAutomatically = on;
  g_questionAnswer = true;
}

void MessageBox::AnswerQuestionsWith(bool yes) { g_questionAnswer = yes; }

std::vector<MessageBox::Shown> MessageBox::TakeShown() {
  std::vector<Shown> shown;
  shown.swap(g_shown);
  return shown;
}

}  // namespace zandrel
