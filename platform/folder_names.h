// The rules for names inside a Folder, the same on every backend.
#pragma once

#include <string_view>

namespace zandrel {

// A name that stays directly in its folder: not empty, not "." or "..", and
// without a separator of any system ('/', '\', and the ':' of a Windows
// drive or stream).
bool IsPlainName(std::string_view name);

// True when `name` ends in "." + `extension`, compared without regard to the
// case of ASCII letters, as the pattern "*.zdl" matches: ".zdl" itself
// included, "1.zdlx" not.
bool HasExtension(std::string_view name, std::string_view extension);

}  // namespace zandrel
