/*
 * Checks the pattern that FillPattern writes into its one-MByte buffer. Word 0 of each 512-byte
 * sector holds the sector's test data offset. Each following word is the previous one times 2^32 +
 * 15, plus 17, modulo 2^64. Each word lies in the sector least significant byte first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

// Builds the word from the eight bytes at byteInBuffer, taking the first byte as the least
// significant, so the result does not depend on the host's byte order.
uint64_t WordAt(const CTestJob& job, uint64_t byteInBuffer) {
  uint64_t word = 0;
  for (int b = 7; b >= 0; --b) word = (word << 8) | job.Buffer()[byteInBuffer + static_cast<uint64_t>(b)];
  return word;
}

struct WorkedValue {
  uint64_t offset;
  int word;
  uint64_t value;
  std::vector<unsigned char> bytes;  // as they lie in the sector
};

TEST(Pattern, WorkedValuesAsTheyLieInTheSector) {
  const std::vector<WorkedValue> cases = {
      {0, 0, 0x0000000000000000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0, 1, 0x0000000000000011, {0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0, 2, 0x0000001100000110, {0x10, 0x01, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00}},
      {512, 0, 0x0000000000000200, {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {512, 1, 0x0000020000001E11, {0x11, 0x1E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00}},
      {GBYTE, 0, 0x0000000040000000, {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00}},
      {GBYTE, 1, 0x40000003C0000011, {0x11, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00, 0x40}},
  };
  SimVolume volume(GBYTE);
  CTestJob job(volume);
  for (const WorkedValue& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " word " << c.word);
    // Rounds down to the MByte where the buffer starts. Offset 512 gives unit 0 and at = 512 +
    // word * 8. Offset GBYTE gives unit GBYTE and at = word * 8.
    const uint64_t unit = c.offset & ~(MBYTE - 1);
    job.FillPattern(unit);
    const uint64_t at = (c.offset - unit) + static_cast<uint64_t>(c.word) * 8;
    // For offset 512, word 1: 512 * (2^32 + 15) + 17 = 0x20000000000 + 0x1E00 + 0x11, which is
    // 0x0000020000001E11.
    EXPECT_EQ(WordAt(job, at), c.value);
    EXPECT_EQ(0, std::memcmp(job.Buffer() + at, c.bytes.data(), 8));
  }
}

TEST(Pattern, BuffersContinueEachOtherAcrossTheFourGByteCarry) {
  SimVolume volume(GBYTE);
  CTestJob job(volume);
  const uint64_t fourG = uint64_t{1} << 32;

  job.FillPattern(fourG - MBYTE);
  EXPECT_EQ(WordAt(job, MBYTE - 512), fourG - 512);  // last sector of the buffer
  const std::vector<unsigned char> before(job.Buffer(), job.Buffer() + MBYTE);
  EXPECT_EQ(before, PatternData(fourG - MBYTE, 1));

  job.FillPattern(fourG);
  EXPECT_EQ(WordAt(job, 0), fourG);  // the carry reaches the upper half
  // 2^32 * (2^32 + 15) + 17 modulo 2^64: the recurrence works on all 64 bits.
  EXPECT_EQ(WordAt(job, 8), 0xF00000011ULL);
  EXPECT_EQ(WordAt(job, 512), fourG + 512);
  const std::vector<unsigned char> after(job.Buffer(), job.Buffer() + MBYTE);
  EXPECT_EQ(after, PatternData(fourG, 1));
}

}  // namespace
}  // namespace zandrel::testing
