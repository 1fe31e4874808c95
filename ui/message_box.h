// Every modal message box of the program goes through here. Tests and the
// screenshot tour switch on automatic answers: a box is then recorded and
// answered with OK at once instead of being shown, so they can drive the
// real dialogs.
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
  };

  // The modal box that the dialog logic asks for, over `parent`, with an OK
  // button. Returns when the box is closed.
  static void Show(QWidget* parent, const MessageBoxRequest& request);

  // A question (request.question): Yes and No, No when closed otherwise.
  // True for Yes.
  static bool Ask(QWidget* parent, const MessageBoxRequest& request);

  // While on, boxes are recorded and answered with OK without showing, and
  // questions with `questionAnswer` (Yes unless set otherwise).
  static void AnswerAutomatically(bool on);
  static void AnswerQuestionsWith(bool yes);
  // The boxes recorded since the last call, oldest first; clears the record.
  static std::vector<Shown> TakeShown();
};

}  // namespace zandrel
