/*
 * Drives the job's sector classifier directly. The fixture fills the job's buffer with one MByte
 * of test data for offset kBase, and each test damages chosen sectors of it. A test then
 * classifies one sector through TestJobProbe, or the whole buffer through CheckBuffer, and reads
 * the counters back from Snapshot. The table test reuses one fixture for all its cases, so before
 * each case it resets the buffer, the counters and the foreign offsets itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

// A job whose buffer holds one MByte of test data at kBase; tests change
// sectors of it and classify.
class Classification : public ::testing::Test {
 public:  // the case table reaches the helpers
  // 5 MByte: kBase + 3 * 512 is the offset that sector 3's data is written for.
  static constexpr uint64_t kBase = 5 * MBYTE;

  // m_volume is declared before m_job, so it is built before m_job is built from it.
  Classification() : m_volume(GBYTE), m_job(m_volume) { m_job.FillPattern(kBase); }

  unsigned char* Sector(uint64_t i) { return m_job.Buffer() + i * 512; }
  // Words views a sector as 64 words of 64 bits; word 0 is its first 8 bytes.
  const uint64_t* Words(uint64_t i) { return reinterpret_cast<const uint64_t*>(Sector(i)); }
  void CopyPattern(uint64_t i, uint64_t foreignOffset) {
    // Masking with ~(MBYTE - 1) rounds foreignOffset down to the start of its MByte, with MBYTE a
    // power of two, and % MBYTE finds the sector within that MByte. For 0x400 that is MByte 0,
    // 1024 bytes in, which is the data written for offset 0x400.
    std::memcpy(Sector(i), PatternData(foreignOffset & ~(MBYTE - 1), 1).data() + foreignOffset % MBYTE, 512);
  }
  // XOR with mask, so the number of set bits in mask is the number of bits changed.
  void Flip(uint64_t i, uint64_t byte, unsigned char mask) { Sector(i)[byte] ^= mask; }

  SimVolume m_volume;
  CTestJob m_job;
};

TEST_F(Classification, EachSectorLandsInTheClassItsContentDemands) {
  enum Class { kOk, kOverwritten, kSlight, kCorrupted };
  struct Case {
    const char* what;
    std::function<void(Classification&)> change;  // on sector 3
    Class expected;
  };
  const std::vector<Case> cases = {
      {"untouched", [](Classification&) {}, kOk},
      {"7 bits over several words",
       [](Classification& t) {
         // Bits flipped: 1 + 2 + 3 + 1 = 7, in bytes 9, 100, 200 and 511, which are words 1, 12,
         // 25 and 63; 7 bits still count as slight.
         t.Flip(3, 9, 0x01); t.Flip(3, 100, 0x81); t.Flip(3, 200, 0x07); t.Flip(3, 511, 0x40);
       },
       kSlight},
      {"8 bits over several words",
       [](Classification& t) {
         // Byte 9 now flips 2 bits, making 8 in all, and that crosses into corrupted, as 8 bits in
         // one word also do.
         t.Flip(3, 9, 0x03); t.Flip(3, 100, 0x81); t.Flip(3, 200, 0x07); t.Flip(3, 511, 0x40);
       },
       kCorrupted},
      {"8 bits in one word", [](Classification& t) { t.Flip(3, 16, 0xFF); }, kCorrupted},
      {"1 bit in word 0", [](Classification& t) { t.Flip(3, 0, 0x01); }, kSlight},
      {"the pattern of offset 0", [](Classification& t) { t.CopyPattern(3, 0); }, kOverwritten},
      {"a foreign pattern with one flipped bit",
       [](Classification& t) { t.CopyPattern(3, 0x400); t.Flip(3, 300, 0x10); },
       kCorrupted},
      {"all zeros", [](Classification& t) { std::memset(t.Sector(3), 0, 512); }, kCorrupted},
      {"word 0 correct, the rest of another sector",
       [](Classification& t) {
         // Word 0 is saved first because CopyPattern overwrites it. Putting it back leaves a
         // correct start on another sector's body, which must pass neither as slight nor as
         // overwritten.
         const uint64_t word0 = t.Words(3)[0];
         t.CopyPattern(3, 0x400);
         std::memcpy(t.Sector(3), &word0, 8);
       },
       kCorrupted},
      {"foreign word 0 that is no sector offset",
       [](Classification& t) {
         t.CopyPattern(3, 0x200);
         // 0x201 is 513, not a multiple of 512, so it names no sector start and the sector cannot
         // be taken for an overwritten one.
         const uint64_t word0 = 0x201;
         std::memcpy(t.Sector(3), &word0, 8);
       },
       kCorrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer, the counters and the set of foreign offsets are reset for each case; otherwise a
    // previous case's change and counts would carry into this one.
    m_job.FillPattern(kBase);
    TestJobProbe::Progress(m_job) = TestProgress();
    TestJobProbe::Classifier(m_job).ForeignOffsets().Clear();
    c.change(*this);
    // Only sector 3 is classified, against its own offset, so exactly one class counter should
    // move.
    TestJobProbe::Classifier(m_job).ClassifySector(Words(3), kBase + 3 * 512);
    const TestProgress p = m_job.Snapshot();
    EXPECT_EQ(p.m_sectorsOk, c.expected == kOk ? 1u : 0u);
    EXPECT_EQ(p.m_sectorsOverwritten, c.expected == kOverwritten ? 1u : 0u);
    EXPECT_EQ(p.m_sectorsSlightlyChanged, c.expected == kSlight ? 1u : 0u);
    EXPECT_EQ(p.m_sectorsCorrupted, c.expected == kCorrupted ? 1u : 0u);
    // In this single-sector table an overwritten sector also counts once as aliased.
    EXPECT_EQ(p.m_sectorsAliased, c.expected == kOverwritten ? 1u : 0u);
    // m_errorFound is set for every class except ok.
    EXPECT_EQ(p.m_errorFound, c.expected != kOk);
  }
}

TEST_F(Classification, ABufferOfGoodSectorsLeavesTheFirstErrorAlone) {
  m_job.CheckBuffer(kBase);
  const TestProgress p = m_job.Snapshot();
  // 1 MByte holds 2048 sectors of 512 bytes, all of them ok.
  EXPECT_EQ(p.m_sectorsOk, 2048u);
  EXPECT_FALSE(p.m_errorFound);
}

TEST_F(Classification, FirstWrongWordOfThePassIsRecorded) {
  m_job.FillPattern(0);
  const uint64_t expected = Words(1)[5];
  // Byte 42 is byte 2 of word 5 of sector 1, which gives offset 512 + 40 = 0x228. In a
  // little-endian word, byte 2 holds bits 16–23, hence the 0x30 << 16 in the found value. The 2
  // flipped bits make the sector slight.
  Flip(1, 5 * 8 + 2, 0x30);
  Flip(7, 0, 0xFF);  // a later wrong sector leaves the record alone
  m_job.CheckBuffer(0);
  const TestProgress p = m_job.Snapshot();
  ASSERT_TRUE(p.m_errorFound);
  EXPECT_EQ(p.m_firstErrorOffset, 0x228u);
  EXPECT_EQ(p.m_firstErrorExpected, expected);
  EXPECT_EQ(p.m_firstErrorFound, expected ^ (uint64_t{0x30} << 16));
  // 2048 sectors minus the 2 damaged ones.
  EXPECT_EQ(p.m_sectorsOk, 2046u);
  EXPECT_EQ(p.m_sectorsSlightlyChanged, 1u);
  EXPECT_EQ(p.m_sectorsCorrupted, 1u);
}

TEST_F(Classification, OneForeignOffsetInTwoPlacesIsOneAliasedSector) {
  // Sectors 10 and 20 both hold the data written for 0x7000000, and sector 30 holds the data
  // written for 0x400.
  CopyPattern(10, 0x7000000);
  CopyPattern(20, 0x7000000);
  CopyPattern(30, 0x400);
  m_job.CheckBuffer(kBase);
  const TestProgress p = m_job.Snapshot();
  // All three sectors count as overwritten, but only the two sharing one foreign offset count as
  // aliased; 2048 - 3 leaves 2045 ok.
  EXPECT_EQ(p.m_sectorsOverwritten, 3u);
  EXPECT_EQ(p.m_sectorsAliased, 2u);
  EXPECT_EQ(p.m_sectorsOk, 2045u);
  // Each foreign offset is kept once, here in ascending order.
  EXPECT_EQ(TestJobProbe::Classifier(m_job).ForeignOffsets().Offsets(), (std::vector<uint64_t>{0x400, 0x7000000}));
}

}  // namespace
}  // namespace zandrel::testing
