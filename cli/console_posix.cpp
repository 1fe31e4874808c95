/*
 * POSIX side of the console channels: no setup is needed, and text and arguments pass through byte
 * for byte because they are already UTF-8.
 */
#include <unistd.h>

#include <cstring>

#include "cli/console.h"

namespace zandrel::cli {

void PrepareConsole() {}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

std::string OutputErrorText(int error) { return error != 0 ? std::strerror(error) : "?"; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace zandrel::cli
