// Queued transfers: what the engine relies on from every backend's queue,
// io_uring and threads alike.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/platform.h"
#include "platform/system_services.h"
#include "platform/transfer_queue.h"
#include "tests/platform/test_backends.h"
#include "tests/platform/path_calls.h"

namespace zandrel::testing {
namespace {

constexpr size_t kUnit = size_t{1} << 20;
using Kind = TransferQueue::Kind;
using Done = TransferQueue::Done;

class QueueContract : public ::testing::TestWithParam<BackendFactory> {
 protected:
  void SetUp() override { m_backend = GetParam().make(); }
  Platform& platform() { return m_backend->platform(); }
  TestBackend& backend() { return *m_backend; }
  std::string PathOf(const std::string& name) const { return m_backend->Folder() + "/" + name; }

  // Units 0 .. count-1 of `data`, concatenated.
  static std::vector<unsigned char> Units(uint64_t count) {
    std::vector<unsigned char> all;
    for (uint64_t i = 0; i < count; ++i) {
      const std::vector<unsigned char> unit = Unit(kUnit, i);
      all.insert(all.end(), unit.begin(), unit.end());
    }
    return all;
  }

  // Writes units 0 .. count-1 through a queue of `depth`, never more in
  // flight than that; `cancelAt`: Cancel once this many were submitted.
  // Returns the results by unit.
  static std::map<uint64_t, Done> WriteUnits(File& file, uint64_t count, size_t depth,
                                             unsigned char* buffers,
                                             uint64_t cancelAt = ~uint64_t{0}) {
    std::map<uint64_t, Done> results;
    std::unique_ptr<TransferQueue> queue = file.Queue(depth);
    EXPECT_EQ(queue->Depth(), depth);
    size_t inFlight = 0;
    for (uint64_t i = 0; i < count; ++i) {
      // The buffer of unit i - depth is free once that unit came back; the
      // units finish in any order.
      while (i >= depth && results.count(i - depth) == 0) {
        const Done done = queue->WaitOne();
        results[done.tag] = done;
        --inFlight;
      }
      unsigned char* buffer = buffers + (i % depth) * kUnit;
      std::memcpy(buffer, Unit(kUnit, i).data(), kUnit);
      queue->Submit(Kind::kWrite, buffer, kUnit, i * kUnit, i);
      ++inFlight;
      if (i + 1 == cancelAt) queue->Cancel();
    }
    while (inFlight > 0) {
      const Done done = queue->WaitOne();
      results[done.tag] = done;
      --inFlight;
    }
    return results;
  }

  // Units counted the engine's way: in order, up to the first not written.
  static uint64_t CountedInOrder(const std::map<uint64_t, Done>& results) {
    uint64_t counted = 0;
    while (results.count(counted) && results.at(counted).ok) ++counted;
    return counted;
  }

 private:
  std::unique_ptr<TestBackend> m_backend;
};

TEST_P(QueueContract, QueuedWritesAndReadsMatchTheOneByOneTransfers) {
  PageBuffer buffers = AllocateTransferBuffer(4 * kUnit);
  SystemError err;
  std::unique_ptr<File> file = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  const auto written = WriteUnits(*file, 6, 4, buffers.get());
  EXPECT_EQ(CountedInOrder(written), 6u);
  for (const auto& [unit, done] : written) EXPECT_EQ(done.got, kUnit) << unit;
  ASSERT_TRUE(file->Flush(&err));
  ASSERT_TRUE(file->Close(&err));
  file.reset();
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), Units(6));

  // Reads come back under their own tags into their own buffers; past the
  // end they bring nothing, across it a part.
  std::vector<unsigned char> shortFile = Units(2);
  shortFile.resize(kUnit + kUnit / 2);
  backend().MakeFile(PathOf("2.zdl"), shortFile);
  struct Case {
    const char* name;
    uint64_t units;
    std::vector<size_t> got;
  };
  const Case cases[] = {
      {"1.zdl", 8, {kUnit, kUnit, kUnit, kUnit, kUnit, kUnit, 0, 0}},
      {"2.zdl", 3, {kUnit, kUnit / 2, 0}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> in = OpenExistingAt(platform(), PathOf(c.name), &err);
    ASSERT_NE(in, nullptr) << c.name;
    // One buffer per unit, so every unit's data can be checked afterwards.
    PageBuffer target = AllocateTransferBuffer(c.units * kUnit);
    std::map<uint64_t, Done> read;
    {
      std::unique_ptr<TransferQueue> queue = in->Queue(3);
      for (uint64_t i = 0; i < c.units; ++i) {
        if (i >= 3) {
          const Done done = queue->WaitOne();
          read[done.tag] = done;
        }
        queue->Submit(Kind::kRead, target.get() + i * kUnit, kUnit, i * kUnit, i);
      }
      while (read.size() < c.units) {
        const Done done = queue->WaitOne();
        read[done.tag] = done;
      }
    }
    for (uint64_t i = 0; i < c.units; ++i) {
      SCOPED_TRACE(std::string(c.name) + " unit " + std::to_string(i));
      ASSERT_TRUE(read[i].ok);
      ASSERT_EQ(read[i].got, c.got[i]);
      const std::vector<unsigned char> expected = Unit(kUnit, i);
      EXPECT_EQ(std::memcmp(target.get() + i * kUnit, expected.data(), read[i].got), 0);
    }
  }
}

TEST_P(QueueContract, ACancelledQueueLeavesExactlyTheUnitsCountedInOrder) {
  PageBuffer buffers = AllocateTransferBuffer(4 * kUnit);
  SystemError err;
  std::unique_ptr<File> file = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  const auto written = WriteUnits(*file, 4, 4, buffers.get(), /*cancelAt=*/4);
  for (const auto& [unit, done] : written) EXPECT_TRUE(done.ok || done.skipped) << unit;
  const uint64_t counted = CountedInOrder(written);
  file.reset();
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), Units(counted));
}

TEST_P(QueueContract, AFailedWriteBehindOthersCutsTheFileBackToIt) {
  if (!backend().LimitFileSize(2 * kUnit)) GTEST_SKIP() << "no way to make a write fail here";
  PageBuffer buffers = AllocateTransferBuffer(4 * kUnit);
  SystemError err;
  std::unique_ptr<File> file = CreateNewAt(platform(), PathOf("1.zdl"), &err);
  ASSERT_NE(file, nullptr);
  auto written = WriteUnits(*file, 4, 4, buffers.get());
  EXPECT_EQ(CountedInOrder(written), 2u);
  EXPECT_FALSE(written[2].skipped);
  EXPECT_NE(written[2].err.condition, ErrorCondition::kNone);
  EXPECT_FALSE(written[3].ok);
  file.reset();
  EXPECT_EQ(backend().Content(PathOf("1.zdl")), Units(2));
}

INSTANTIATE_TEST_SUITE_P(Backends, QueueContract, ::testing::ValuesIn(QueueBackends()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace zandrel::testing
