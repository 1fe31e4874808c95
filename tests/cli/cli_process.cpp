/*
 * Starts the built command-line program with posix_spawn and waits for it. Its stdout goes to a
 * file, to /dev/full or to a pipe that nobody reads, and its stderr always goes to a file; Wait
 * reads both back into a CliResult. TempFolder gives each case a fresh mkdtemp folder with target
 * and output inside and removes the whole tree at destruction. RunCli joins CliProcess and Wait,
 * while ListFolder, WriteZeros and ReadWholeFile prepare a target and compare it before and after
 * a run.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Declared for posix_spawn, which hands this environment to the child.
extern char** environ;

namespace zandrel::cli::test {

TempFolder::TempFolder() {
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-cli-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_root = pattern;
  m_target = m_root / "target";
  m_output = m_root / "output";
  std::filesystem::create_directory(m_target);
  std::filesystem::create_directory(m_output);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

CliProcess::CliProcess(const std::vector<std::string>& args, const std::filesystem::path& outputDir,
                       StdoutTo stdoutTo)
    : m_outPath(outputDir / "stdout"), m_errPath(outputDir / "stderr") {
  std::vector<std::string> argv_strings{ZANDREL_CLI_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into argv_strings, which lives until the constructor ends, after
  // posix_spawn.
  for (auto& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeEnds[2] = {-1, -1};
  switch (stdoutTo) {
    case StdoutTo::kFile:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_outPath.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case StdoutTo::kFullDevice:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case StdoutTo::kClosedPipe:
      // Both ends are close-on-exec; the write end still reaches the child because dup2 onto
      // stdout gives a descriptor without that flag.
      if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      ::close(pipeEnds[0]);  // nobody will ever read
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int error = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With its reading end closed before, no reader is left, so the child's writes to stdout meet
  // EPIPE or SIGPIPE.
  if (pipeEnds[1] != -1) ::close(pipeEnds[1]);
  if (error != 0) throw std::runtime_error("cannot start " + argv_strings[0]);
}

CliProcess::~CliProcess() {
  // Only a child that Wait has not collected is still running here; it is killed and reaped.
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    int ignored = 0;
    ::waitpid(m_pid, &ignored, 0);
  }
}

CliResult CliProcess::Wait() {
  CliResult result;
  int raw = 0;
  while (::waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
  // On a normal exit killedBy stays 0; after a signal status stays -1.
  if (WIFEXITED(raw)) {
    result.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    result.killedBy = WTERMSIG(raw);
  }
  // With stdout on /dev/full or the pipe, no stdout file is created, and reading the missing file
  // yields an empty string.
  result.out = ReadWholeFile(m_outPath);
  result.err = ReadWholeFile(m_errPath);
  return result;
}

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& outputDir,
                 StdoutTo stdoutTo) {
  return CliProcess(args, outputDir, stdoutTo).Wait();
}

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Entries that are not regular files count as size 0, so a subfolder shows as "name:0".
    const auto size = entry.is_regular_file() ? entry.file_size() : 0;
    entries.push_back(entry.path().filename().string() + ":" + std::to_string(size));
  }
  // The order of directory_iterator is unspecified, and sorting makes two listings comparable with
  // ==.
  std::sort(entries.begin(), entries.end());
  return entries;
}

void WriteZeros(const std::filesystem::path& path, uint64_t bytes) {
  std::ofstream file(path, std::ios::binary);
  const std::string block(4096, '\0');
  // Writes whole 4096-byte blocks and one shorter rest: 4097 bytes give 4096 then 1, and 0 bytes
  // give an empty file.
  for (uint64_t left = bytes; left > 0;) {
    const uint64_t n = std::min<uint64_t>(left, block.size());
    file.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace zandrel::cli::test
