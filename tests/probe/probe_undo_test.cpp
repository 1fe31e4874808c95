// Interrupted probes are undone by the next start; a journal of another
// device is refused and nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include "probe/probe.h"
#include "probe/sim_block_device.h"

namespace zandrel::probe {
namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;

class ProbeUndo : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("zandrel-probe-undo-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  static SimKind Kind(SimKind::Behaviour b) {
    SimKind k;
    k.behaviour = b;
    k.claimedBlocks = 256 * kGiB / 512;
    k.realBlocks = 7'812'500;
    k.cacheBytes = 2 * kMiB;
    return k;
  }
  static void PutUserData(SimBlockDevice& dev) {
    std::vector<uint8_t> block(512);
    for (uint64_t b = 0; b < 4096; b += 3) {
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(b + i);
      dev.Preload(b, block.data());
    }
  }
  // A small flush keeps the journal files small; the cache is smaller still.
  static ProbeOptions Small() {
    ProbeOptions o;
    o.flushBytes = 4 * kMiB;
    return o;
  }
  std::string JournalPath() const { return (m_dir / "probe-journal-sim").string(); }

  std::filesystem::path m_dir;
  const DeviceIdentity m_id{256 * kGiB / 512, 512, "Sim Stick", "SIM0001"};
};

// Killed after N writes, in every phase of a probe (saving, stamping,
// flushing, narrowing down, undoing): the next probe finds the file
// journal, undoes it and probes again.
TEST_F(ProbeUndo, AKilledProbeIsUndoneByTheNextOne) {
  for (SimKind::Behaviour b : {SimKind::kWrap, SimKind::kDrop, SimKind::kCache}) {
    for (uint64_t killAt : {0ull, 1ull, 4000ull, 8191ull, 8192ull, 8195ull, 8215ull, 8230ull, 8240ull, 12000ull, 16300ull, 16420ull, 16440ull, 30000ull}) {
      SimBlockDevice dev(Kind(b));
      PutUserData(dev);
      const uint64_t before = dev.ContentHash();
      SCOPED_TRACE(Describe(Kind(b)) + " killed after " + std::to_string(killAt) + " writes");
      {
        auto journal = OpenFileJournal(JournalPath());
        ProbeOptions kill = Small();
        kill.killAfterWrites = killAt;
        const ProbeResult r = RunProbe(dev, *journal, m_id, kill);
        if (r.verdict != Verdict::kKilled) {
          EXPECT_TRUE(r.restored);  // the probe ended before the kill
          continue;
        }
        EXPECT_TRUE(std::filesystem::exists(JournalPath()));
      }
      auto journal = OpenFileJournal(JournalPath());
      const ProbeResult again = RunProbe(dev, *journal, m_id, Small());
      EXPECT_TRUE(again.restoredEarlier);
      EXPECT_TRUE(again.restored);
      EXPECT_TRUE(IsCounterfeit(again.verdict));
      EXPECT_FALSE(std::filesystem::exists(JournalPath()));
      EXPECT_EQ(dev.ContentHash(), before);
    }
  }
}

// Killed again while undoing: the journal stays until the undo is whole.
TEST_F(ProbeUndo, AKilledUndoIsUndoneByTheNextStart) {
  SimBlockDevice dev(Kind(SimKind::kWrap));
  PutUserData(dev);
  const uint64_t before = dev.ContentHash();
  auto journal = OpenFileJournal(JournalPath());
  ProbeOptions kill = Small();
  kill.killAfterWrites = 5000;
  ASSERT_EQ(RunProbe(dev, *journal, m_id, kill).verdict, Verdict::kKilled);
  kill.killAfterWrites = 3;
  ASSERT_EQ(RunProbe(dev, *journal, m_id, kill).verdict, Verdict::kKilled);
  const ProbeResult undo = UndoEarlierProbe(dev, *journal, m_id);
  EXPECT_EQ(undo.verdict, Verdict::kGenuine);
  EXPECT_TRUE(undo.restoredEarlier);
  EXPECT_EQ(dev.ContentHash(), before);
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

// A Ctrl+C stops the probe; what it wrote is undone first.
TEST_F(ProbeUndo, AStopRequestRestoresBeforeEnding) {
  SimBlockDevice dev(Kind(SimKind::kDrop));
  PutUserData(dev);
  const uint64_t before = dev.ContentHash();
  std::atomic<bool> stop{false};
  ProbeOptions options = Small();
  options.stop = &stop;
  options.onPhase = [&](int phase) {
    if (phase == static_cast<int>(ProbePhase::kReading)) stop = true;
  };
  auto journal = OpenFileJournal(JournalPath());
  const ProbeResult r = RunProbe(dev, *journal, m_id, options);
  EXPECT_EQ(r.verdict, Verdict::kStopped);
  EXPECT_TRUE(r.restored);
  EXPECT_EQ(dev.ContentHash(), before);
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

// The journal of one device, offered to another: to one with another serial,
// to one that says the same but holds other data, and a damaged file.
TEST_F(ProbeUndo, AJournalOfAnotherDeviceIsRefused) {
  {
    SimBlockDevice first(Kind(SimKind::kWrap));
    PutUserData(first);
    auto journal = OpenFileJournal(JournalPath());
    ProbeOptions kill = Small();
    kill.killAfterWrites = 5000;
    ASSERT_EQ(RunProbe(first, *journal, m_id, kill).verdict, Verdict::kKilled);
  }
  SimBlockDevice other(Kind(SimKind::kWrap));  // no user data: block 0 differs
  const uint64_t before = other.ContentHash();
  DeviceIdentity otherSerial = m_id;
  otherSerial.serial = "SIM0002";
  auto journal = OpenFileJournal(JournalPath());
  EXPECT_EQ(RunProbe(other, *journal, otherSerial, Small()).verdict, Verdict::kForeignJournal);
  EXPECT_EQ(RunProbe(other, *journal, m_id, Small()).verdict, Verdict::kForeignJournal);
  EXPECT_EQ(UndoEarlierProbe(other, *journal, m_id).verdict, Verdict::kForeignJournal);
  EXPECT_EQ(other.ContentHash(), before);
  EXPECT_TRUE(std::filesystem::exists(JournalPath()));

  std::filesystem::resize_file(JournalPath(), 20);
  SimBlockDevice same(Kind(SimKind::kWrap));
  PutUserData(same);
  EXPECT_EQ(RunProbe(same, *journal, m_id, Small()).verdict, Verdict::kForeignJournal);
}

}  // namespace
}  // namespace zandrel::probe
