/*
 * Scans GetLogicalDrives' mask from C: upward and asks `removable` only for letters that are
 * present; mask 0x1C with only E: removable gives "E:\".
 */
#include "dialog_logic/removable_drive.h"

namespace zandrel {

std::optional<std::string> FirstRemovableDrive(uint32_t logicalDrives,
                                               const std::function<bool(char letter)>& removable) {
  for (int bit = 2; bit < 26; ++bit) {
    const char letter = static_cast<char>('A' + bit);
    if ((logicalDrives >> bit & 1u) != 0 && removable(letter)) return std::string{letter, ':', '\\'};
  }
  return std::nullopt;
}

}  // namespace zandrel
