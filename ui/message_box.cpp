/*
 * Turns a MessageBoxRequest from the dialog logic into a modal Qt message box. While automatic
 * answering is on, the request becomes a recorded Shown entry with an immediate answer instead.
 * Ask is Show with the question flag forced on. The three globals below are the whole state shared
 * between Show, the switches and TakeShown.
 */
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace zandrel {

namespace {

bool g_answerAutomatically = false;
bool g_questionAnswer = true;
std::vector<MessageBox::Shown> g_shown;

}  // namespace

bool MessageBox::Show(QWidget* parent, const MessageBoxRequest& request) {
  // Every request icon other than kError is drawn as a warning.
  const Icon icon = request.icon == MessageIcon::kError ? Icon::kError : Icon::kWarning;
  const QString title = QString::fromStdString(request.title);
  const QString text = QString::fromStdString(request.text);
  if (g_answerAutomatically) {
    g_shown.push_back({icon, title, text, request.question});
    // An OK-only box always counts as accepted. A question gets the preset answer, which is Yes
    // until AnswerQuestionsWith changes it.
    return !request.question || g_questionAnswer;
  }
  const QMessageBox::StandardButtons buttons =
      request.question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
  QMessageBox box(icon == Icon::kError ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                  buttons, parent);
  // Plain text, so request text is never read as rich-text markup.
  box.setTextFormat(Qt::PlainText);
  if (request.question) {
    // A question asked before a risk: Enter must not take it.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  }
  const int answer = box.exec();
  return !request.question || answer == QMessageBox::Yes;
}

bool MessageBox::Ask(QWidget* parent, const MessageBoxRequest& request) {
  MessageBoxRequest question = request;
  question.question = true;
  return Show(parent, question);
}

void MessageBox::AnswerAutomatically(bool on) {
  g_answerAutomatically = on;
  // Each switch resets the answer to Yes, so a No set for earlier boxes does not carry over.
  g_questionAnswer = true;
}

void MessageBox::AnswerQuestionsWith(bool yes) { g_questionAnswer = yes; }

std::vector<MessageBox::Shown> MessageBox::TakeShown() {
  std::vector<Shown> shown;
  shown.swap(g_shown);
  return shown;
}

}  // namespace zandrel
