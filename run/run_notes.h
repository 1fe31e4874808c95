// What a run has to say besides its figures, decided once for every front
// end: which note on the read path stands, the early warning (told once),
// and the verdict with the counts. The front ends only choose where each
// piece goes and in which words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/early_warning.h"
#include "engine/test_job.h"

namespace zandrel {

struct RunOutcome;

// How the verify read the medium, as a note to the user.
enum class ReadPathNote {
  kNone,
  kWithoutDirectIo,   // the file system refused direct I/O: transfers go through the cache
  kCacheNotRuledOut,  // the verify may have read the system's cache instead of the medium
};

// The verdict of an ended run; a stop wins over everything, then wrong
// sectors (or a first sign that ended the run), then a failure, then a read
// path that could not be proven to reach the medium.
//
// Wrong sectors stay a defect even where the cache was not ruled out: a
// cached page holds what was written or what the medium returned, so a
// wrong one came from the medium; only the counts may be too low. A run
// without them, though, proves nothing when its reads may have come from the
// cache: that is kUnconfirmed, never kOk.
enum class Verdict { kOk, kDefective, kFailed, kStopped, kUnconfirmed };

Verdict VerdictOf(const RunOutcome& outcome);

// What one look at a run shows that the user has not been told yet.
struct RunNews {
  // The note first seen at this look, if any: the cache note, or the
  // direct-I/O note unless the cache note was told before it.
  std::optional<ReadPathNote> newReadPath;
  // The early warning, at the first look that sees it raised.
  std::optional<EarlyWarning> newEarlyWarning;
};

// Follows one run's looks. Once seen, a note stands for the rest of the run,
// and a cache not ruled out says more than buffered transfers, so it takes
// the place of that note.
class RunNotes {
 public:
  RunNews Look(bool withoutDirectIo, bool cacheNotRuledOut, const TestProgress& snapshot);

  // The note that stands now.
  ReadPathNote Standing() const {
    return m_cacheSeen ? ReadPathNote::kCacheNotRuledOut
           : m_directIoSeen ? ReadPathNote::kWithoutDirectIo
                            : ReadPathNote::kNone;
  }

 private:
  bool m_directIoSeen = false;
  bool m_cacheSeen = false;
  bool m_warningSeen = false;
};

// What a stopped run had verified, for the dialog that stays open after
// the stop: the wrong sectors found so far (the command line's text), or
// that none was found in the MByte verified by then (every pass of an
// endless verify counted); nothing when the stop came before the verify
// read anything.
std::optional<std::string> StoppedSummary(const RunOutcome& outcome);

}  // namespace zandrel
