// The interface language switch and the selector of text pairs.
#pragma once

#include <cstdint>

namespace zandrel {

// 0 (German) at start; 1 selects the second language, every other value
// German. Written only by SetLanguage (the main dialog's radio buttons, the
// command line's --lang).
extern int32_t g_language;

// Returns one of the two texts by g_language; copies nothing.
inline const char* LangText(const char* german, const char* second) {
  return g_language == 1 ? second : german;
}

}  // namespace zandrel
