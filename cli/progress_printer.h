// Shows a running test on stderr. On a terminal: one line per phase (per
// verify pass in endless mode), refreshed in place with every update. Not on
// a terminal: each line once, with the final figures of its phase (pass),
// when it ends. The write line's percentage is where the bar stood at the
// write's end.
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

  // A verify pass returned; `pass` and `view` hold its final figures. Passes
  // come in order, each before any update that shows a later pass.
  void PassDone(const TestProgress& pass, const ProgressView& view);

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
    uint64_t pass = 0;      // verify: the pass the line shows
    std::string text;
  };

  void UpdateWrite(const TestProgress& snapshot, const ProgressView& view);
  void UpdateVerify(const TestProgress& snapshot, const ProgressView& view);
  void ClosePhase(PhaseLine& line);
  void ShowInPlace(const std::string& text);
  void EndTerminalLine();

  std::FILE* m_out;
  bool m_terminal;
  PhaseLine m_write;
  PhaseLine m_verify;
  uint64_t m_passesClosed = 0;
  // Terminal only: characters of the line the cursor stands on; 0 when the
  // cursor is at the start of an empty line.
  size_t m_shownWidth = 0;
  std::string m_shownText;
};

}  // namespace zandrel::cli
