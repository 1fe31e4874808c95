// Runs the built zandrel-cli as a child process with its stdout and stderr
// captured, and gives each test a temporary folder of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zandrel::cli::test {

struct CliResult {
  int status = -1;      // exit status; -1 when a signal ended the process
  int killedBy = 0;     // the signal that ended the process, or 0
  std::string out;
  std::string err;
};

// A new folder under the system's temporary directory with two folders in
// it: `target` (the folder under test) and a private one for captured
// output. Removed with everything in it at destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& target() const { return m_target; }
  const std::filesystem::path& output() const { return m_output; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_target;
  std::filesystem::path m_output;
};

// Where the child's stdout goes.
enum class StdoutTo {
  kFile,        // a file in the output folder, read back by Wait
  kFullDevice,  // /dev/full: every write fails with ENOSPC
  kClosedPipe,  // a pipe whose reading end is closed: EPIPE, SIGPIPE
};

class CliProcess {
 public:
  // Starts zandrel-cli with `args`; stdout and stderr go to files in
  // `outputDir`.
  CliProcess(const std::vector<std::string>& args, const std::filesystem::path& outputDir,
             StdoutTo stdoutTo = StdoutTo::kFile);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // Waits for the end and collects the output.
  CliResult Wait();

 private:
  pid_t m_pid = -1;
  std::filesystem::path m_outPath;
  std::filesystem::path m_errPath;
};

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& outputDir,
                 StdoutTo stdoutTo = StdoutTo::kFile);

// Files of a folder, sorted by name, with their sizes: "1.zdl:1048576".
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// Writes `bytes` zero bytes to `path` (a fabricated test file).
void WriteZeros(const std::filesystem::path& path, uint64_t bytes);

std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace zandrel::cli::test
