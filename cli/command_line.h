// The command line of zandrel-cli, parsed with CLI11:
//   zandrel-cli [--lang de|ru|en] [--json] write  DIR [--mb N] [--endless]
//                                              [--stop-at-first-sign] [--speed-csv FILE] [--bell]
//   zandrel-cli [--lang de|ru|en] [--json] verify DIR [--endless] [--speed-csv FILE] [--bell]
//   zandrel-cli [--lang de|ru|en] [--json] status DIR
//   zandrel-cli [--lang de|ru|en] [--json] probe  DEVICE [--yes] [--undo] [--fix] [--journal-dir DIR]
//                                              (Linux)
//   zandrel-cli --help | --version
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandrel::cli {

// The value of g_language that --lang names: de 0, ru 1, en 2.
int32_t LanguageNumber(const std::string& language);

struct CliOptions {
  std::string language = "de";  // "de", "ru" or "en"
  bool json = false;
  std::string command;          // "write", "verify", "status" or "probe"
  std::string target;           // DIR (DEVICE for probe) as given
  std::optional<uint64_t> mb;   // write: the amount; absent means all free space
  bool endless = false;
  bool stopAtFirstSign = false;        // write only
  bool systemDisk = false;             // write: the system's own disk is allowed
  std::optional<std::string> speedCsv;  // write and verify: a new file
  bool bell = false;                    // write and verify: ring at the end on a terminal
  bool yes = false;                     // probe: no confirmation asked
  bool undo = false;                    // probe: only undo an interrupted probe
  std::optional<std::string> journalDir;  // probe: where the undo journal goes
  bool fix = false;                     // probe: repartition a counterfeit below its real size
};

// Parses the arguments. Returns nothing when the program ends right here:
// after --help or --version (*exitStatus 0, text on stdout) or on bad
// arguments (*exitStatus kExitRefused, message on stderr).
std::optional<CliOptions> ParseCommandLine(int argc, char** argv, int* exitStatus);

// One option or positional argument, as shell completion needs it.
struct OptionShape {
  std::vector<std::string> names;    // "-h", "--help"; a positional's name, e.g. "DIR"
  std::string help;                  // its line of --help
  bool positional = false;
  bool takesValue = false;
  std::string valueName;             // "N", "FILE", "DIR", ...
  std::vector<std::string> choices;  // the values the parser accepts, when it checks them
};

struct CommandShape {
  std::string name;  // empty for the options before a command
  std::string help;
  std::vector<OptionShape> options;
};

// What ParseCommandLine accepts, read from the same parser definition: the
// program's own options first, then each command with its own. Options of
// the first entry may also stand after a command.
std::vector<CommandShape> DescribeCommandLine();

}  // namespace zandrel::cli
