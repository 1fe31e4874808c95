/*
 * Turns an early warning into text in the current language. The first line names the kind of sign,
 * its offset and the megabytes written so far, and the second line is chosen by kind. kCorrupted
 * also serves as the fallback for any kind the switches do not list.
 */
#include "report/early_warning_text.h"

#include "engine/text_format.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

const char* KindText(EarlySignKind kind) {
  switch (kind) {
    case EarlySignKind::kOverwritten:
      return LangText(MessageId::kEarlySignOverwritten);
    case EarlySignKind::kBlank:
      return LangText(MessageId::kEarlySignBlank);
    case EarlySignKind::kCorrupted:
      break;
  }
  return LangText(MessageId::kEarlySignCorrupted);
}

}  // namespace

std::string BuildEarlyWarningText(const EarlyWarning& warning) {
  std::string text = FormatText(LangText(MessageId::kEarlyWarningFound), KindText(warning.kind),
                                warning.offset, warning.writtenMB);
  switch (warning.kind) {
    case EarlySignKind::kOverwritten:
      // Only an overwritten sample shows how much the device keeps, so only that case gets
      // storesAtMostMB.
      return text + FormatText(LangText(MessageId::kEarlyWarningMeaning), warning.storesAtMostMB);
    case EarlySignKind::kBlank:
      return text + LangText(MessageId::kEarlyWarningLost);
    case EarlySignKind::kCorrupted:
      break;
  }
  return text + LangText(MessageId::kEarlyWarningDamaged);
}

const char* EarlyWarningCliAdvice() {
  return LangText(MessageId::kEarlyWarningCliAdvice);
}

// Returns an owned std::string, unlike the command-line advice.
std::string EarlyWarningDialogAdvice() {
  return LangText(MessageId::kEarlyWarningDialogAdvice);
}

}  // namespace zandrel
