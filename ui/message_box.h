// Every modal message box of the program goes through here. Tests and the
// screenshot tour switch on automatic answers: a box is then recorded and
// answered with OK at once instead of being shown, so they can drive the
// real dialogs.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace zandrel {

class MessageBox {
 public:
  enum class Icon { kError, kWarning };

  struct Shown {
    Icon icon;
    QString title;
    QString text;
  };

  // A modal box over `parent` with `icon`, `text` and an OK button; its
  // title is the application's name. Returns when the box is closed.
  static void Show(QWidget* parent, Icon icon, const QString& text);

  // While on, boxes are recorded and answered with OK without showing.
  static void AnswerAutomatically(bool on);
  // The boxes recorded since the last call, oldest first; clears the record.
  static std::vector<Shown> TakeShown();
};

}  // namespace zandrel
