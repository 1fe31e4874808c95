// The target button, the Refresh button and the status update.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/global_job.h"
#include "engine/lang.h"
#include "ui/folder_browser.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

namespace {

QString Text(const char* german, const char* second) { return QString::fromUtf8(LangText(german, second)); }

QString Format(const char* german, const char* second, uint64_t value) {
  return QString::fromStdString(FormatText(LangText(german, second), value));
}

}  // namespace

void CZandrelDlg::OnChooseTarget() {
  const std::optional<QString> folder =
      FolderBrowser::Choose(this, Text("Bitte wählen Sie einen Ordner", "Пожалуйста, выберите папку"));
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
  if (!g_testJob.m_targetDir) {
    m_refreshButton->setEnabled(false);
    SetStartControlsEnabled(false, false);
    m_targetLabel->setText(Text("(keines gewählt)", "(ничего не выбрано)"));
    m_statusLine->clear();
    return;
  }
  m_targetLabel->setText(QString::fromStdString(*g_testJob.m_targetDir));
  m_refreshButton->setEnabled(true);

  const uint64_t freeMB = g_testJob.GetFreeMB();
  if (freeMB == MBYTES_UNKNOWN) {
    m_allSpaceRadio->setText(Text("gesamter freier Platz", "Весь доступный объём"));
    SetStartControlsEnabled(false, false);
    m_statusLine->setText(Text("Fehler beim Zugriff auf das Ziel.", "Ошибка доступа"));
    return;
  }
  m_allSpaceRadio->setText(
      Format("gesamter freier Platz (%llu MByte)", "Весь доступный объём (%llu MByte)", freeMB));

  const uint64_t testDataMB = g_testJob.GetTestDataMB();
  if (testDataMB == 0 && !g_testJob.TestFilesExist()) {
    m_statusLine->setText(Text("Keine Testdaten vorhanden.", "Нет записанных данных для тестирования."));
    SetStartControlsEnabled(true, false);
    return;
  }
  if (testDataMB == 0 || testDataMB == MBYTES_BADFILES) {
    SetStartControlsEnabled(false, false);
    m_statusLine->setText(Text("Dateien *.zdl bitte löschen.", "Пожалуйста, удалите файлы *.zdl."));
    return;
  }
  m_statusLine->setText(
      Format("%llu MByte Testdaten vorhanden.", "Записанные тестовые данные: %llu МБайт.", testDataMB));
  SetStartControlsEnabled(false, true);
}

}  // namespace zandrel
