/*
 * Each function looks its text up by MessageId through LangText, so the language set when it is
 * called decides the wording. Two of them build a std::string by filling parts into a looked-up
 * text.
 */
#include "cli/cli_texts.h"

#include "engine/text_format.h"
#include "run/cache_note.h"
#include "texts/texts.h"

namespace zandrel::cli {

const char* WritePhaseLabel() { return LangText(MessageId::kWrite); }

const char* VerifyPhaseLabel() { return LangText(MessageId::kVerify); }

const char* WithoutDirectIoNote() {
  return LangText(MessageId::kCliDirectIoNote);
}

const char* SpeedCsvExistsText() {
  return LangText(MessageId::kSpeedCsvExists);
}

const char* SpeedCsvTakesRunNameText() {
  return LangText(MessageId::kSpeedCsvTakesRunName);
}

const char* SpeedCsvCreateText() {
  return LangText(MessageId::kSpeedCsvCreateFailed);
}

const char* SpeedCsvWriteText() {
  return LangText(MessageId::kSpeedCsvWriteFailed);
}

// CacheNotRuledOutNote gets the command line's own verify-again text as its argument and builds
// the note around it.
std::string CacheNotRuledOutCliNote() {
  return CacheNotRuledOutNote(LangText(MessageId::kCliVerifyAgain));
}

const char* BadAmountText() {
  return LangText(MessageId::kBadAmount);
}

// FormatText fills the system's reason into the text's placeholder.
std::string OutputLostText(const std::string& reason) {
  return FormatText(LangText(MessageId::kOutputLost),
                    reason);
}

}  // namespace zandrel::cli
