/*
 * Defines the command line once, in DefineCommandLine, and uses that definition twice.
 * ParseCommandLine parses the arguments with it and turns help, version and parse errors into an
 * exit status. DescribeCommandLine builds the same definition again without parsing, and ShapeOf
 * reads each command and option back for shell completion. The --mb amount is bound as raw text
 * and checked afterwards by PlainDecimal, so only plain decimal digits reach CliOptions::mb. Every
 * other option is written straight into the CliOptions that the caller hands in.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include <cstdio>

#include "build_info/build_info.h"
#include "cli/cli_texts.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "engine/text_format.h"
#include "texts/texts.h"

namespace zandrel::cli {

namespace {

// Only plain decimal digits make an amount: no sign, no blank, no base
// prefix, nothing empty (an unset shell variable must not mean "all free
// space"), nothing beyond 64 bits.
std::optional<uint64_t> PlainDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // This keeps value * 10 + digit within 64 bits. For "18446744073709551615" the last step has
    // value 1844674407370955161 and (UINT64_MAX - 5) / 10 is the same number, so the value is
    // accepted. For "18446744073709551616" the bound is (UINT64_MAX - 6) / 10 =
    // 1844674407370955160, which is smaller, so the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

constexpr const char* kAbout =
    "Tests a medium: fills a folder on it with test files and reads them back.";

// The one definition of the command line; parsing, --help and the shell
// completion (DescribeCommandLine) all read it.
void DefineCommandLine(CLI::App& app, CliOptions* options, std::optional<std::string>* mbText) {
  // Without the final line break: CLI11 adds one.
  std::string version = VersionText("zandrel-cli");
  version.pop_back();
  app.set_version_flag("--version", version);
  // IsMember makes any other value a parse error; its accepted values also end up in the type
  // name, where SplitTypeName finds them for completion.
  app.add_option("--lang", options->language, "Language of every text: de (default), ru or en")
      ->check(CLI::IsMember({"de", "ru", "en"}));
  app.add_flag("--json", options->json,
               "Print one JSON document on stdout; the text report goes to stderr");
  // Exactly one command is required, so after a successful parse get_subcommands().front() always
  // exists.
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 no wrong sector and no failure, 1 wrong sectors found, 2 the run failed,\n"
      "3 refused before the start, 4 stdout could not be written,\n"
      "5 not confirmed: nothing wrong read, but the reads may have come from the system's cache,\n"
      "130 stopped by SIGINT, SIGTERM or SIGHUP.");

  // The options that several commands share, each with one help text.
  const auto addTarget = [options](CLI::App* command) {
    command->add_option("DIR", options->target, "Folder on the medium")->required();
  };
  const auto addEndless = [options](CLI::App* command) {
    command->add_flag("--endless", options->endless,
                      "Repeat the verification until an error or a stop");
  };
  const auto addSpeedCsv = [options](CLI::App* command) {
    command->add_option("--speed-csv", options->speedCsv,
                        "Write the speed along the medium to FILE (a new file: an existing one is "
                        "refused)")
        ->type_name("FILE");
  };
  const auto addBell = [options](CLI::App* command) {
    command->add_flag("--bell", options->bell,
                      "Ring the terminal bell when the run ends (when stdout is a terminal)");
  };

  CLI::App* write = app.add_subcommand(
      "write", "Write test files into DIR, then verify them (\"Schreiben + Prüfen\")");
  addTarget(write);
  // --mb is bound as text rather than as a number, so that PlainDecimal decides alone which
  // amounts pass; the type name "N" also makes ShapeOf report it as taking a value.
  write->add_option("--mb", *mbText,
                    "Amount of test data in MByte, decimal digits only (default: all free space)")
      ->type_name("N");
  addEndless(write);
  write->add_flag("--stop-at-first-sign", options->stopAtFirstSign,
                  "End the writing at the first damaged sample read back while writing, then "
                  "verify what was written (exit status 1)");
  write->add_flag("--system-disk", options->systemDisk,
                  "Allow DIR on the disk that holds the running system (the disk of / or of the "
                  "home folder; on Windows the disk of the Windows folder), which the test may fill");
  addSpeedCsv(write);
  addBell(write);

  CLI::App* verify =
      app.add_subcommand("verify", "Verify the test files already in DIR (\"Prüfen\")");
  addTarget(verify);
  addEndless(verify);
  addSpeedCsv(verify);
  addBell(verify);

  CLI::App* status = app.add_subcommand("status", "Show the free space and the test data of DIR");
  addTarget(status);

  // With fallthrough, an option a command does not know is handed to the program's own options, so
  // --lang and --json may also follow the command.
  for (CLI::App* sub : {write, verify, status}) sub->fallthrough();

#ifndef _WIN32  // the probe comes to Windows when it can be tested there
  CLI::App* probe = app.add_subcommand(
      "probe", "Probe the whole device DEVICE in a minute: does it keep what it claims? Writes "
               "a few thousand blocks and restores them (docs/probe.md)");
  // The device goes into the same target field that DIR fills for the other commands.
  probe->add_option("DEVICE", options->target, "A whole device, e.g. /dev/sdb")->required();
  probe->add_flag("--yes", options->yes,
                  "Do not ask for confirmation (otherwise the device name must be typed)");
  probe->add_flag("--undo", options->undo,
                  "Only undo an interrupted probe of DEVICE from its journal");
  // Giving --fix together with --undo is a parse error.
  probe->add_flag("--fix", options->fix,
                  "For a counterfeit, after the probe: a new partition table with one partition "
                  "ending below the real capacity, formatted FAT32 (up to 32 GB) or exFAT; asks again")
      ->excludes("--undo");
  probe->add_option("--journal-dir", options->journalDir,
                    "Folder for the undo journal on this computer's disk (default: "
                    "$ZANDREL_PROBE_JOURNAL_DIR or /var/lib/zandrel)")
      ->type_name("DIR");
  probe->footer(
      "Exit status: 0 keeps what it claims, 1 counterfeit or defective, 2 could not finish\n"
      "(the journal is kept), 3 refused, 130 stopped (after restoring).");
  probe->fallthrough();
#endif
}

// "TEXT:{de,ru}" -> "TEXT" and {"de", "ru"}: CLI11 appends the values that
// IsMember accepts to the type name.
void SplitTypeName(const std::string& typeName, OptionShape* shape) {
  const size_t open = typeName.find(":{");
  shape->valueName = typeName.substr(0, open);
  if (open == std::string::npos || typeName.back() != '}') return;
  std::string list = typeName.substr(open + 2, typeName.size() - open - 3);
  size_t start = 0;
  // The test is <= rather than < so that the item after the last comma is also pushed. For
  // "TEXT:{de,ru,en}" the list is "de,ru,en" and the choices are "de", "ru" and "en"; without ":{"
  // only valueName is set.
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    shape->choices.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
}

CommandShape ShapeOf(const CLI::App& app, const std::string& name) {
  CommandShape command{name, app.get_description(), {}};
  for (const CLI::Option* option : app.get_options()) {
    OptionShape shape;
    shape.help = option->get_description();
    shape.positional = !option->nonpositional();
    if (shape.positional) {
      shape.names.push_back(option->get_name(true));
      shape.valueName = option->get_name(true);
    } else {
      for (const std::string& s : option->get_snames()) shape.names.push_back("-" + s);
      for (const std::string& l : option->get_lnames()) shape.names.push_back("--" + l);
      // As --help shows it: a value when the option has a type name.
      shape.takesValue = option->get_type_size() != 0 && !option->get_type_name().empty();
      if (shape.takesValue) SplitTypeName(option->get_type_name(), &shape);
    }
    command.options.push_back(std::move(shape));
  }
  return command;
}

}  // namespace

// Any text other than "ru" or "en" gives 0, the same as "de".
int32_t LanguageNumber(const std::string& language) {
  if (language == "ru") return 1;
  if (language == "en") return 2;
  return 0;
}

std::optional<CliOptions> ParseCommandLine(int argc, char** argv, int* exitStatus) {
  CliOptions options;
  CLI::App app{kAbout, "zandrel-cli"};
  std::optional<std::string> mbText;
  DefineCommandLine(app, &options, &mbText);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Through WriteText, so that a console shows the umlauts of the help.
    std::ostringstream out;
    std::ostringstream err;
    // CLI11 signals --help and --version as ParseErrors too; for them app.exit returns 0, which
    // becomes kExitOk, and every other code becomes kExitRefused.
    const int code = app.exit(error, out, err);
    WriteText(stdout, out.str());
    WriteText(stderr, err.str());
    *exitStatus = code == 0 ? kExitOk : kExitRefused;
    return std::nullopt;
  }
  options.command = app.get_subcommands().front()->get_name();
  if (mbText) {
    options.mb = PlainDecimal(*mbText);
    if (!options.mb) {
      // The language is set here so that the refusal appears in the language that --lang asked
      // for.
      SetLanguage(LanguageNumber(options.language));
      WriteText(stderr, FormatText(BadAmountText(), *mbText) + "\n");
      *exitStatus = kExitRefused;
      return std::nullopt;
    }
  }
  return options;
}

std::vector<CommandShape> DescribeCommandLine() {
  CliOptions options;
  CLI::App app{kAbout, "zandrel-cli"};
  std::optional<std::string> mbText;
  DefineCommandLine(app, &options, &mbText);
  std::vector<CommandShape> shapes{ShapeOf(app, "")};
  // The filter accepts every command, so all defined commands are returned, not only parsed ones;
  // this app is never parsed, and the options it writes to are discarded.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    shapes.push_back(ShapeOf(*sub, sub->get_name()));
  }
  return shapes;
}

}  // namespace zandrel::cli
