// The progress lines on stderr: refreshed in place on a terminal, one line
// per finished phase elsewhere.
#include "cli/progress_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "captured_stream.h"
#include "cli_process.h"
#include "texts/texts.h"

namespace zandrel::cli {
namespace {

class ProgressPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { g_language = 0; }
  std::string Printed() const { return m_captured.Text(); }

  // A run of 4 MByte written and verified: the write ends at 50 %.
  static TestProgress Phase(bool writeRunning, bool verifyStarted, bool verifyRunning,
                            uint64_t pass = 1) {
    TestProgress p;
    p.m_writeStarted = true;
    p.m_writeRunning = writeRunning;
    p.m_writeStartTicks = 1;
    p.m_writtenMB = writeRunning ? 2 : 4;
    p.m_totalMB = 8;
    p.m_verifyStarted = verifyStarted;
    p.m_verifyRunning = verifyRunning;
    p.m_verifyStartTicks = 100 * pass;
    p.m_verifyPass = verifyStarted ? pass : 0;
    return p;
  }

  static ProgressView View(const std::string& writeTime, const std::string& verifyTime,
                           int position) {
    ProgressView view;
    view.write = PhaseFigures{"4 MByte", writeTime, "2,00 MByte/s"};
    if (!verifyTime.empty()) view.verify = PhaseFigures{"1 MByte", verifyTime, "1,00 MByte/s"};
    view.position = position;
    return view;
  }

  CapturedStream m_captured;
  std::FILE* m_file = m_captured.get();
};

TEST_F(ProgressPrinterTest, TerminalRefreshesOneLinePerPhaseInPlace) {
  ProgressPrinter printer(m_file, true);
  printer.Update(Phase(true, false, false), View("2 s (noch 1:02 min)", "", 25));
  printer.Update(Phase(true, false, false), View("3 s (noch 5 s)", "", 30));
  printer.Update(Phase(false, true, true), View("4 s", "1 s (noch 3 s)", 60));
  printer.Note("Hinweis\r\n");
  printer.Finish(Phase(false, true, false), View("4 s", "5 s", 100));

  const std::string w1 = "Schreiben: 4 MByte, 2 s (noch 1:02 min), 2,00 MByte/s, 25 %";
  const std::string w2 = "Schreiben: 4 MByte, 3 s (noch 5 s), 2,00 MByte/s, 30 %";
  const std::string w3 = "Schreiben: 4 MByte, 4 s, 2,00 MByte/s, 50 %";
  const std::string v1 = "Prüfen: 1 MByte, 1 s (noch 3 s), 1,00 MByte/s, 60 %";
  const std::string v2 = "Prüfen: 1 MByte, 5 s, 1,00 MByte/s, 100 %";
  // A shorter line is padded with blanks over the longer one before it; the
  // note wipes the open line and shows it again below itself.
  const std::string expected = "\r" + w1 + "\r" + w2 + std::string(w1.size() - w2.size(), ' ') +
                               "\r" + w3 + std::string(w2.size() - w3.size(), ' ') + "\n" +
                               "\r" + v1 + "\r" + std::string(v1.size() - 1, ' ') + "\r" +
                               "Hinweis\n" + "\r" + v1 + "\r" + v2 +
                               std::string(v1.size() - v2.size(), ' ') + "\n";
  EXPECT_EQ(Printed(), expected);
}

TEST_F(ProgressPrinterTest, NotTerminalPrintsEachPhaseOnceWithItsFinalFigures) {
  ProgressPrinter printer(m_file, false);
  printer.Update(Phase(true, false, false), View("2 s (noch 1:02 min)", "", 25));
  // The first update after the write shows the bar already in the verify.
  printer.Update(Phase(false, true, true), View("4 s", "1 s (noch 3 s)", 60));
  printer.Update(Phase(false, true, true), View("4 s", "2 s (noch 2 s)", 70));
  // Endless mode: pass 1 ended; its line has its own final figures, not the
  // last ones an update saw.
  printer.PassDone(Phase(false, true, false), View("4 s", "3 s", 100));
  printer.Update(Phase(false, true, true, 2), View("4 s", "1 s (noch 4 s)", 55));
  printer.PassDone(Phase(false, true, false, 2), View("4 s", "4 s", 100));
  // Pass 3 ended through a failure: no end of its own, the final figures.
  printer.Finish(Phase(false, true, false, 3), View("4 s", "5 s", 100));

  EXPECT_EQ(Printed(),
            "Schreiben: 4 MByte, 4 s, 2,00 MByte/s, 50 %\n"
            "Prüfen: 1 MByte, 3 s, 1,00 MByte/s, 100 %\n"
            "Prüfen: 1 MByte, 4 s, 1,00 MByte/s, 100 %\n"
            "Prüfen: 1 MByte, 5 s, 1,00 MByte/s, 100 %\n");
}

TEST_F(ProgressPrinterTest, TerminalEndsEachPassOnItsOwnLine) {
  ProgressPrinter printer(m_file, true);
  printer.Update(Phase(false, true, true), View("4 s", "1 s (noch 3 s)", 60));
  printer.PassDone(Phase(false, true, false), View("4 s", "3 s", 100));
  printer.Update(Phase(false, true, true, 2), View("4 s", "1 s (noch 4 s)", 55));
  printer.Finish(Phase(false, true, false, 2), View("4 s", "2 s", 100));
  const std::string w = "Schreiben: 4 MByte, 4 s, 2,00 MByte/s, 50 %";
  const std::string v1 = "Prüfen: 1 MByte, 1 s (noch 3 s), 1,00 MByte/s, 60 %";
  const std::string v1End = "Prüfen: 1 MByte, 3 s, 1,00 MByte/s, 100 %";
  const std::string v2 = "Prüfen: 1 MByte, 1 s (noch 4 s), 1,00 MByte/s, 55 %";
  const std::string v2End = "Prüfen: 1 MByte, 2 s, 1,00 MByte/s, 100 %";
  EXPECT_EQ(Printed(), "\r" + w + "\n" + "\r" + v1 + "\r" + v1End + std::string(v1.size() - v1End.size(), ' ') +
                           "\n" + "\r" + v2 + "\r" + v2End + std::string(v2.size() - v2End.size(), ' ') + "\n");
}

}  // namespace
}  // namespace zandrel::cli
