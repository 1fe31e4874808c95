#include <cstdint>
#include <limits>

#include "engine/text_format.h"
#include "report/report.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

uint64_t WholeSeconds(uint64_t ticks, uint64_t frequency) {
  return frequency == 0 ? 0 : ticks / frequency;
}

// Linear extrapolation of the phase to `requestedMB` at its average speed
// so far, minus the time already gone. A phase that is past its estimated
// end (its latest MByte is slower than the average) is about to finish, so
// a negative estimate shows as 0 s; the conversion saturates instead of
// overflowing for absurd amounts.
uint64_t RemainingSeconds(uint64_t start, uint64_t end, uint64_t frequency, uint64_t done,
                          uint64_t requestedMB, uint64_t now) {
  const double expectedEnd = static_cast<double>(end - start) * static_cast<double>(requestedMB) /
                                 static_cast<double>(done) +
                             static_cast<double>(start);
  const double remaining = (expectedEnd - static_cast<double>(now)) / static_cast<double>(frequency);
  if (!(remaining >= 1.0)) return 0;  // negative, below a second, or NaN
  constexpr double kLimit = 9223372036854775807.0;  // rounds up to 2^63
  if (remaining >= kLimit) return static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<uint64_t>(static_cast<int64_t>(remaining));
}

}  // namespace

std::string FormatPhaseTime(uint64_t start, uint64_t end, uint64_t frequency, bool running,
                            uint64_t done, uint64_t requestedMB, uint64_t now) {
  // While the phase runs, its time counts from the start to now, so that a
  // slow medium does not show "0 s" until its first MByte is done; once it
  // has ended, to its last MByte.
  const uint64_t last = running && now > end ? now : end;
  const std::string elapsed = FormatDuration(WholeSeconds(last - start, frequency));
  // Before the first MByte of a phase there is nothing to extrapolate from:
  // the figure shows the elapsed time alone until the first MByte is done.
  if (!running || done == 0 || frequency == 0) return elapsed;
  const std::string remaining =
      FormatDuration(RemainingSeconds(start, end, frequency, done, requestedMB, now));
  return FormatText(LangText(MessageId::kTimeLeft), elapsed, remaining);
}

}  // namespace zandrel
