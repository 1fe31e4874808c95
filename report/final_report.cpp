#include "engine/lang.h"
#include "engine/text_format.h"
#include "report/report.h"
#include "report/result_text.h"

namespace zandrel {

std::string BuildSuccessText(const TestProgress& snapshot, const std::optional<std::string>& notice) {
  const char* format =
      snapshot.m_writeStarted
          ? LangText("%sFertig, kein Fehler aufgetreten.\r\n"
                     "Sie können die Testdateien *.zdl jetzt löschen oder nach Belieben\r\n"
                     "nochmals überprüfen.\r\n",
                     "%sТест завершён без ошибок.\r\n"
                     "Теперь вы можете удалить тестовые файлы *.zdl или проверить их снова.\r\n")
          : LangText("%sFertig, kein Fehler aufgetreten.\r\n", "%sТест завершён без ошибок.\r\n");
  return FormatText(format, notice.value_or(std::string()));
}

std::string BuildFinalRates(const TestProgress& snapshot) {
  const TestProgress& s = snapshot;
  std::string lines;
  if (s.m_writeStarted) {
    lines += FormatText(LangText("Schreibrate: %s\r\n", "Скорость записи: %s\r\n"),
                        FormatRate(s.m_writtenMB, s.m_writeStartTicks, s.m_writeEndTicks, s.m_perfFrequency));
  }
  if (s.m_verifyStarted) {
    lines += FormatText(LangText("Leserate: %s\r\n", "Скорость чтения: %s\r\n"),
                        FormatRate(s.m_verifiedMB, s.m_verifyStartTicks, s.m_verifyEndTicks, s.m_perfFrequency));
  }
  lines += "Zandrel v1.4\r\n";
  return lines;
}

std::string BuildFinalText(const TestProgress& snapshot, const std::optional<std::string>& errorText,
                           const std::optional<std::string>& notice) {
  // The success text stands unless the last update replaces it with the
  // defect report or the failure text; the closing lines follow either way.
  std::string text = detail::BuildResultText(snapshot, errorText, notice)
                         .value_or(BuildSuccessText(snapshot, notice));
  text += BuildFinalRates(snapshot);
  return text;
}

}  // namespace zandrel
