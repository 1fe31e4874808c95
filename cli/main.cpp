// zandrel-cli: the write-and-verify test from a terminal or a script.
#include <cstdio>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "engine/lang.h"

int main(int argc, char** argv) {
  int exitStatus = 0;
  const auto options = zandrel::cli::ParseCommandLine(argc, argv, &exitStatus);
  if (!options) return exitStatus;
  zandrel::g_language = options->language == "ru" ? 1 : 0;
  exitStatus = zandrel::cli::RunCommand(*options);
  std::fflush(stdout);
  return exitStatus;
}
