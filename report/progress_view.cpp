/*
 * Turns one TestProgress snapshot into the figures of a progress update: amount, time and rate for
 * each phase that started, the text that replaces the result box, and the bar position.
 * BuildResultText is shared with the final report. So a live update and the final text choose
 * between the defect report and the failure text by the same rule.
 */
#include "engine/text_format.h"
#include "report/report.h"
#include "report/result_text.h"

namespace zandrel {

namespace detail {

std::optional<std::string> BuildResultText(const TestProgress& snapshot,
                                           const std::optional<std::string>& failureText,
                                           const std::optional<std::string>& notice) {
  // m_errorFound takes precedence over failureText, which is handed on to BuildDefectReport.
  if (snapshot.m_errorFound) return BuildDefectReport(snapshot, failureText, notice);
  if (failureText) return *failureText + notice.value_or(std::string());
  return std::nullopt;
}

int ProgressPosition(uint64_t writtenMB, uint64_t verifiedMB, uint64_t totalMB) {
  if (totalMB == 0) return 0;
  const uint64_t done = writtenMB + verifiedMB;
  // done < writtenMB catches a wrapped sum. For example, written 60 and verified 50 against a
  // total of 100 also gives 100.
  if (done < writtenMB || done >= totalMB) return 100;  // wrapped, or full
  // done < total here. Adding done a hundred times modulo total counts how
  // often the sum passes total, which is done × 100 / total, without ever
  // forming the product.
  int position = 0;
  uint64_t remainder = 0;
  // Example with done 1 and total 3: the remainder goes 0, 1, 2, then back to 0 with position 1.
  // One step in three counts, so 100 steps give 33, which is 100 / 3 rounded down. The remainder
  // stays below totalMB, so it cannot wrap.
  for (int i = 0; i < 100; ++i) {
    if (remainder >= totalMB - done) {
      remainder -= totalMB - done;
      ++position;
    } else {
      remainder += done;
    }
  }
  return position;
}

}  // namespace detail

namespace {

PhaseFigures MakeFigures(uint64_t doneMB, uint64_t start, uint64_t end, uint64_t frequency,
                         bool running, uint64_t requestedMB, uint64_t nowTicks) {
  return PhaseFigures{FormatText("%llu MByte", doneMB),
                      FormatPhaseTime(start, end, frequency, running, doneMB, requestedMB, nowTicks),
                      FormatRate(doneMB, start, end, frequency)};
}

}  // namespace

ProgressView BuildProgressView(const TestProgress& snapshot, const std::optional<std::string>& failureText,
                               uint64_t requestedMB, const std::optional<std::string>& notice,
                               uint64_t nowTicks) {
  ProgressView view;
  const TestProgress& s = snapshot;
  if (s.m_writeStarted) {
    view.write = MakeFigures(s.m_writtenMB, s.m_writeStartTicks, s.m_writeEndTicks, s.m_perfFrequency,
                             s.m_writeRunning, requestedMB, nowTicks);
  }
  if (s.m_verifyStarted) {
    view.verify = MakeFigures(s.m_verifiedMB, s.m_verifyStartTicks, s.m_verifyEndTicks,
                              s.m_perfFrequency, s.m_verifyRunning, requestedMB, nowTicks);
  }
  view.resultText = detail::BuildResultText(s, failureText, notice);
  // errorShown mirrors resultText, so a failure text without an error found also counts as shown.
  view.errorShown = view.resultText.has_value();
  view.position = detail::ProgressPosition(s.m_writtenMB, s.m_verifiedMB, s.m_totalMB);
  return view;
}

}  // namespace zandrel
