// Units and reserved MByte values shared by all subsystems.
#pragma once

#include <cstdint>

namespace zandrel {

constexpr uint64_t KBYTE = uint64_t{1} << 10;
constexpr uint64_t MBYTE = uint64_t{1} << 20;
constexpr uint64_t GBYTE = uint64_t{1} << 30;
constexpr uint64_t TBYTE = uint64_t{1} << 40;

constexpr uint64_t SECTOR_BYTES = 512;
constexpr uint64_t UNIT_BYTES = MBYTE;                     // one write or read unit
constexpr uint64_t SECTORS_PER_UNIT = UNIT_BYTES / SECTOR_BYTES;  // 2048
constexpr uint64_t FILE_BYTES = GBYTE;                     // every test file but the last

// The volume of the target could not be queried.
constexpr uint64_t MBYTES_UNKNOWN = ~uint64_t{0};
// The test-file set has files of wrong length.
constexpr uint64_t MBYTES_BADFILES = ~uint64_t{1};

}  // namespace zandrel
