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

std::string CacheNotRuledOutCliNote() {
  return CacheNotRuledOutNote(LangText("„zandrel-cli verify“", "«zandrel-cli verify»"));
}

}  // namespace zandrel::cli
