// The probe against every kind of simulated device, claimed sizes up to
// 16 TiB: the verdict, the real capacity within 1 MByte, and the device
// the same afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "probe/probe.h"
#include "probe/sim_block_device.h"

namespace zandrel::probe {
namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kTiB = 1ull << 40;

// A user's partition table and a few files, so that "unchanged" means
// something.
void PutUserData(SimBlockDevice& dev, uint64_t realBlocks) {
  std::vector<uint8_t> block(dev.BlockSize());
  for (uint64_t b : {uint64_t{0}, uint64_t{1}, uint64_t{2048}, realBlocks / 2, realBlocks - 1}) {
    if (b >= realBlocks) continue;
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(b * 7 + i * 13);
    dev.Preload(b, block.data());
  }
}

DeviceIdentity IdentityOf(const SimBlockDevice& dev, const std::string& serial = "SIM0001") {
  return {dev.BlockCount(), dev.BlockSize(), "Sim Stick", serial};
}

struct Case {
  SimKind::Behaviour behaviour;
  uint64_t claimedBytes;
  uint64_t realBytes;
  SimKind::Lost lost = SimKind::kZeros;
  uint32_t blockSize = 512;
};

Verdict Expected(SimKind::Behaviour b) {
  switch (b) {
    case SimKind::kGenuine: return Verdict::kGenuine;
    case SimKind::kWrap: return Verdict::kWrapAround;
    case SimKind::kDrop: return Verdict::kDroppedWrites;
    case SimKind::kCache: return Verdict::kCacheOnly;
    case SimKind::kReadErrors:
    case SimKind::kTimeout: return Verdict::kReadErrors;
  }
  return Verdict::kUnfinished;
}

std::vector<Case> Cases() {
  const uint64_t B = 512;
  std::vector<Case> cases;
  const SimKind::Behaviour fakes[] = {SimKind::kWrap, SimKind::kDrop, SimKind::kCache, SimKind::kReadErrors,
                                      SimKind::kTimeout};
  struct Size {
    uint64_t claimed, real;
  };
  const Size sizes[] = {
      {16 * kTiB, 64 * kGiB},              // power of two
      {16 * kTiB, 16 * kTiB - B},          // off by one block
      {1 * kTiB, 60'000'000 * B + 7 * B},  // not a power of two, not MByte aligned
      {1 * kTiB, 64 * kGiB + B},           // one block past a power of two
      {64 * kGiB, 7'812'500 * B},          // a "4 GB" stick's real size
      {1 * kGiB, 3 * kMiB + 5 * B},        // smaller than one sample spacing
      {32 * kMiB, 31 * kMiB},              // tiny
  };
  for (SimKind::Behaviour f : fakes)
    for (const Size& s : sizes) cases.push_back({f, s.claimed, s.real});
  for (SimKind::Lost lost : {SimKind::kOnes, SimKind::kStale}) {
    cases.push_back({SimKind::kDrop, 2 * kTiB, 29 * kGiB + 3 * kMiB, lost});
    cases.push_back({SimKind::kCache, 256 * kGiB, 31'116'288 * B, lost});
  }
  for (uint64_t claimed : {16 * kTiB, 1 * kTiB, 8 * kGiB + 4096, 32 * kMiB})
    cases.push_back({SimKind::kGenuine, claimed, claimed});
  cases.push_back({SimKind::kWrap, 2 * kTiB, 128 * kGiB, SimKind::kZeros, 4096});
  cases.push_back({SimKind::kDrop, 2 * kTiB, 100 * kGiB + 4096, SimKind::kZeros, 4096});
  return cases;
}

// Probes one simulated device; a slow one (latency) gets a cheap stick's
// rates, so that the probe chooses its samples from the measured cost.
ProbeResult CheckCase(const Case& c, double latency = 0) {
  SimKind kind;
  kind.latency = latency;
  if (latency > 0) {
    kind.readRate = 20e6;
    kind.writeRate = 10e6;
  }
  kind.behaviour = c.behaviour;
  kind.blockSize = c.blockSize;
  kind.claimedBlocks = c.claimedBytes / c.blockSize;
  kind.realBlocks = c.realBytes / c.blockSize;
  kind.lost = c.lost;
  kind.cacheBytes = 8 * kMiB;
  SimBlockDevice dev(kind);
  SCOPED_TRACE(Describe(kind));
  PutUserData(dev, kind.realBlocks);
  const uint64_t before = dev.ContentHash();

  MemoryJournal journal;
  const ProbeResult r = RunProbe(dev, journal, IdentityOf(dev), ProbeOptions{});

  EXPECT_EQ(r.verdict, Expected(c.behaviour));
  EXPECT_EQ(r.claimedBytes, c.claimedBytes);
  const uint64_t real = kind.realBlocks * c.blockSize;
  EXPECT_LE(r.realBytes, real);
  EXPECT_LE(real - r.realBytes, kMiB) << r.realBytes;
  if (c.behaviour != SimKind::kGenuine) {
    EXPECT_GE(r.firstBadByte, real);
    EXPECT_LE(r.firstBadByte - real, kMiB) << r.firstBadByte;
  }
  if (c.behaviour == SimKind::kWrap) {
    EXPECT_EQ(r.realBytes, real);
    EXPECT_EQ(r.wrapFromByte - r.wrapOntoByte, real);
  }
  if (c.behaviour == SimKind::kDrop) {
    const BlockSeen::Kind lostAs[] = {BlockSeen::kZeros, BlockSeen::kOnes, BlockSeen::kOther};
    EXPECT_EQ(r.lostAs, lostAs[c.lost]);
  }
  if (c.behaviour == SimKind::kTimeout) {
    EXPECT_EQ(r.failure.kind, IoStatus::kTimeout);
  }
  EXPECT_GT(r.blocksWritten, 0u);
  EXPECT_GT(r.blocksRead, 0u);
  EXPECT_TRUE(r.restored);
  EXPECT_FALSE(journal.exists());
  EXPECT_EQ(dev.ContentHash(), before);
  return r;
}

class ProbeKinds : public testing::TestWithParam<Case> {};

TEST_P(ProbeKinds, FindsTheRealCapacityAndLeavesTheDeviceAsItWas) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, ProbeKinds, testing::ValuesIn(Cases()));

