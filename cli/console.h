// The program's text channels: arguments in, texts out, all UTF-8 inside.
// A Windows console takes UTF-16 (WriteConsoleW) and hands over its command
// line in UTF-16; POSIX terminals and every redirected stream take the UTF-8
// bytes as they are.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel::cli {

// Call once at the start, before any output: redirected streams carry the
// texts' bytes unchanged (no "\n" to "\r\n" translation on Windows).
void PrepareConsole();

// True when `stream` is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// Writes UTF-8 `text` to `stream` as the terminal or file behind it needs.
void WriteText(std::FILE* stream, std::string_view text);

// Why writing to a stream failed, in the system's words: `error` is the
// errno that the failed call left (0 when it left none). On Windows the C
// library keeps the system's own code beside it, which also names a full
// disk where errno stays 0. "?" when neither says anything.
std::string OutputErrorText(int error);

// The command line as UTF-8 strings, the program's name first.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace zandrel::cli
