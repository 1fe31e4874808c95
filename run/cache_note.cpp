/*
 * Fills the current language's cache-not-ruled-out message with the quoted verify action.
 */
#include "run/cache_note.h"

#include "engine/text_format.h"
#include "texts/texts.h"

namespace zandrel {

std::string CacheNotRuledOutNote(const std::string& verifyAgain) {
  return FormatText(
      LangText(MessageId::kCacheNotRuledOut),
      verifyAgain);
}

}  // namespace zandrel
