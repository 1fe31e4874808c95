// The report and status texts are UTF-8; the Win32 controls take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace zandrel {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace zandrel
