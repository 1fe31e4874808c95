// The amount field and the two start buttons.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "engine/global_job.h"
#include "engine/lang.h"
#include "ui/message_box.h"
#include "ui/progress_dialog.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

namespace {

void ShowError(QWidget* parent, const char* german, const char* second) {
  MessageBox::Show(parent, MessageBox::Icon::kError, QString::fromUtf8(LangText(german, second)));
}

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
  const uint64_t testDataMB = g_testJob.GetTestDataMB();
  if (write && testDataMB != 0) {
    ShowError(this, "Schreiben nicht möglich, weil Dateien existieren.",
              "Невозможно записать из-за существующих файлов.");
    UpdateStatus();
    return;
  }
  if (testDataMB == MBYTES_BADFILES) {
    ShowError(this, "Prüfen nicht möglich, weil Testdatei(en) falsche Länge(n) hat/haben.",
              "Проверка невозможна, так как один или несколько тестовых файлов имеют некорректный размер");
    UpdateStatus();
    return;
  }
  if (!write) {
    g_testJob.SetTestAmount(testDataMB);
  } else {
    // A target that went away since the last status update cannot be
    // measured; refuse instead of comparing against an unknown amount.
    const uint64_t freeMB = g_testJob.GetFreeMB();
    if (freeMB == MBYTES_UNKNOWN) {
      ShowError(this, "Fehler beim Zugriff auf das Ziel.", "Ошибка доступа");
      UpdateStatus();
      return;
    }
    uint64_t amountMB = freeMB;
    if (m_allSpaceRadio->isChecked()) {
      g_testJob.SetTestAmount(0);
    } else {
      amountMB = ParseAmount(m_amountEdit->text());
      if (amountMB == 0) {
        ShowError(this, "Datenmenge darf nicht 0 sein!", "Объём данных не должен равняться нулю! Алло, гений!");
        return;
      }
      if (amountMB > freeMB) {
        ShowError(this, "Nicht genügend Speicherplatz für die angeforderte Datenmenge!",
                  "Недостаточно свободного пространства!");
        m_amountEdit->setText(QString::fromStdString(FormatText("%llu", g_testJob.GetFreeMB())));
        return;
      }
      g_testJob.SetTestAmount(amountMB);
    }
    const uint64_t capacityMB = g_testJob.GetCapacityMB();
    if (capacityMB != MBYTES_UNKNOWN && capacityMB != amountMB) {
      const std::string warning = FormatText(
          LangText("Achtung: Es werden nur %llu MByte getestet, der Datenträger hat aber eine Gesamtkapazität "
                   "von %llu MByte. Dadurch werden unter Umständen nicht alle Fehler gefunden. Für "
                   "zuverlässige Ergebnisse testen Sie bitte nur frisch formatierte Datenträger. (Auf "
                   "NTFS-Laufwerken ist ein kleiner Teil der Kapazität reserviert und diese Meldung daher "
                   "normal.)",
                   "Внимание: тестируется только %llu МБайт, когда полный объём %llu МБайт. Следовательно, тест "
                   "может не найти всех ошибок. Для более точных результатов, пожалуйста, отформатируйте диск. "
                   "(На NTFS-томах небольшой объём пространства зерезервирован, поэтому это сообщение - "
                   "нормально.)"),
          amountMB, capacityMB);
      MessageBox::Show(this, MessageBox::Icon::kWarning, QString::fromStdString(warning));
    }
  }
  g_testJob.m_endless = m_endlessCheck->isChecked();
  g_testJob.m_write = write;
  g_testJob.m_verify = true;

  CProgressDialog progress(this);
  progress.exec();
  UpdateStatus();
}

}  // namespace zandrel
