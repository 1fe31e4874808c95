// SIGINT, SIGTERM and SIGHUP stop a running write as Cancel does: the units written
// stay as a whole, verifiable test-file set, and the program ends with 130
// and no report.
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/exit_status.h"
#include "cli_process.h"
#include "engine/units.h"

namespace zandrel::cli::test {
namespace {

namespace fs = std::filesystem;

uint64_t FreeMB(const fs::path& folder) {
  struct statvfs volume {};
  if (::statvfs(folder.c_str(), &volume) != 0) return 0;
  return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize / MBYTE;
}

uint64_t TestFileBytes(const fs::path& folder) {
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
  return bytes;
}

TEST(CliStop, SignalDuringWriteKeepsTheWrittenUnitsAndEndsWithoutReport) {
  struct Case {
    int signal;
    bool json;
  };
  for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGHUP, false}}) {
    SCOPED_TRACE(c.signal == SIGINT ? "SIGINT" : c.signal == SIGHUP ? "SIGHUP" : "SIGTERM with --json");
    TempFolder folder;
    const std::string dir = folder.target().string();
    // Large enough that the write is far from done when the signal comes.
    const uint64_t amountMB = std::min<uint64_t>(4096, FreeMB(folder.target()) / 4);
    ASSERT_GE(amountMB, 64u) << "too little free space for this test";

    std::vector<std::string> args{"write", "--system-disk", dir, "--mb", std::to_string(amountMB)};
    if (c.json) args.push_back("--json");
    CliProcess process(args, folder.output());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TestFileBytes(folder.target()) < 2 * MBYTE) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the write did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(::kill(process.pid(), c.signal), 0);
    const CliResult result = process.Wait();

    // Ended by itself after the stop, not killed by the signal.
    ASSERT_EQ(result.killedBy, 0);
    ASSERT_EQ(result.status, kExitStopped) << result.err;
    EXPECT_EQ(result.err.find("Zandrel v1.4"), std::string::npos) << result.err;
    const uint64_t written = TestFileBytes(folder.target());
    EXPECT_EQ(written % MBYTE, 0u) << "a unit was cut";
    EXPECT_LT(written, amountMB * MBYTE) << "the write was not stopped";
    if (c.json) {
      const auto document = nlohmann::json::parse(result.out);
      EXPECT_EQ(document["result"], "stopped");
      EXPECT_EQ(document["report"], nullptr);
      EXPECT_EQ(document["phases"]["write"]["mbytes"], written / MBYTE);
      EXPECT_EQ(document["phases"]["verify"]["started"], false);
    } else {
      EXPECT_EQ(result.out, "");
    }

    // What was written is a complete set whose every sector is intact.
    const CliResult verify = RunCli({"verify", dir, "--json"}, folder.output());
    ASSERT_EQ(verify.status, kExitOk) << verify.err;
    const auto document = nlohmann::json::parse(verify.out);
    EXPECT_EQ(document["amount_mb"], written / MBYTE);
    EXPECT_EQ(document["sectors"]["ok"], written / MBYTE * SECTORS_PER_UNIT);
  }
}

}  // namespace
}  // namespace zandrel::cli::test
