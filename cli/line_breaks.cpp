/*
 * Drops each "\r" that directly precedes "\n": "a\r\nb\r" becomes "a\nb\r".
 */
#include "cli/line_breaks.h"

namespace zandrel::cli {

std::string ToUnixLineBreaks(std::string_view text) {
  std::string out;
  // The result is never longer than the input.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace zandrel::cli
