// The partition --fix gives a counterfeit: inside the real capacity, aligned
// to 1 MByte, the file system by size, the table sfdisk is given.
#include <gtest/gtest.h>

#include "probe/fix_plan.h"

namespace zandrel::probe {
namespace {

constexpr uint64_t kMB = 1ull << 20;

TEST(FixPlan, EndsBelowTheRealCapacityWithTheFileSystemOfItsSize) {
  struct Case {
    uint64_t real;
    uint64_t bytes;  // 0: refused
    const char* fileSystem;
  } const cases[] = {
      {100 * kMB, 99 * kMB, "FAT32"},
      {100 * kMB - 1, 98 * kMB, "FAT32"},           // never past the real end
      {7'812'500ull * 512, 3813 * kMB, "FAT32"},    // a "4 GB" stick
      {32'000'000'000ull + kMB, 30517 * kMB, "FAT32"},  // 32 GB of partition: still FAT32
      {32'002'000'000ull, 30518 * kMB, "exFAT"},
      {64ull << 30, (64ull << 30) - kMB, "exFAT"},
      {65 * kMB - 1, 0, ""},                        // too small for FAT32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.real);
    const std::optional<FixPlan> plan = PlanFix(c.real);
    if (c.bytes == 0) {
      EXPECT_FALSE(plan);
      continue;
    }
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->startByte, kMB);
    EXPECT_EQ(plan->bytes, c.bytes);
    EXPECT_LE(plan->startByte + plan->bytes, c.real);
    EXPECT_EQ(plan->fileSystem, c.fileSystem);
  }
}

TEST(FixPlan, SfdiskGetsSectorsAndTheTypeOfTheFileSystem) {
  EXPECT_EQ(SfdiskScript(*PlanFix(100 * kMB), 512), "label: dos\nstart=2048, size=202752, type=c\n");
  EXPECT_EQ(SfdiskScript(*PlanFix(64ull << 30), 4096), "label: dos\nstart=256, size=16776960, type=7\n");
  // Past 2^32 sectors an MBR cannot say where the partition ends.
  EXPECT_EQ(SfdiskScript(*PlanFix(3ull << 40), 512),
            "label: gpt\nstart=2048, size=6442448896, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n");
}

}  // namespace
}  // namespace zandrel::probe
