// The refusals before a probe, from real mount and swap lines.
#include <gtest/gtest.h>

#include "probe/device_safety.h"

namespace zandrel::probe {
namespace {

// Lines in /proc/self/mountinfo form: the third field is the mounted device's major:minor and the
// fifth is the mount point, with a space written as \040. After " - " come the type and the
// source. The btrfs line lists 0:35, not 8:66, so only its source /dev/sde2 ties it to a disk.
const char* const kMounts =
    "22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "25 22 0:21 / /proc rw - proc proc rw\n"
    "40 22 8:33 / /media/anna/MY\\040STICK rw,nosuid - vfat /dev/sdc1 rw\n"
    "41 22 253:0 / /boot rw - ext4 /dev/mapper/vg-boot rw\n"
    "42 22 0:35 /@home /home rw - btrfs /dev/sde2 rw\n";
// Lines in /proc/swaps form, with a header line first. The swap partition appears only by its
// path.
const char* const kSwaps =
    "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
    "/dev/sdd2                               partition\t1048572\t\t0\t\t-2\n";

// An empty refusal means the probe may go ahead. The detail is the text that the refusal must
// carry.
struct Case {
  const char* what;
  DeviceFacts facts;
  std::optional<SafetyRefusal::Reason> refusal;
  const char* detail;
};

TEST(DeviceSafety, RefusesWhatHoldsDataInUse) {
  // The LVM case shows matching through a holder: dm-0 is 253:0, which the /boot line mounts, so
  // the disk is refused as a system disk with detail "/boot".
  const Case cases[] = {
      {"a free stick", {"sdb", "8:16", true, true, false, {{"sdb1", "8:17"}}, {}}, std::nullopt, ""},
      {"a loop device", {"loop3", "7:3", true, true, false, {}, {}}, std::nullopt, ""},
      {"not a block device", {"zero", "", false, false, false, {}, {}}, SafetyRefusal::kNotBlockDevice, "zero"},
      {"a partition", {"sdb1", "8:17", true, false, false, {}, {}}, SafetyRefusal::kNotWholeDisk, "sdb1"},
      {"the system disk", {"vda", "254:0", true, true, false, {{"vda1", "254:1"}}, {}}, SafetyRefusal::kSystemDisk, "/"},
      {"a mounted partition",
       {"sdc", "8:32", true, true, false, {{"sdc1", "8:33"}}, {}}, SafetyRefusal::kMounted, "/media/anna/MY STICK"},
      {"mounted by name only",
       {"sde", "8:64", true, true, false, {{"sde2", "8:66"}}, {}}, SafetyRefusal::kMounted, "/home"},
      {"a swap partition", {"sdd", "8:48", true, true, false, {{"sdd2", "8:50"}}, {}}, SafetyRefusal::kSwap, "/dev/sdd2"},
      {"LVM holding /boot",
       {"sdf", "8:80", true, true, false, {{"sdf1", "8:81"}}, {{"dm-0", "253:0"}}}, SafetyRefusal::kSystemDisk, "/boot"},
      {"part of an md array",
       {"sdg", "8:96", true, true, false, {{"sdg1", "8:97"}}, {{"md0", "9:0"}}}, SafetyRefusal::kHeld, "md0"},
      {"read-only", {"sdh", "8:112", true, true, true, {}, {}}, SafetyRefusal::kReadOnly, "sdh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = CheckProbeSafety(c.facts, kMounts, kSwaps);
    // This is checked first so that the dereferences below only run when a refusal exists.
    ASSERT_EQ(r.has_value(), c.refusal.has_value());
    if (!r) continue;
    EXPECT_EQ(r->reason, *c.refusal);
    EXPECT_EQ(r->detail, c.detail);
  }
}

}  // namespace
}  // namespace zandrel::probe
