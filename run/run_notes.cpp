#include "run/run_notes.h"

#include "engine/sector_rules.h"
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

}  // namespace zandrel
