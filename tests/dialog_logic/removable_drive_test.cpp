// Where the Windows folder chooser opens: the first removable drive from C:
// on, never a floppy drive's letter.
#include "dialog_logic/removable_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel::testing {
namespace {

uint32_t Mask(const std::string& letters) {
  uint32_t mask = 0;
  for (const char letter : letters) mask |= 1u << (letter - 'A');
  return mask;
}

TEST(RemovableDrive, FirstRemovableDriveFromC) {
  struct Case {
    const char* name;
    std::string present;
    std::string removable;  // of the letters, whether present or not
    std::optional<std::string> start;
  };
  const std::vector<Case> cases = {
      {"no drive removable", "CD", "", std::nullopt},
      {"one stick", "CDE", "E", "E:\\"},
      {"two sticks: the first", "CEGH", "HG", "G:\\"},
      {"a floppy drive is not a stick", "ABC", "AB", std::nullopt},
      {"a floppy drive and a stick", "ACF", "AF", "F:\\"},
      {"a removable type without the drive present", "CD", "E", std::nullopt},
      {"the last letter", "CZ", "Z", "Z:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto removable = [&c](char letter) { return c.removable.find(letter) != std::string::npos; };
    EXPECT_EQ(FirstRemovableDrive(Mask(c.present), removable), c.start);
  }
}

}  // namespace
}  // namespace zandrel::testing
