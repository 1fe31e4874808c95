/*
 * Derives a run's verdict from its outcome and tracks which read-path note and early warning a
 * front end has already been told of. It also builds the short summary of a stopped run. The order
 * of tests in VerdictOf sets precedence: stopped, then defective, failed, unconfirmed and ok.
 */
#include "run/run_notes.h"

#include "engine/sector_rules.h"
#include "engine/text_format.h"
#include "texts/texts.h"
#include "run/run_controller.h"

namespace zandrel {

Verdict VerdictOf(const RunOutcome& outcome) {
  if (outcome.stopped) return Verdict::kStopped;
  if (FoundWrongSectors(outcome.snapshot) || outcome.endedAtFirstSign) return Verdict::kDefective;
  if (outcome.errorText) return Verdict::kFailed;
  if (outcome.cacheNotRuledOut) return Verdict::kUnconfirmed;
  return Verdict::kOk;
}

RunNews RunNotes::Look(bool withoutDirectIo, bool cacheNotRuledOut, const TestProgress& snapshot) {
  RunNews news;
  // The cache note also marks the direct-I/O note as seen. If both are new in one look, the cache
  // note wins and the direct-I/O note is never reported afterwards.
  if (cacheNotRuledOut && !m_cacheSeen) {
    news.newReadPath = ReadPathNote::kCacheNotRuledOut;
    m_cacheSeen = true;
    m_directIoSeen = true;
  }
  if (withoutDirectIo && !m_directIoSeen) {
    news.newReadPath = ReadPathNote::kWithoutDirectIo;
    m_directIoSeen = true;
  }
  if (snapshot.m_earlyWarning.raised && !m_warningSeen) {
    m_warningSeen = true;
    news.newEarlyWarning = snapshot.m_earlyWarning;
  }
  return news;
}

std::optional<std::string> StoppedSummary(const RunOutcome& outcome) {
  const TestProgress& s = outcome.snapshot;
  if (!outcome.stopped) return std::nullopt;
  const uint64_t lost = LostSectors(s);
  // With lost sectors, the summary uses only the current pass's m_verifiedMB, not the earlier
  // passes.
  if (lost > 0) return FormatText(LangText(MessageId::kStoppedWithWrongSectors), lost, s.m_verifiedMB);
  if (!s.m_verifyStarted) return std::nullopt;
  // Earlier passes of an endless verify ended clean, or it would have ended.
  const uint64_t passes = s.m_verifyPass > 1 ? s.m_verifyPass - 1 : 0;
  const uint64_t verifiedMB = passes * outcome.requestedMB + s.m_verifiedMB;
  if (verifiedMB == 0) return std::nullopt;
  return FormatText(LangText(MessageId::kStoppedWithoutWrongSectors), verifiedMB);
}

}  // namespace zandrel
