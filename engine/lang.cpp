/*
 * These are the texts the worker's refusals share with the start checks and the status. Each one
 * goes through LangText on every call, so it follows g_language as it is at that moment.
 */
#include "engine/lang.h"

#include "engine/text_format.h"

namespace zandrel {

int32_t g_language = 0;

const char* AccessErrorText() {
  return LangText("Fehler beim Zugriff auf das Ziel.", "Ошибка доступа");
}

const char* NotEnoughSpaceRefusal() {
  return LangText("Nicht genügend Speicherplatz für die angeforderte Datenmenge!",
                  "Недостаточно свободного пространства!");
}

// The amount goes into the chosen text's %llu slot, so a language switch shows up in the next
// caption built.
std::string FreeSpaceCaption(uint64_t freeMB) {
  return FormatText(LangText("gesamter freier Platz (%llu MByte)", "Весь доступный объём (%llu MByte)"),
                    freeMB);
}

}  // namespace zandrel
