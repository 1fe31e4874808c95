/*
 * Maps a run's verdict to its one-line notification text, and marks defective, failed and
 * unconfirmed runs as urgent.
 */
#include "dialog_logic/run_end_notice.h"

#include "run/run_notes.h"
#include "texts/texts.h"

namespace zandrel {

RunEndNotice RunEndNoticeOf(const RunOutcome& outcome) {
  switch (VerdictOf(outcome)) {
    case Verdict::kOk: return {LangText(MessageId::kEndNoticePassed), false};
    case Verdict::kDefective: return {LangText(MessageId::kEndNoticeDefective), true};
    case Verdict::kFailed: return {LangText(MessageId::kEndNoticeFailed), true};
    case Verdict::kUnconfirmed: return {LangText(MessageId::kEndNoticeUnconfirmed), true};
    // A stopped run, and any verdict the switch does not list, gets the stopped text and is not
    // urgent.
    case Verdict::kStopped: break;
  }
  return {LangText(MessageId::kEndNoticeStopped), false};
}

}  // namespace zandrel
