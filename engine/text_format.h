// printf-style formatting of the system's texts, type-safe: a format chosen
// at run time by g_language converts each argument by its real type, so a
// mismatch can never read past an argument or print garbage.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <fmt/printf.h>

namespace zandrel {

namespace detail {
// One of the second language's texts spells "%lld" with a third 'l'; the
// printf family reads that as a conversion of its own. Normalise it.
std::string NormaliseFormat(std::string_view format);
}  // namespace detail

template <typename... Args>
std::string FormatText(std::string_view format, const Args&... args) {
  return fmt::sprintf(detail::NormaliseFormat(format), args...);
}

}  // namespace zandrel
