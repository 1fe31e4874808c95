#include "ui/dialog_layout.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace zandrel {

namespace {

// a * b / c, rounded to nearest, as the dialog manager scales its units.
int ScaleRounded(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  return static_cast<int>((product + c / 2) / c);
}

}  // namespace

QSize DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabet =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int averageWidth = (alphabet / 26 + 1) / 2;
  return {averageWidth > 0 ? averageWidth : 1, metrics.height() > 0 ? metrics.height() : 1};
}

DialogLayout::DialogLayout(QWidget* dialog, QSize sizeDlu) : m_dialog(dialog), m_sizeDlu(sizeDlu) {
  SizeDialog();
}

QRect DialogLayout::ToPixels(DluRect rect) const {
  const QSize base = DialogBaseUnits(m_dialog->font());
  return {ScaleRounded(rect.x, base.width(), 4), ScaleRounded(rect.y, base.height(), 8),
          ScaleRounded(rect.w, base.width(), 4), ScaleRounded(rect.h, base.height(), 8)};
}

void DialogLayout::Place(QWidget* control, DluRect rect) {
  QRect pixels = ToPixels(rect);
  // Check boxes and radio buttons draw a wider mark and gap than the
  // template was made for; rather than cut their captions, they widen to
  // the right as far as the dialog allows.
  if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
    const int room = m_dialog->width() - pixels.x();
    pixels.setWidth(std::max(pixels.width(), std::min(control->sizeHint().width(), room)));
  }
  control->setGeometry(pixels);
}

void DialogLayout::SizeDialog() {
  m_dialog->setFixedSize(ToPixels({0, 0, m_sizeDlu.width(), m_sizeDlu.height()}).size());
}

void DialogLayout::Apply() {
  SizeDialog();
  for (const Entry& entry : m_controls) {
    if (entry.control) Place(entry.control, entry.rect);
  }
}

}  // namespace zandrel
