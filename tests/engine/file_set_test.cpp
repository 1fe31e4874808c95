/*
 * Checks how a job names its test files and measures its set, on the simulated volume and on a
 * real temporary folder: file names, the data found, what counts as no test file, capacity and
 * free space in whole MByte, the notice for a partial amount, and what PrepareRun resets or keeps.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run/start_checks.h"
#include "run/target_status.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(TestFileSet, NamesUseOneSeparatorAndDecimalNumbers) {
  struct Case {
    const char* dir;
    uint64_t n;
    const char* name;
  };
  // A separator is added only when the folder does not already end in '/'; the largest uint64
  // appears in full decimal.
  const std::vector<Case> cases = {
      {"/media/stick/", 1, "/media/stick/1.zdl"},
      {"/media/stick", 1, "/media/stick/1.zdl"},
      {"/media/stick", 10, "/media/stick/10.zdl"},
      {"/", 7, "/7.zdl"},
      {"/media/stick\\", 2, "/media/stick\\/2.zdl"},  // only the platform's separator counts
      {"/m", 18446744073709551615ULL, "/m/18446744073709551615.zdl"},
  };
  SimVolume volume(GBYTE);
  CTestJob job(volume);
  for (const Case& c : cases) {
    job.SetTargetDir(c.dir);
    EXPECT_EQ(job.TestFileName(c.n), c.name);
  }
}

TEST(TestFileSet, DataAmountAndPresenceOnARealFolder) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint64_t>> files;  // number, length (sparse)
    uint64_t dataMB;
    bool filesExist;
  };
  const uint64_t G = GBYTE;
  // The set runs 1.zdl, 2.zdl and on, up to the first gap; the full files add 1024 MByte each and
  // the last its own size: 1024 + 1024 + 100 = 2148, and 1024 + 2048 = 3072. A short file before
  // another, or a length of no whole MByte, gives MBYTES_BADFILES; a set lacking 1.zdl gives 0 yet
  // counts as present.
  const std::vector<Case> cases = {
      {"empty folder", {}, 0, false},
      {"two full files and 100 MByte", {{1, G}, {2, G}, {3, 100 * MBYTE}}, 2148, true},
      {"a gap ends the set", {{1, G}, {3, G}}, 1024, true},
      {"a short file followed by another", {{1, 500 * MBYTE}, {2, G}}, MBYTES_BADFILES, true},
      {"a length of no whole MByte", {{1, MBYTE + 1}}, MBYTES_BADFILES, true},
      {"an empty file 1", {{1, 0}}, 0, true},
      {"a last file of 2 GByte", {{1, G}, {2, 2 * G}}, 3072, true},
      {"no file 1", {{2, G}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, removed at the end of the iteration, so no case sees
    // another's files.
    TempDir dir(fs::temp_directory_path().string());
    for (const auto& [n, length] : c.files) {
      const fs::path file = fs::path(dir.path()) / (std::to_string(n) + ".zdl");
      std::ofstream(file).close();
      // resize_file extends without writing data, so gigabyte files cost little where the file
      // system supports sparse files.
      fs::resize_file(file, length);
    }
    // SystemPlatform is the real file system here, not a SimVolume.
    CTestJob job(SystemPlatform());
    job.SetTargetDir(dir.path().c_str());
    EXPECT_EQ(job.GetTestDataMB(), c.dataMB);
    EXPECT_EQ(job.TestFilesExist(), c.filesExist);
  }
}

// What is no test file in the place of 2.zdl beside a complete 1.zdl: the
// verify could not open it, so the status does not offer the set and a
// verify is refused, instead of "1024 MByte" and then a failure.
TEST(TestFileSet, StatusAndVerifyAgreeOnANameThatIsNoTestFile) {
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
#ifndef _WIN32  // links and pipes of this kind are POSIX's
      {"symbolic link to 1.zdl", [](const fs::path& p) { fs::create_symlink("1.zdl", p); }},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
#endif
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    TempDir dir(fs::temp_directory_path().string());
    const fs::path first = fs::path(dir.path()) / "1.zdl";
    std::ofstream(first).close();
    fs::resize_file(first, GBYTE);
    make(fs::path(dir.path()) / "2.zdl");
    CTestJob job(SystemPlatform());
    job.SetTargetDir(dir.path().c_str());
    // A non-file 2.zdl makes the set bad instead of 1024 MByte, so the status and the start check
    // agree.
    EXPECT_EQ(job.GetTestDataMB(), MBYTES_BADFILES);
    const TargetStatus status = QueryTargetStatus(job);
    EXPECT_EQ(status.outcome, TargetOutcome::kDeleteFiles) << status.statusLine;
    // This verify request is refused, matching the status that asks for the files to be deleted.
    EXPECT_TRUE(CheckStart(job, StartRequest{false, true, 0}).Refused());
  }
}

TEST(TestFileSet, CapacityIsRoundedDownToWholeMByte) {
  SimVolume volume(16000000000ULL);
  volume.AddFolder(kStick);
  CTestJob job(volume);
  job.SetTargetDir(kStick);
  // 16,000,000,000 / 1,048,576 = 15258.79, rounded down to 15258; the new volume is entirely free.
  EXPECT_EQ(job.GetCapacityMB(), 15258u);
  EXPECT_EQ(job.GetFreeMB(), 15258u);
  volume.SetVolumeQueryFails(true);
  // A failed volume query gives MBYTES_UNKNOWN, not 0.
  EXPECT_EQ(job.GetCapacityMB(), MBYTES_UNKNOWN);
  EXPECT_EQ(job.GetFreeMB(), MBYTES_UNKNOWN);
}

TEST(TestFileSet, NoticeOnlyWhenTheAmountIsNotTheWholeVolume) {
  struct Case {
    int32_t language;
    uint64_t amountMB;
    bool queryFails;
    std::optional<std::string> notice;
  };
  // Language 5 yields the German text; an amount equal to the capacity, or an unknown capacity,
  // leaves no notice at all.
  const std::vector<Case> cases = {
      {0, 7620, false, "Achtung: Nur 7620 von 7633 MByte getestet.\r\n"},
      {1, 7620, false, "Внимание: Только 7620 из 7633 МБайт проверено.\r\n"},
      {5, 0, false, "Achtung: Nur 0 von 7633 MByte getestet.\r\n"},
      {0, 7633, false, std::nullopt},
      {1, 7620, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amountMB);
    LanguageScope language(c.language);
    SimStick stick(7633 * MBYTE);
    // A stale notice that each case must either replace or clear.
    stick.job.SetNoticeText("old notice");
    stick.volume.SetVolumeQueryFails(c.queryFails);
    stick.job.SetTestAmount(c.amountMB);
    EXPECT_EQ(stick.job.RequestedMB(), c.amountMB);
    EXPECT_EQ(stick.job.NoticeText(), c.notice);
  }
}

TEST(PrepareRun, AmountZeroMeasuresTheFreeSpaceAndANonzeroAmountStays) {
  SimStick stick(100 * MBYTE + 4096);
  stick.volume.PutFile("/stick/other.bin", std::vector<unsigned char>(10 * MBYTE));
  stick.job.SetErrorText("failure of the last run");
  // Leftovers of an earlier run, which PrepareRun partly resets.
  TestJobProbe::Progress(stick.job).m_writeStarted = true;
  TestJobProbe::Progress(stick.job).m_verifyStarted = true;
  TestJobProbe::Progress(stick.job).m_errorFound = true;
  TestJobProbe::Progress(stick.job).m_sectorsOk = 42;
  TestJobProbe::SetWithoutDirectIo(stick.job);

  stick.job.PrepareRun({.amountMB = 0, .write = true, .verify = true});
  EXPECT_TRUE(stick.job.UseAllSpace());
  // 100 MByte + 4096 bytes, less the 10 MByte file, leaves 90 MByte + 4096 bytes free, rounded
  // down to 90.
  EXPECT_EQ(stick.job.RequestedMB(), 90u);  // rounded down
  // Write plus verify counts the amount twice: 2 × 90 = 180.
  EXPECT_EQ(stick.job.Snapshot().m_totalMB, 180u);
  EXPECT_EQ(stick.job.NoticeText(), "Achtung: Nur 90 von 100 MByte getestet.\r\n");
  EXPECT_FALSE(stick.job.ErrorText().has_value());
  // PrepareRun clears the without-direct-I/O flag set above.
  EXPECT_FALSE(stick.job.WithoutDirectIo());
  const TestProgress progress = stick.job.Snapshot();
  EXPECT_FALSE(progress.m_writeStarted);
  EXPECT_FALSE(progress.m_verifyStarted);
  EXPECT_FALSE(progress.m_errorFound);
  EXPECT_EQ(progress.m_sectorsOk, 42u);  // the last run's figures stay until a phase resets them

  stick.job.PrepareRun({.amountMB = 50, .write = false, .verify = true});
  EXPECT_FALSE(stick.job.UseAllSpace());
  EXPECT_EQ(stick.job.RequestedMB(), 50u);
  EXPECT_EQ(stick.job.Snapshot().m_totalMB, 50u);  // verify only
  EXPECT_EQ(stick.job.NoticeText(), "Achtung: Nur 50 von 100 MByte getestet.\r\n");

  // An unknown free space never becomes an amount; the run refuses it.
  stick.volume.SetVolumeQueryFails(true);
  stick.job.PrepareRun({.amountMB = 0, .write = false, .verify = true});
  // An amount of 0 asks for the free space; when that is unknown the amount stays 0, which the run
  // refuses.
  EXPECT_EQ(stick.job.RequestedMB(), 0u);
}

}  // namespace
}  // namespace zandrel::testing
