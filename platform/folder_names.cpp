/*
 * Checks names inside a Folder with plain character tests, and compares extensions by ASCII case
 * only.
 */
#include "platform/folder_names.h"

namespace zandrel {

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

bool HasExtension(std::string_view name, std::string_view extension) {
  // Leaves room for the dot: "zdl" alone fails against the extension "zdl", while ".zdl" passes.
  if (name.size() < extension.size() + 1) return false;
  const std::string_view tail = name.substr(name.size() - extension.size());
  if (name[name.size() - extension.size() - 1] != '.') return false;
  // Folds only A to Z, so every other byte, UTF-8 included, must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < extension.size(); ++i) {
    if (lower(tail[i]) != lower(extension[i])) return false;
  }
  return true;
}

}  // namespace zandrel
