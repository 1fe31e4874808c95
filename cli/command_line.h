// The command line of zandrel-cli, parsed with CLI11:
//   zandrel-cli [--lang de|ru] [--json] write  DIR [--mb N] [--endless]
//                                              [--stop-at-first-sign] [--speed-csv FILE]
//   zandrel-cli [--lang de|ru] [--json] verify DIR [--endless] [--speed-csv FILE]
//   zandrel-cli [--lang de|ru] [--json] status DIR
//   zandrel-cli --help | --version
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zandrel::cli {

struct CliOptions {
  std::string language = "de";  // "de" or "ru"
  bool json = false;
  std::string command;          // "write", "verify" or "status"
  std::string target;           // DIR as given
  std::optional<uint64_t> mb;   // write: the amount; absent means all free space
  bool endless = false;
  bool stopAtFirstSign = false;        // write only
  std::optional<std::string> speedCsv;  // write and verify: a new file
};

// Parses the arguments. Returns nothing when the program ends right here:
// after --help or --version (*exitStatus 0, text on stdout) or on bad
// arguments (*exitStatus kExitRefused, message on stderr).
std::optional<CliOptions> ParseCommandLine(int argc, char** argv, int* exitStatus);

}  // namespace zandrel::cli
