// A run on the real file system through direct I/O, in a folder beside the
// tests (the build tree lies on a disk; a temporary folder may be in memory).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(RealMedium, WriteVerifyThenFindAByteChangedBetweenRuns) {
  TempDir dir(fs::current_path().string());
  CTestJob job(SystemPlatform());
  job.SetTargetDir(dir.path().c_str());
  DoneCounter done;

  job.PrepareRun({.amountMB = 1025, .write = true, .verify = true});
  ASSERT_EQ(WorkerThreadProc(&job, &done), 0) << job.ErrorText().value_or("");
  EXPECT_FALSE(job.WithoutDirectIo()) << "this filesystem refused direct I/O";
  EXPECT_EQ(fs::file_size(dir.path() + "/1.zdl"), GBYTE);
  EXPECT_EQ(fs::file_size(dir.path() + "/2.zdl"), MBYTE);
  TestProgress p = job.Snapshot();
  EXPECT_EQ(p.m_writtenMB, 1025u);
  EXPECT_EQ(p.m_sectorsOk, 1025u * 2048);
  EXPECT_FALSE(p.m_errorFound);
  ASSERT_EQ(job.GetTestDataMB(), 1025u);

  // Flip the lowest bit of byte 0x12345 of file 2: word 40 of the sector at
  // test data offset 1 GByte + 0x12200, its byte 5.
  const uint64_t position = 0x12345;
  {
    std::fstream file(dir.path() + "/2.zdl", std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(position));
    const int old = file.get();
    file.seekp(static_cast<std::streamoff>(position));
    file.put(static_cast<char>(old ^ 0x01));
  }
  uint64_t expected = GBYTE + 0x12200;
  for (int k = 1; k <= 40; ++k) expected = expected * 0x10000000FULL + 17;

  job.PrepareRun({.amountMB = job.GetTestDataMB(), .write = false, .verify = true});
  ASSERT_EQ(WorkerThreadProc(&job, &done), 0) << job.ErrorText().value_or("");
  EXPECT_EQ(done.Count(), 2);
  p = job.Snapshot();
  EXPECT_EQ(p.m_sectorsOk, 1025u * 2048 - 1);
  EXPECT_EQ(p.m_sectorsSlightlyChanged, 1u);
  ASSERT_TRUE(p.m_errorFound);
  EXPECT_EQ(p.m_firstErrorOffset, GBYTE + 0x12200 + 40 * 8);
  EXPECT_EQ(p.m_firstErrorExpected, expected);
  EXPECT_EQ(p.m_firstErrorFound, expected ^ (uint64_t{1} << 40));
}

}  // namespace
}  // namespace zandrel::testing
