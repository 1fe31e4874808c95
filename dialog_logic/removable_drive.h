// Where the Windows folder chooser opens before a target is chosen: the
// first removable drive, since that is what a user tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zandrel {

// `logicalDrives` is GetLogicalDrives' mask (bit 0 for A:); `removable`
// tells whether a drive letter's type is DRIVE_REMOVABLE. A: and B: are
// left out: floppy drives report the same type, and asking an empty one
// would wait for a disk. Returns the root ("E:\") of the first removable
// drive from C: on, or nothing.
std::optional<std::string> FirstRemovableDrive(uint32_t logicalDrives,
                                               const std::function<bool(char letter)>& removable);

}  // namespace zandrel
