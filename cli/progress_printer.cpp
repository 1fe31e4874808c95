#include "cli/progress_printer.h"

#include "cli/cli_texts.h"
#include "cli/console.h"
#include "cli/line_breaks.h"
#include "engine/text_format.h"
#include "report/result_text.h"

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
  UpdateWrite(snapshot, view);
  UpdateVerify(snapshot, view);
  std::fflush(m_out);
}

void ProgressPrinter::PassDone(const TestProgress& pass, const ProgressView& view) {
  if (pass.m_verifyPass <= m_passesClosed || !view.verify) return;
  UpdateWrite(pass, view);  // a write that ended just before is closed first
  if (m_verify.seen && m_verify.pass != pass.m_verifyPass) ClosePhase(m_verify);
  m_verify = PhaseLine{};
  m_verify.seen = true;
  m_verify.pass = pass.m_verifyPass;
  m_verify.text = ComposeLine(VerifyPhaseLabel(), *view.verify, view.position);
  if (m_terminal) ShowInPlace(m_verify.text);
  ClosePhase(m_verify);
  m_passesClosed = pass.m_verifyPass;
  std::fflush(m_out);
}

void ProgressPrinter::Finish(const TestProgress& snapshot, const ProgressView& view) {
  UpdateWrite(snapshot, view);
  // A pass that ended through a failure posted no end of its own.
  if (snapshot.m_verifyStarted && snapshot.m_verifyPass > m_passesClosed) {
    PassDone(snapshot, view);
  }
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
    std::string wipe(m_shownWidth + 2, ' ');
    wipe.front() = '\r';
    wipe.back() = '\r';
    WriteText(m_out, wipe);
    m_shownWidth = 0;
    m_shownText.clear();
  }
  WriteText(m_out, lines);
  if (m_terminal && !open.empty()) ShowInPlace(open);
  std::fflush(m_out);
}

void ProgressPrinter::UpdateWrite(const TestProgress& snapshot, const ProgressView& view) {
  if (!snapshot.m_writeStarted || !view.write || m_write.finished) return;
  const bool running = snapshot.m_writeRunning;
  // Once the write has ended the bar may have moved on into the verify.
  const int position =
      running ? view.position : detail::ProgressPosition(snapshot.m_writtenMB, 0, snapshot.m_totalMB);
  m_write.seen = true;
  m_write.text = ComposeLine(WritePhaseLabel(), *view.write, position);
  if (m_terminal) ShowInPlace(m_write.text);
  if (!running) ClosePhase(m_write);
}

void ProgressPrinter::UpdateVerify(const TestProgress& snapshot, const ProgressView& view) {
  // Lines of passes that have ended come from PassDone, with their own
  // final figures; elsewhere the running pass shows only on a terminal.
  if (!snapshot.m_verifyStarted || !view.verify || snapshot.m_verifyPass <= m_passesClosed) return;
  if (!m_terminal) return;
  m_verify.seen = true;
  m_verify.pass = snapshot.m_verifyPass;
  m_verify.text = ComposeLine(VerifyPhaseLabel(), *view.verify, view.position);
  ShowInPlace(m_verify.text);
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
