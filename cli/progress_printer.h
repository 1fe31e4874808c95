// Shows a running test on stderr. On a terminal: one line per phase (per
// verify pass in endless mode), refreshed in place with every update. Not on
// a terminal: each line once, with its final figures, when its phase ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/test_job.h"
#include "report/report.h"

namespace zandrel::cli {

class ProgressPrinter {
 public:
  ProgressPrinter(std::FILE* out, bool terminal);

  // One update from `snapshot` and the view built from it.
  void Update(const TestProgress& snapshot, const ProgressView& view);

  // After the worker has ended: the last update, and every line still open
  // is closed.
  void Finish(const TestProgress& snapshot, const ProgressView& view);

  // A message on lines of its own (ending in a line break or not); on a
  // terminal the open progress line is moved below it.
  void Note(const std::string& text);

 private:
  struct PhaseLine {
    bool seen = false;      // a line of this phase (pass) has been composed
    bool finished = false;  // ... and ended with a line break
    uint64_t startTicks = 0;
    std::string text;
  };

  void UpdatePhase(PhaseLine& line, const char* label, bool started, bool running,
                   uint64_t startTicks, const std::optional<PhaseFigures>& figures, int position);
  void ClosePhase(PhaseLine& line);
  void ShowInPlace(const std::string& text);
  void EndTerminalLine();

  std::FILE* m_out;
  bool m_terminal;
  PhaseLine m_write;
  PhaseLine m_verify;
  // Terminal only: characters of the line the cursor stands on; 0 when the
  // cursor is at the start of an empty line.
  size_t m_shownWidth = 0;
  std::string m_shownText;
};

}  // namespace zandrel::cli