// On a slow stick the probe takes fewer samples and stops reading the low
// region at the first wrap it can confirm; the answers stay exact, also
// where the real size is below one sample spacing.
TEST(Probe, SlowSticksGetTheSameAnswers) {
  const uint64_t B = 512;
  const Case cases[] = {
      {SimKind::kWrap, 1 * kTiB, 64 * kGiB},
      {SimKind::kWrap, 1 * kTiB, 62'500'000'000 - 7 * B},
      {SimKind::kWrap, 1 * kTiB, 700 * kGiB + B},
      {SimKind::kWrap, 64 * kGiB, 7'812'500 * B},
      {SimKind::kWrap, 16 * kGiB, 3 * kMiB + 5 * B},
      {SimKind::kDrop, 256 * kGiB, 16 * kGiB + 3 * B},
      {SimKind::kCache, 16 * kGiB, kGiB - B},
      {SimKind::kGenuine, 256 * kGiB, 256 * kGiB},
  };
  for (double latency : {0.002, 0.020})
    for (const Case& c : cases) {
      const ProbeResult r = CheckCase(c, latency);
      // The stick: 1 TiB claimed, about 64 GiB real, wrapping.
      if (c.behaviour == SimKind::kWrap && c.claimedBytes == kTiB && c.realBytes < 65 * kGiB) {
        EXPECT_LT(r.seconds, 60) << latency;
      }
    }
}

// The time comes from the device's clock: a slow device's latency adds up.
TEST(Probe, ReportsTheTimeOfASlowDevice) {
  SimKind kind;
  kind.behaviour = SimKind::kWrap;
  kind.claimedBlocks = kTiB / 512;
  kind.realBlocks = 64 * kGiB / 512;
  kind.latency = 0.005;
  SimBlockDevice dev(kind);
  MemoryJournal journal;
  const ProbeResult r = RunProbe(dev, journal, IdentityOf(dev), ProbeOptions{});
  EXPECT_EQ(r.verdict, Verdict::kWrapAround);
  EXPECT_NEAR(r.seconds, static_cast<double>(dev.requests()) * kind.latency, 1e-6);
}

// A stamp left by an earlier run is not this run's: a wrap device still
// showing one must not pass.
TEST(Stamp, TellsOwnFromOtherRunsAndDamage) {
  const RunId a = NewRunId(), b = NewRunId();
  ASSERT_FALSE(a == b);
  std::vector<uint8_t> block(512);
  MakeStamp(a, 42, 512, block.data());
  EXPECT_EQ(Inspect(a, 42, block.data(), 512).kind, BlockSeen::kOwnStamp);
  const BlockSeen other = Inspect(a, 7, block.data(), 512);
  EXPECT_EQ(other.kind, BlockSeen::kOtherStamp);
  EXPECT_EQ(other.stampedBlock, 42u);
  EXPECT_EQ(Inspect(b, 42, block.data(), 512).kind, BlockSeen::kOther);
  block[300] ^= 1;
  EXPECT_EQ(Inspect(a, 42, block.data(), 512).kind, BlockSeen::kOther);
  std::memset(block.data(), 0xFF, block.size());
  EXPECT_EQ(Inspect(a, 42, block.data(), 512).kind, BlockSeen::kOnes);
}

}  // namespace
}  // namespace zandrel::probe
