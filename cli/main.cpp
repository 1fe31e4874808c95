// zandrel-cli: the write-and-verify test from a terminal or a script.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "engine/lang.h"

int main(int argc, char** argv) {
  zandrel::cli::PrepareConsole();
  // UTF-8 on every system (Windows hands the program its command line in
  // UTF-16).
  std::vector<std::string> arguments = zandrel::cli::Utf8Arguments(argc, argv);
  std::vector<char*> utf8Argv;
  for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
  utf8Argv.push_back(nullptr);
  int exitStatus = 0;
  const auto options = zandrel::cli::ParseCommandLine(static_cast<int>(arguments.size()),
                                                      utf8Argv.data(), &exitStatus);
  if (!options) return exitStatus;
  zandrel::g_language = options->language == "ru" ? 1 : 0;
  exitStatus = zandrel::cli::RunCommand(*options);
  std::fflush(stdout);
  return exitStatus;
}
