// The amount field and the two start buttons.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "engine/front/start_checks.h"
#include "engine/front/target_status.h"
#include "engine/global_job.h"
#include "engine/text_format.h"
#include "ui/message_box.h"
#include "ui/progress_dialog.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

namespace {

// The amount as "%llu" reads the first 19 characters: leading blanks, then
// decimal digits. A field without a number gives 0, which is refused.
uint64_t ParseAmount(const QString& field) {
  const QString text = field.left(19).trimmed();
  uint64_t amount = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    amount = amount * 10 + static_cast<uint64_t>(c.unicode() - '0');
  }
  return amount;
}

}  // namespace

void CZandrelDlg::OnAmountChanged() {
  m_allSpaceRadio->setChecked(false);
  m_onlyRadio->setChecked(true);
}

void CZandrelDlg::StartTest(bool write) {
  StartRequest request;
  request.write = write;
  request.allFreeSpace = m_allSpaceRadio->isChecked();
  if (write && !request.allFreeSpace) request.typedMB = ParseAmount(m_amountEdit->text());
  const StartDecision decision = CheckStart(g_testJob, request);
  if (decision.Refused()) {
    std::string refusal = *decision.refusal;
    // All free space with nothing free: the box says how little there is.
    if (decision.freeMB && request.allFreeSpace) refusal += "\n" + FreeSpaceCaption(*decision.freeMB);
    MessageBox::Show(this, MessageBox::Icon::kError, QString::fromStdString(refusal));
    // Offered in place of an amount above the free space; the field's change
    // handler keeps "only N MByte" selected.
    if (decision.freeMB && !request.allFreeSpace) {
      m_amountEdit->setText(QString::fromStdString(FormatText("%llu", *decision.freeMB)));
    }
    if (decision.refreshStatus) UpdateStatus();
    return;
  }
  // Only OK to press: the test starts however the box is closed.
  if (decision.capacityWarning) {
    MessageBox::Show(this, MessageBox::Icon::kWarning, QString::fromStdString(*decision.capacityWarning));
  }
  g_testJob.m_endless = m_endlessCheck->isChecked();
  g_testJob.m_write = write;
  g_testJob.m_verify = true;

  CProgressDialog progress(this, decision);
  progress.exec();
  UpdateStatus();
}

}  // namespace zandrel
