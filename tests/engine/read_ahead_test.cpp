#include "engine/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/system_services.h"

namespace zandrel::testing {
namespace {

constexpr size_t kUnit = 4096;

// A file of `units` units whose unit u holds u in its first bytes. Unit 0
// and every third unit are slow, so later reads finish before earlier ones;
// a read of `failing` fails with EIO.
class SlowFile final : public File {
 public:
  SlowFile(uint64_t units, uint64_t failing) : m_units(units), m_failing(failing) {}
  ~SlowFile() override { EXPECT_EQ(m_inFlight, 0); }

  bool Read(void* buffer, size_t len, uint64_t offset, size_t* got, SystemError* err) override {
    ++m_inFlight;
    const uint64_t unit = offset / len;
    if (unit % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    bool ok = true;
    *got = 0;
    if (unit == m_failing) {
      *err = SystemError{ErrorCondition::kIoError, EIO};
      ok = false;
    } else if (unit < m_units) {
      std::memcpy(buffer, &unit, sizeof unit);
      *got = len;
    }
    --m_inFlight;
    uint64_t seen = m_furthest;
    while (unit > seen && !m_furthest.compare_exchange_weak(seen, unit)) {
    }
    return ok;
  }
  // The furthest unit a read reached.
  uint64_t Furthest() const { return m_furthest; }
  bool Write(const void*, size_t, SystemError*) override { return false; }
  bool Flush(SystemError*) override { return true; }
  bool Close(SystemError*) override { return true; }
  bool Size(uint64_t* bytes, SystemError*) override {
    *bytes = m_units * kUnit;
    return true;
  }
  bool IsDirect() const override { return true; }

 private:
  const uint64_t m_units;
  const uint64_t m_failing;
  std::atomic<int> m_inFlight{0};
  std::atomic<uint64_t> m_furthest{0};
};

struct Handed {
  std::vector<uint64_t> units;  // the marker of every unit handed over
  bool ended = false;           // a unit with nothing came
  int failedAt = -1;            // position of a failed unit
};

Handed ReadAll(File& file, size_t bufferCount) {
  PageBuffer block = AllocatePages(bufferCount * kUnit);
  std::vector<unsigned char*> buffers;
  for (size_t i = 0; i < bufferCount; ++i) buffers.push_back(block.get() + i * kUnit);
  Handed handed;
  ReadAhead reads(file, buffers, kUnit);
  for (int i = 0; i < 40; ++i) {
    const ReadAhead::Unit& unit = reads.Next();
    if (!unit.ok) {
      EXPECT_EQ(unit.err.code, uint32_t{EIO});
      handed.failedAt = i;
      break;
    }
    if (unit.got == 0) {
      handed.ended = true;
      break;
    }
    EXPECT_EQ(unit.got, kUnit);
    uint64_t marker = 0;
    std::memcpy(&marker, unit.data, sizeof marker);
    handed.units.push_back(marker);
    reads.Advance();
  }
  return handed;  // the ReadAhead waits for its reads before the file goes
}

TEST(ReadAhead, HandsOverUnitsInFileOrderWhateverOrderTheReadsFinish) {
  for (size_t buffers : {1, 2, 4}) {
    SCOPED_TRACE(buffers);
    SlowFile file(7, UINT64_MAX);
    const Handed handed = ReadAll(file, buffers);
    EXPECT_EQ(handed.units, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(handed.ended);
  }
}

TEST(ReadAhead, AFailedReadComesAtItsPlaceAfterTheUnitsBeforeIt) {
  // Units 3 and 4 are read ahead of the failed unit 2 and are never handed over.
  for (size_t buffers : {1, 4}) {
    SCOPED_TRACE(buffers);
    SlowFile file(7, 2);
    const Handed handed = ReadAll(file, buffers);
    EXPECT_EQ(handed.units, (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(handed.failedAt, 2);
  }
}

// A stop waits only for the reads already on their way: none starts after
// it, neither when the worker hands a buffer back nor when one comes in.
TEST(ReadAhead, NoReadStartsOnceAStopIsRequested) {
  SlowFile file(20, UINT64_MAX);
  PageBuffer block = AllocatePages(4 * kUnit);
  std::vector<unsigned char*> buffers;
  for (size_t i = 0; i < 4; ++i) buffers.push_back(block.get() + i * kUnit);
  std::atomic<bool> stop{false};
  {
    // A budget of an hour: once unit 0 came in, units 1 to 3 start too.
    ReadAhead reads(file, buffers, kUnit, [&] { return stop.load(); }, TickFrequency() * 3600);
    EXPECT_TRUE(reads.Next().ok);
    ASSERT_EQ(reads.Allowed(), 4u);
    stop = true;
    reads.Advance();
    EXPECT_TRUE(reads.Next().ok);
    reads.Advance();
    // Time for any read started after the stop to reach the file before
    // the ReadAhead goes and cancels what has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LE(file.Furthest(), 3u);
}

}  // namespace
}  // namespace zandrel::testing
