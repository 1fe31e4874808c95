// Every modal message box of the program goes through here. Tests and the
// screenshot tour switch on automatic answers: a box is then recorded and
// answered at once instead of being shown (OK, and a question with the
// answer set for it), so they can drive the real dialogs.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "dialog_logic/dialog_state.h"

namespace zandrel {

class MessageBox {
 public:
  enum class Icon { kError, kWarning };

  struct Shown {
    Icon icon;
    QString title;
    QString text;
    bool question = false;
  };

  // The modal box that the dialog logic asks for, over `parent`: OK only,
  // or Yes and No for a question (No the default). Returns when the box is
  // closed: true for OK or Yes.
  static bool Show(QWidget* parent, const MessageBoxRequest& request);

  // Show for a question, whatever request.question says. True for Yes.
  static bool Ask(QWidget* parent, const MessageBoxRequest& request);

  // While on, boxes are recorded and answered without showing: OK, and a
  // question with the answer of AnswerQuestionsWith (Yes until set).
  static void AnswerAutomatically(bool on);
  static void AnswerQuestionsWith(bool yes);
  // The boxes recorded since the last call, oldest first; clears the record.
  static std::vector<Shown> TakeShown();
};

}  // namespace zandrel
