#include "cli/cli_texts.h"

#include "run/cache_note.h"
#include "engine/lang.h"
#include "engine/text_format.h"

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

const char* BadAmountText() {
  return LangText("--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht '%s'.",
                  "--mb ожидает объём данных в МБайт из цифр от 0 до 9, а не '%s'.");
}

std::string OutputLostText(const std::string& reason) {
  return FormatText(LangText("Die Ausgabe auf stdout konnte nicht geschrieben werden (%s); "
                             "das Ergebnis ist verloren.",
                             "Не удалось записать вывод в stdout (%s); результат потерян."),
                    reason);
}

std::string StoppedWithWrongSectorsText(uint64_t wrongSectors, uint64_t verifiedMB) {
  return FormatText(LangText("Abgebrochen. Bis dahin %llu fehlerhafte Sektoren in %llu MByte gefunden.",
                             "Прервано. До этого момента найдено ошибочных секторов: %llu в %llu МБайт."),
                    wrongSectors, verifiedMB);
}

}  // namespace zandrel::cli
