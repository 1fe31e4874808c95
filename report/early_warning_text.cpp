#include "report/early_warning_text.h"

#include "engine/lang.h"
#include "engine/text_format.h"

namespace zandrel {

namespace {

constexpr const char* kFoundGerman =
    "Frühwarnung: Eine beim Schreiben zurückgelesene Stichprobe ist %s, Offset 0x%llx, "
    "nach %llu MByte geschriebenen Testdaten.\r\n";
constexpr const char* kFoundSecond =
    "Раннее предупреждение: прочитанная при записи выборка %s, смещение 0x%llx, "
    "после записи %llu МБайт тестовых данных.\r\n";
constexpr const char* kMeaningGerman =
    "Der Datenträger speichert sehr wahrscheinlich weniger, als er angibt, "
    "höchstens etwa %llu MByte.\r\n";
constexpr const char* kMeaningSecond =
    "Скорее всего, диск хранит меньше, чем заявлено, не более примерно %llu МБайт.\r\n";

const char* KindText(EarlySignKind kind) {
  switch (kind) {
    case EarlySignKind::kOverwritten:
      return LangText("von anderen Testdaten überschrieben", "перезаписана другими тестовыми данными");
    case EarlySignKind::kBlank:
      return LangText("leer (nur 0x00 oder 0xFF)", "пуста (только 0x00 или 0xFF)");
    case EarlySignKind::kCorrupted:
      break;
  }
  return LangText("verfälscht", "искажена");
}

}  // namespace

std::string BuildEarlyWarningText(const EarlyWarning& warning) {
  return FormatText(LangText(kFoundGerman, kFoundSecond), KindText(warning.kind), warning.offset,
                    warning.writtenMB) +
         FormatText(LangText(kMeaningGerman, kMeaningSecond), warning.storesAtMostMB);
}

const char* EarlyWarningCliAdvice() {
  return LangText(
      "Strg+C und danach \"zandrel-cli verify\" zeigt das vollständige Ergebnis für die bisher "
      "geschriebenen Daten; --stop-at-first-sign tut das von selbst.",
      "Ctrl+C, а затем \"zandrel-cli verify\" покажет полный результат для уже записанных "
      "данных; --stop-at-first-sign делает это сам.");
}

std::string EarlyWarningDialogAdvice() {
  return LangText(
      "\"Abbrechen\" und danach \"Prüfen\" zeigt das vollständige Ergebnis für die bisher "
      "geschriebenen Daten.\r\n",
      "\"Прервать\", а затем \"Проверка\" покажет полный результат для уже записанных "
      "данных.\r\n");
}

}  // namespace zandrel
