// zandrel-cli: the write-and-verify test from a terminal or a script.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "engine/test_job.h"
#include "platform/platform.h"
#include "texts/texts.h"

int main(int argc, char** argv) {
  zandrel::cli::PrepareConsole();
#ifdef SIGPIPE
  // A closed stdout must not kill a running test: writes to it fail with
  // EPIPE instead, and the end says that the report was lost.
  std::signal(SIGPIPE, SIG_IGN);
#endif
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
  zandrel::SetLanguage(zandrel::cli::LanguageNumber(options->language));
  {
    // The program's one test job, on the real file system.
    zandrel::CTestJob job(zandrel::SystemPlatform());
    exitStatus = zandrel::cli::RunCommand(job, *options);
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    zandrel::cli::WriteText(
        stderr, zandrel::cli::OutputLostText(zandrel::cli::OutputErrorText(error)) + "\n");
    return zandrel::cli::kExitOutputLost;
  }
  return exitStatus;
}
