// A job on a simulated 64 MByte stick with the folder /stick, in German, and
// the way a view drives a progress dialog: timer ticks until the end message.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dialog_logic/progress_dialog_model.h"
#include "engine_fixture.h"

namespace zandrel::testing {

class DialogFixture : public ::testing::Test {
 protected:
  DialogFixture() { volume.AddFolder(kStick); }

  // Ticks (every few milliseconds instead of every second) until the worker
  // has posted its end or `until` holds; true when it did in time.
  template <typename Until>
  bool TickUntil(ProgressDialogModel& progress, Until until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (until(progress.OnTimer())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Ticks to the end message, then hands it to the model as a view does.
  const ProgressDialogState& RunToEnd(ProgressDialogModel& progress) {
    EXPECT_TRUE(TickUntil(progress, [&](const ProgressDialogState&) { return done.Count() > 0; }));
    return progress.OnJobDone();
  }

  LanguageScope german{0};
  SimVolume volume{64 * MBYTE};
  CTestJob job{volume};
  DoneCounter done;
};

}  // namespace zandrel::testing
