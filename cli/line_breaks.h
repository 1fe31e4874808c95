// The system's texts end their lines in "\r\n"; a terminal and a script
// expect "\n".
#pragma once

#include <string>
#include <string_view>

namespace zandrel::cli {

// Replaces every "\r\n" by "\n"; a lone '\r' stays.
std::string ToUnixLineBreaks(std::string_view text);

}  // namespace zandrel::cli
