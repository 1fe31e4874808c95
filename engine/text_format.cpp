/*
 * Copies the format and turns each "%llld" into "%lld", scanning left to right past each match.
 */
#include "engine/text_format.h"

namespace zandrel::detail {

std::string NormaliseFormat(std::string_view format) {
  std::string out(format);
  for (size_t pos = 0; (pos = out.find("%llld", pos)) != std::string::npos;) {
    out.erase(pos + 1, 1);
    pos += 4;
  }
  return out;
}

}  // namespace zandrel::detail
