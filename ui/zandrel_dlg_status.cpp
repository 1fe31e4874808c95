// The target button, the Refresh button and the status update.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/front/target_status.h"
#include "engine/global_job.h"
#include "engine/lang.h"
#include "ui/folder_browser.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

void CZandrelDlg::OnChooseTarget() {
  const std::optional<QString> folder = FolderBrowser::Choose(
      this, QString::fromUtf8(LangText("Bitte wählen Sie einen Ordner", "Пожалуйста, выберите папку")),
      QString::fromStdString(g_testJob.m_targetDir.value_or(std::string())));
  // A cancelled browser, or an item without a file-system path, keeps the
  // previous target and status.
  if (!folder || folder->isEmpty()) return;
  g_testJob.SetTargetDir(folder->toStdString().c_str());
  UpdateStatus();
}

void CZandrelDlg::SetStartControlsEnabled(bool write, bool verify) {
  m_writeButton->setEnabled(write);
  m_allSpaceRadio->setEnabled(write);
  m_onlyRadio->setEnabled(write);
  m_amountEdit->setEnabled(write);
  m_unitLabel->setEnabled(write);
  m_verifyButton->setEnabled(verify);
}

void CZandrelDlg::UpdateStatus() {
  const TargetStatus status = QueryTargetStatus(g_testJob);
  SetStartControlsEnabled(status.CanWrite(), status.CanVerify());
  if (status.outcome == TargetOutcome::kNoTarget) {
    // The all-free-space caption keeps whatever it shows.
    m_refreshButton->setEnabled(false);
    m_targetLabel->setText(QString::fromUtf8(NoneChosenText()));
    m_targetLabel->setToolTip(QString());
    m_statusLine->clear();
    return;
  }
  // A long path is shortened in the middle, where it differs least; the
  // whole path stays in the tooltip.
  const QString target = QString::fromStdString(*g_testJob.m_targetDir);
  m_targetLabel->setText(m_targetLabel->fontMetrics().elidedText(target, Qt::ElideMiddle, m_targetLabel->width()));
  m_targetLabel->setToolTip(target);
  m_refreshButton->setEnabled(true);
  m_allSpaceRadio->setText(QString::fromStdString(status.freeSpaceCaption));
  m_statusLine->setText(QString::fromStdString(status.statusLine));
}

}  // namespace zandrel
