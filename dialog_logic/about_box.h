// The About box's texts: the caption by g_language, the rest in English,
// the same in every language.
#pragma once

#include <string>

namespace zandrel {

struct AboutBoxState {
  std::string caption;    // "Info über Zandrel", "About Zandrel"
  std::string nameLine;   // "Zandrel, Version 1.4, ..." with the project's version
  std::string copyrightLine;
  std::string creditLine;  // names the toolkit the view is built with
  std::string okText;      // IDOK
};

// `toolkit`: what the view is built with, e.g. "Qt".
AboutBoxState AboutBox(const std::string& toolkit);

}  // namespace zandrel
