// Every text the progress display and the final report show, built from a
// snapshot of TestProgress. No Qt: the progress dialog and the command line
// both take their texts from here, so a terminal shows byte for byte what
// the dialog shows. Texts are UTF-8 with "\r\n" line breaks, as specified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/test_job.h"

namespace zandrel {

// ---- Size, time and rate ----

// "0,5 KByte", "14,8 GByte" (decimal point in the second language).
std::string FormatSize(uint64_t bytes);
// "59 s", "1:05 min", "2:03:07 h".
std::string FormatDuration(uint64_t seconds);
// "8,33 MByte/s": `mbytes` over the ticks from `start` to `end`.
std::string FormatRate(uint64_t mbytes, uint64_t start, uint64_t end, uint64_t frequency);

// The time figure of one phase; while it runs, with the remaining time
// extrapolated to `requestedMB` at `now` ticks.
std::string FormatPhaseTime(uint64_t start, uint64_t end, uint64_t frequency, bool running,
                            uint64_t done, uint64_t requestedMB, uint64_t now);

// ---- What one update of the progress display shows ----

struct PhaseFigures {
  std::string amount;  // "%llu MByte"
  std::string time;    // FormatPhaseTime
  std::string rate;    // FormatRate
};

struct ProgressView {
  std::optional<PhaseFigures> write;   // only once the phase has started
  std::optional<PhaseFigures> verify;  // only once the phase has started
  // Replaces the text box when set (defect report, or failure text with the
  // notice); the box is left as it is otherwise.
  std::optional<std::string> resultText;
  // The text box got a defect report or a failure message.
  bool errorShown = false;
  // Position of the progress bar, 0 to 100.
  int position = 0;
};

// One update from `snapshot`; `failureText` is null during the run and the
// job's error text (if any) at the end. `requestedMB` and `notice` are read
// from the job by the caller (CTestJob::RequestedMB, NoticeText).
ProgressView BuildProgressView(const TestProgress& snapshot, const std::optional<std::string>& failureText,
                               uint64_t requestedMB, const std::optional<std::string>& notice,
                               uint64_t nowTicks);

std::string BuildDefectReport(const TestProgress& snapshot, const std::optional<std::string>& failureText,
                              const std::optional<std::string>& notice);

// The success text: long form when the write phase started.
std::string BuildSuccessText(const TestProgress& snapshot, const std::optional<std::string>& notice);

// The closing lines: write rate (if started), read rate (if started) and the
// version line, each ending in "\r\n".
std::string BuildFinalRates(const TestProgress& snapshot);

// The final text's body: the defect report, else the failure text with the
// notice, else the success text.
std::string BuildFinalBody(const TestProgress& snapshot, const std::optional<std::string>& errorText,
                           const std::optional<std::string>& notice);

// The whole final text of the result box after a run that was not stopped:
// success text or defect report or failure text, then the closing lines.
std::string BuildFinalText(const TestProgress& snapshot, const std::optional<std::string>& errorText,
                           const std::optional<std::string>& notice);

}  // namespace zandrel
