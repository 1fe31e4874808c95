// `zandrel-cli probe --fix`: the partition a counterfeit gets so that it
// becomes an honest smaller stick. Pure planning; the command line program
// runs sfdisk and mkfs with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zandrel::probe {

struct FixPlan {
  uint64_t startByte = 0;
  uint64_t bytes = 0;
  std::string fileSystem;  // "FAT32" or "exFAT"
};

// One partition from 1 MByte up to `realBytes` rounded down to 1 MByte, so
// that it ends below the first address that lost data; FAT32 up to 32 GB,
// exFAT above (what sticks of that size come with). Nothing below 64 MByte.
std::optional<FixPlan> PlanFix(uint64_t realBytes);

// The sfdisk script of the plan, in sectors of `blockSize`: an MBR ("dos")
// table where the partition ends within 2^32 sectors, else GPT.
std::string SfdiskScript(const FixPlan& plan, uint32_t blockSize);

}  // namespace zandrel::probe
