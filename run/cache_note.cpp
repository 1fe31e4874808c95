#include "run/cache_note.h"

#include "engine/lang.h"
#include "engine/text_format.h"

namespace zandrel {

std::string CacheNotRuledOutNote(const std::string& verifyAgain) {
  return FormatText(
      LangText("Hinweis: Zandrel konnte nicht sicherstellen, dass beim Prüfen vom Datenträger "
               "gelesen wurde und nicht aus dem Zwischenspeicher des Systems (keine Berechtigung "
               "für das Gerät oder unbekannter Dateisystemtreiber). Ein Ergebnis ohne Fehler ist "
               "deshalb nicht verlässlich. Bitte den Datenträger aushängen oder abziehen und "
               "wieder anstecken, dann %s starten.",
               "Примечание: Zandrel не смог гарантировать, что при проверке данные читались с "
               "диска, а не из системного кэша (нет прав на устройство или неизвестный драйвер "
               "файловой системы). Поэтому результат без ошибок ненадёжен. Отмонтируйте диск или "
               "извлеките и снова подключите его, затем запустите %s."),
      verifyAgain);
}

}  // namespace zandrel
