// Every text a control of the main and the progress dialog can show fits
// that control in every language: measured with the control's own font
// against the room its rectangle leaves, as the user sees it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>
#include <utility>
#include <vector>

#include "dialog_logic/control_ids.h"
#include "engine/text_format.h"
#include "report/report.h"
#include "run/target_status.h"
#include "texts/texts.h"
#include "ui_test_support.h"

namespace zandrel::test {
namespace {

using CaptionsFit = MainDialogFixture;

constexpr int kLanguageButtons[] = {IDC_GERMAN, IDC_SECOND_LANGUAGE, IDC_ENGLISH};

// What a text needs of `control` and what the control has, in pixels
// (height for a label that wraps, width otherwise).
std::pair<int, int> NeedAndRoom(QWidget* control, const QString& shown) {
  QString text = shown;
  text.remove(QLatin1Char('&'));  // a mnemonic's marker is not drawn
  const QFontMetrics metrics(control->font());
  QStyle* style = control->style();
  const bool radio = qobject_cast<QRadioButton*>(control) != nullptr;
  if (radio || qobject_cast<QCheckBox*>(control)) {
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = text;
    const QStyle::SubElement contents = radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    return {metrics.horizontalAdvance(text), style->subElementRect(contents, &option, control).width()};
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return {metrics.horizontalAdvance(text) + 2 * margin, button->contentsRect().width()};
  }
  if (auto* group = qobject_cast<QGroupBox*>(control)) {
    // The title sits inside the frame, indented from both corners.
    return {metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth(), group->width()};
  }
  if (auto* label = qobject_cast<QLabel*>(control)) {
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
      const QRect needed =
          metrics.boundingRect(QRect(room.x(), room.y(), room.width(), 100000), Qt::TextWordWrap, text);
      return {needed.height(), room.height()};
    }
    return {metrics.horizontalAdvance(text), room.width()};
  }
  ADD_FAILURE() << "no measure for " << control->metaObject()->className();
  return {0, 0};
}

void ExpectFits(QWidget* dialog, int id, const QString& text) {
  QWidget* control = Find<QWidget>(dialog, id);
  if (!control) return;
  const auto [need, room] = NeedAndRoom(control, text);
  EXPECT_LE(need, room) << "control " << id << ": \"" << text.toStdString() << "\"";
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Q(const char* text) { return QString::fromUtf8(text); }

TEST_F(CaptionsFit, MainDialogInEveryLanguage) {
  SimFolder folder(m_medium);
  ChooseTarget(folder.Path());
  for (const int language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    Find<QAbstractButton>(m_dialog.get(), kLanguageButtons[language])->click();
    // The captions as drawn, which may widen their controls.
    for (const int id : {IDC_CHOOSE_TARGET, IDC_REFRESH, IDC_WRITE_VERIFY, IDC_VERIFY, IDC_ALL_SPACE, IDC_ONLY_MB,
                         IDC_ENDLESS, IDC_UNIT, IDC_GERMAN, IDC_SECOND_LANGUAGE, IDC_ENGLISH, IDC_TARGET_GROUP,
                         IDC_AMOUNT_GROUP}) {
      ExpectFits(m_dialog.get(), id, Text(id));
    }
    // The all-free-space caption with a free space of 16 TByte.
    ExpectFits(m_dialog.get(), IDC_ALL_SPACE, Q(FreeSpaceCaption(uint64_t{16} << 20)));
    // Every line the status can show.
    for (const std::string& line :
         {std::string(NoTestDataText()), std::string(NotWritableText()), TestDataPresentText(uint64_t{16} << 20),
          std::string(DeleteFilesText()), std::string(HeldByAnotherRunText()), std::string(AccessErrorText())}) {
      ExpectFits(m_dialog.get(), IDC_STATUS, Q(line));
    }
  }
}

TEST_F(CaptionsFit, ProgressDialogInEveryLanguage) {
  SimFolder folder(m_medium);
  StartDecision decision;
  decision.run.amountMB = 1;
  CProgressDialog progress(m_dialog.get(), m_job, decision);
  for (const int language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    SetLanguage(language);
    const Language column = LanguageOf(language);
    for (const MessageId cancel : {MessageId::kCancel, MessageId::kStopping}) {
      ExpectFits(&progress, IDCANCEL, Q(TextIn(cancel, column)));
    }
    ExpectFits(&progress, IDCANCEL, Q("OK"));
    ExpectFits(&progress, IDC_COPY, Q(TextIn(MessageId::kCopyToClipboard, column)));
    ExpectFits(&progress, IDC_WRITE_GROUP, Q(TextIn(MessageId::kWrite, column)));
    ExpectFits(&progress, IDC_VERIFY_GROUP, Q(FormatText(TextIn(MessageId::kVerifyPass, column), 9999ull)));
    // The longest figures of a long run on a large medium.
    const std::string amount = FormatSize((uint64_t{1} << 40) * 1023 + (uint64_t{9} << 40) / 10);
    const std::string time =
        FormatText(TextIn(MessageId::kTimeLeft, column), FormatDuration(99 * 3600 + 59 * 60 + 59).c_str(),
                   FormatDuration(999 * 3600 + 59 * 60 + 59).c_str());
    const std::string rate = FormatRate(99999, 0, 10, 10);
    for (const int id : {IDC_WRITE_AMOUNT, IDC_VERIFY_AMOUNT}) ExpectFits(&progress, id, Q(amount));
    for (const int id : {IDC_WRITE_TIME, IDC_VERIFY_TIME}) ExpectFits(&progress, id, Q(time));
    for (const int id : {IDC_WRITE_RATE, IDC_VERIFY_RATE}) ExpectFits(&progress, id, Q(rate));
  }
  SetLanguage(0);
}

}  // namespace
}  // namespace zandrel::test
