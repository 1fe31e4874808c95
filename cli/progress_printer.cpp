#include "cli/progress_printer.h"

#include "cli/cli_texts.h"
#include "cli/console.h"
#include "cli/line_breaks.h"
#include "engine/text_format.h"

namespace zandrel::cli {

namespace {

// Characters on the screen of a UTF-8 text: every byte but the continuation
// bytes starts one.
size_t DisplayWidth(const std::string& text) {
  size_t width = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::string ComposeLine(const char* label, const PhaseFigures& figures, int position) {
  return FormatText("%s: %s, %s, %s, %d %%", label, figures.amount, figures.time, figures.rate,
                    position);
}

}  // namespace

ProgressPrinter::ProgressPrinter(std::FILE* out, bool terminal) : m_out(out), m_terminal(terminal) {}

void ProgressPrinter::Update(const TestProgress& snapshot, const ProgressView& view) {
  UpdatePhase(m_write, WritePhaseLabel(), snapshot.m_writeStarted, snapshot.m_writeRunning,
              snapshot.m_writeStartTicks, view.write, view.position);
  UpdatePhase(m_verify, VerifyPhaseLabel(), snapshot.m_verifyStarted, snapshot.m_verifyRunning,
              snapshot.m_verifyStartTicks, view.verify, view.position);
  std::fflush(m_out);
}

void ProgressPrinter::Finish(const TestProgress& snapshot, const ProgressView& view) {
  Update(snapshot, view);
  ClosePhase(m_write);
  ClosePhase(m_verify);
  std::fflush(m_out);
}

void ProgressPrinter::Note(const std::string& text) {
  std::string lines = ToUnixLineBreaks(text);
  if (lines.empty()) return;
  if (lines.back() != '\n') lines.push_back('\n');
  const std::string open = m_shownText;
  if (m_terminal && m_shownWidth > 0) {
    // Wipe the progress line, print the note, and show the line again below.
    WriteText(m_out, "\r" + std::string(m_shownWidth, ' ') + "\r");
    m_shownWidth = 0;
    m_shownText.clear();
  }
  WriteText(m_out, lines);
  if (m_terminal && !open.empty()) ShowInPlace(open);
  std::fflush(m_out);
}

void ProgressPrinter::UpdatePhase(PhaseLine& line, const char* label, bool started, bool running,
                                  uint64_t startTicks, const std::optional<PhaseFigures>& figures,
                                  int position) {
  if (!started || !figures) return;
  if (line.seen && line.startTicks != startTicks) {
    // A new verify pass began (endless mode): the previous one has ended.
    ClosePhase(line);
    line = PhaseLine{};
  }
  if (line.finished) return;
  line.seen = true;
  line.startTicks = startTicks;
  line.text = ComposeLine(label, *figures, position);
  if (m_terminal) ShowInPlace(line.text);
  if (!running) ClosePhase(line);
}

void ProgressPrinter::ClosePhase(PhaseLine& line) {
  if (!line.seen || line.finished) return;
  line.finished = true;
  if (m_terminal) {
    if (m_shownText != line.text) {
      if (m_shownWidth > 0) EndTerminalLine();
      ShowInPlace(line.text);
    }
    EndTerminalLine();
  } else {
    WriteText(m_out, line.text + "\n");
  }
}

void ProgressPrinter::ShowInPlace(const std::string& text) {
  const size_t width = DisplayWidth(text);
  const size_t padding = m_shownWidth > width ? m_shownWidth - width : 0;
  WriteText(m_out, "\r" + text + std::string(padding, ' '));
  m_shownWidth = width;
  m_shownText = text;
}

void ProgressPrinter::EndTerminalLine() {
  WriteText(m_out, "\n");
  m_shownWidth = 0;
  m_shownText.clear();
}

}  // namespace zandrel::cli
