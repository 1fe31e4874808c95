// Places a dialog's controls from its template: positions and sizes in
// dialog units, converted with the dialog font's metrics as the Windows
// dialog manager does. A horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its character height, so a
// dialog keeps its proportions at every font size. Check boxes and radio
// buttons whose caption does not fit widen to the right, within the dialog.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace zandrel {

// A rectangle in dialog units: left, top, width, height.
struct DluRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Pixels per 4 horizontal and per 8 vertical dialog units of `font`: the
// average width of the 52 Latin letters (rounded) and the line height.
QSize DialogBaseUnits(const QFont& font);

class DialogLayout {
 public:
  // `dialog` is sized to `sizeDlu` (client area) and made fixed in size.
  DialogLayout(QWidget* dialog, QSize sizeDlu);

  // Records `control` (a child of the dialog) at `rect` and places it.
  template <typename Control>
  Control* Add(Control* control, DluRect rect) {
    m_controls.push_back({control, rect});
    Place(control, rect);
    return control;
  }

  // Places every recorded control and the dialog again, from the dialog's
  // current font; called when the font or a caption changes.
  void Apply();

  QRect ToPixels(DluRect rect) const;

 private:
  struct Entry {
    QPointer<QWidget> control;
    DluRect rect;
  };

  void Place(QWidget* control, DluRect rect);
  void SizeDialog();

  QWidget* m_dialog;
  QSize m_sizeDlu;
  std::vector<Entry> m_controls;
};

}  // namespace zandrel
