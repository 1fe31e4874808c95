// The interface language switch and the selector of text pairs.
#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

// 0 (German) at start; 1 selects the second language, every other value
// German. Written only by SetLanguage (the main dialog's radio buttons, the
// command line's --lang).
extern int32_t g_language;

// Returns one of the two texts by g_language; copies nothing.
inline const char* LangText(const char* german, const char* second) {
  return g_language == 1 ? second : german;
}

// Texts the worker's refusals share with the start checks and the status.
const char* AccessErrorText();        // "Fehler beim Zugriff auf das Ziel."
const char* NotEnoughSpaceRefusal();
std::string FreeSpaceCaption(uint64_t freeMB);

}  // namespace zandrel
