#include "cli/cli_texts.h"

#include "engine/front/cache_note.h"
#include "engine/lang.h"

namespace zandrel::cli {

const char* WritePhaseLabel() { return LangText("Schreiben", "Запись"); }

const char* VerifyPhaseLabel() { return LangText("Prüfen", "Проверка"); }

const char* WithoutDirectIoNote() {
  return LangText(
      "Hinweis: Das Dateisystem des Ziels erlaubt keinen direkten Zugriff. Zandrel schreibt "
      "und liest deshalb über den Zwischenspeicher des Systems und verwirft ihn nach jedem "
      "Zugriff.",
      "Примечание: файловая система цели не допускает прямого доступа. Поэтому Zandrel "
      "пишет и читает через системный кэш и сбрасывает его после каждого обращения.");
}

const char* EarlyWarningAdvice() {
  return LangText(
      "Strg+C und danach \"zandrel-cli verify\" zeigt das vollständige Ergebnis für die bisher "
      "geschriebenen Daten; --stop-at-first-sign tut das von selbst.",
      "Ctrl+C, а затем \"zandrel-cli verify\" покажет полный результат для уже записанных "
      "данных; --stop-at-first-sign делает это сам.");
}

const char* SpeedCsvExistsText() {
  return LangText("Die Datei '%s' existiert bereits und bleibt unverändert; bitte für --speed-csv "
                  "einen neuen Namen angeben.",
                  "Файл '%s' уже существует и не будет изменён; укажите для --speed-csv новое "
                  "имя.");
}

const char* SpeedCsvCreateText() {
  return LangText("Fehler beim Anlegen der Datei '%s': %s", "Ошибка создания файла '%s': %s");
}

const char* SpeedCsvWriteText() {
  return LangText("Fehler beim Schreiben der Datei '%s': %s", "Ошибка записи файла '%s': %s");
}

std::string CacheNotRuledOutCliNote() {
  return CacheNotRuledOutNote(LangText("„zandrel-cli verify“", "«zandrel-cli verify»"));
}

}  // namespace zandrel::cli
