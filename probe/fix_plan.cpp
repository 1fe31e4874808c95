/*
 * Plans one partition from the real capacity and writes it as an sfdisk script.
 */
#include "probe/fix_plan.h"

namespace zandrel::probe {

std::optional<FixPlan> PlanFix(uint64_t realBytes) {
  constexpr uint64_t kMB = 1ull << 20;
  // For 8,000,000,000 real bytes, end is 7629 MiB and the size is 7628 MiB, so the plan is FAT32.
  const uint64_t start = kMB, end = realBytes / kMB * kMB;
  if (end < start + 64 * kMB) return std::nullopt;  // FAT32 wants more
  FixPlan plan{start, end - start, ""};
  plan.fileSystem = plan.bytes <= 32'000'000'000ull ? "FAT32" : "exFAT";
  return plan;
}

std::string SfdiskScript(const FixPlan& plan, uint32_t blockSize) {
  const uint64_t start = plan.startByte / blockSize, size = plan.bytes / blockSize;
  // GPT is used once the last block lies beyond what a 32-bit DOS entry can hold.
  const bool gpt = start + size > 0xFFFFFFFFull;
  // 0x0c FAT32 (LBA), 0x07 exFAT; on GPT both are Microsoft basic data.
  const std::string type = gpt ? "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7" : plan.fileSystem == "FAT32" ? "c" : "7";
  return std::string("label: ") + (gpt ? "gpt" : "dos") + "\nstart=" + std::to_string(start) +
         ", size=" + std::to_string(size) + ", type=" + type + "\n";
}

}  // namespace zandrel::probe
