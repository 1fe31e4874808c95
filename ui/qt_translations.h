// Qt's own texts (the folder chooser's labels and buttons, the standard
// buttons of message boxes) in the interface language: Debian ships them in
// qt6-translations-l10n.
#pragma once

#include <cstdint>

namespace zandrel {

// Installs Qt's translation for `language` (0 German, 1 the second
// language), replacing the one installed before; 2 (English) removes it.
// Without the translation files Qt's texts stay English.
void FollowLanguageInQtTexts(int32_t language);

}  // namespace zandrel
