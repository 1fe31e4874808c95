// zandrel-cli: the write-and-verify test from a terminal or a script.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "engine/lang.h"

int main(int argc, char** argv) {
  // A closed stdout must not kill a running test: writes to it fail with
  // EPIPE instead, and the end says that the report was lost.
  std::signal(SIGPIPE, SIG_IGN);
  int exitStatus = 0;
  const auto options = zandrel::cli::ParseCommandLine(argc, argv, &exitStatus);
  if (!options) return exitStatus;
  zandrel::g_language = options->language == "ru" ? 1 : 0;
  exitStatus = zandrel::cli::RunCommand(*options);
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "%s\n",
                 zandrel::cli::OutputLostText(error != 0 ? std::strerror(error) : "?").c_str());
    return zandrel::cli::kExitOutputLost;
  }
  return exitStatus;
}
