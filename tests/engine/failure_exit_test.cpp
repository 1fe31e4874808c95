/*
 * Checks how a failed run is reported: the text of a failed create shows the medium's system text
 * in parentheses with the error code, and an exception thrown from a write ends the run with exit
 * code 1, one done message and an unexpected-error text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/platform/path_calls.h"

namespace zandrel::testing {
namespace {

// A medium whose system texts are whatever the test says.
class TextVolume : public SimVolume {
 public:
  using SimVolume::SimVolume;
  std::string text;
  // Every error gets the same text, so each case decides exactly what stands between the
  // parentheses.
  std::string ErrorText(const SystemError&) override { return text; }
};

TEST(FailureExit, SystemTextStandsInParenthesesWithItsCode) {
  struct Case {
    std::string systemText;
    std::string shown;
  };
  // Only a single trailing CR LF is cut: a lone LF stays, and a text of just CR LF leaves nothing
  // before the code.
  const std::vector<Case> cases = {
      {"Access denied.", "Access denied."},
      {"Access denied.\r\n", "Access denied."},  // one trailing pair is cut
      {"Access denied.\r\n\r\n", "Access denied.\r\n"},
      {"Access denied.\n", "Access denied.\n"},
      {"\r\n", ""},
      {"x", "x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemText);
    TextVolume volume(GBYTE);
    volume.text = c.systemText;
    volume.AddFolder(kStick);
    CTestJob job(volume);
    job.SetTargetDir(kStick);
    job.PrepareRun({.amountMB = 1, .write = true});
    // The first create of 1.zdl fails with EACCES, which the expected text shows as Code 13.
    volume.FailAt(SimVolume::Op::kCreate, "/stick/1.zdl", 0, {ErrorCondition::kAccessDenied, EACCES});
    DoneCounter done;
    EXPECT_EQ(WorkerThreadProc(&job, &done), 1);
    EXPECT_EQ(done.Count(), 1);
    EXPECT_EQ(job.ErrorText(),
              "Fehler beim Anlegen der Datei '/stick/1.zdl'.\r\n(" + c.shown + " Code 13)\r\n");
    // The write phase must be marked as ended even though it failed at its first file.
    EXPECT_FALSE(job.Snapshot().m_writeRunning);
  }
}

TEST(FailureExit, UnexpectedExceptionEndsTheRunLikeAFailure) {
  SimStick stick(GBYTE);
  stick.volume.SetHook([](SimVolume::Op op, uint64_t index, const std::string&) {
    // Index 1 is the volume's second write, so 1.zdl already holds data when the exception leaves
    // the hook.
    if (op == SimVolume::Op::kWrite && index == 1) throw std::runtime_error("out of paper");
  });
  EXPECT_EQ(stick.Run(4, true, true), 1);
  EXPECT_EQ(stick.done.Count(), 1);
  EXPECT_EQ(stick.job.ErrorText(), "Unerwarteter Fehler: out of paper\r\n");
  // Unwinding closed the file: it can be opened again.
  SystemError err;
  // The run made no open of its own, so this open is the only one counted.
  EXPECT_NE(OpenExistingAt(stick.volume, "/stick/1.zdl", &err), nullptr);
  EXPECT_EQ(stick.volume.CallCount(SimVolume::Op::kOpen), 1u);
}

}  // namespace
}  // namespace zandrel::testing
