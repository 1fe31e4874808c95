// Writes the bash or zsh completion of zandrel-cli from the parser's own
// definition (DescribeCommandLine), so that a new option completes without
// anyone keeping a list.
//   zandrel-shell-completion bash|zsh > FILE
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace zandrel::cli {
namespace {

const std::vector<CommandShape>& Shapes() {
  static const std::vector<CommandShape> shapes = DescribeCommandLine();
  return shapes;
}

template <typename Words>
std::string Join(const Words& words, std::string_view separator = " ") {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += separator;
    text += word;
  }
  return text;
}

// The options offered after `command`: its own, then the program's, which
// CLI11 lets stand after a command too.
std::vector<const OptionShape*> OptionsOf(const CommandShape& command) {
  std::vector<const OptionShape*> options;
  for (const OptionShape& option : command.options) options.push_back(&option);
  if (!command.name.empty()) {
    for (const OptionShape& option : Shapes().front().options) {
      if (option.names.front() != "-h") options.push_back(&option);
    }
  }
  return options;
}

// The shell words that complete a value: the accepted values, folders,
// files, or nothing the shell could know (a number).
std::string BashValueCompletion(const OptionShape& option) {
  if (!option.choices.empty()) {
    return "COMPREPLY=($(compgen -W '" + Join(option.choices) + "' -- \"$cur\"))";
  }
  if (option.valueName == "DIR") {
    return "compopt -o filenames; COMPREPLY=($(compgen -d -- \"$cur\"))";
  }
  if (option.valueName == "FILE") {
    return "compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\"))";
  }
  return "COMPREPLY=()";
}

void WriteBash() {
  std::vector<std::string> commandNames;
  for (const CommandShape& command : Shapes()) {
    if (!command.name.empty()) commandNames.push_back(command.name);
  }
  std::cout << "# bash completion for zandrel-cli. Generated from its parser; do not edit.\n"
               "_zandrel_cli() {\n"
               "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "  local command= i\n"
               "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "    case ${COMP_WORDS[i]} in\n";
  // Words after an option that takes a value are that value, not a command.
  std::set<std::string> valueOptions;
  for (const CommandShape& command : Shapes()) {
    for (const OptionShape& option : command.options) {
      if (option.takesValue) valueOptions.insert(option.names.begin(), option.names.end());
    }
  }
  if (!valueOptions.empty()) std::cout << "      " << Join(valueOptions, "|") << ") ((i++)) ;;\n";
  std::cout << "      " << Join(commandNames, "|") << ") command=${COMP_WORDS[i]}; break ;;\n"
            << "    esac\n"
               "  done\n"
               "  case $command:$prev in\n";
  for (const CommandShape& command : Shapes()) {
    for (const OptionShape* option : OptionsOf(command)) {
      if (!option->takesValue) continue;
      for (const std::string& name : option->names) {
        std::cout << "    " << command.name << ":" << name << ") " << BashValueCompletion(*option)
                  << "; return ;;\n";
      }
    }
  }
  std::cout << "  esac\n"
               "  if [[ $cur == -* ]]; then\n"
               "    case $command in\n";
  for (const CommandShape& command : Shapes()) {
    std::vector<std::string> names;
    for (const OptionShape* option : OptionsOf(command)) {
      if (!option->positional) {
        names.insert(names.end(), option->names.begin(), option->names.end());
      }
    }
    std::cout << "      \"" << command.name << "\") COMPREPLY=($(compgen -W '" << Join(names)
              << "' -- \"$cur\")) ;;\n";
  }
  std::cout << "    esac\n"
               "    return\n"
               "  fi\n"
               "  case $command in\n"
               "    \"\") COMPREPLY=($(compgen -W '"
            << Join(commandNames) << "' -- \"$cur\")) ;;\n";
  for (const CommandShape& command : Shapes()) {
    for (const OptionShape& option : command.options) {
      if (option.positional) {
        std::cout << "    " << command.name << ") " << BashValueCompletion(option) << " ;;\n";
        break;
      }
    }
  }
  std::cout << "  esac\n"
               "}\n"
               "complete -F _zandrel_cli zandrel-cli\n";
}

// Inside '...' of an _arguments spec: brackets and colons are escaped for
// zsh, a single quote closes and reopens the quoting.
std::string ZshQuoted(std::string_view text) {
  std::string quoted;
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      if (c == '[' || c == ']' || c == ':' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted;
}

std::string ZshAction(const OptionShape& option) {
  if (!option.choices.empty()) return "(" + Join(option.choices) + ")";
  if (option.valueName == "DIR") return "_files -/";
  if (option.valueName == "FILE") return "_files";
  return " ";
}

void WriteZshArguments(const CommandShape& command, std::string_view indent) {
  for (const OptionShape* option : OptionsOf(command)) {
    std::cout << " \\\n" << indent;
    if (option->positional) {
      std::cout << "'1:" << ZshQuoted(option->valueName) << ":" << ZshAction(*option) << "'";
      continue;
    }
    // --help and --version end the program: nothing else goes with them.
    const bool ends = option->names.back() == "--help" || option->names.back() == "--version";
    std::string spec = ends ? "'(- *)'" : "";
    spec += option->names.size() > 1 ? "{" + Join(option->names, ",") + "}" : option->names.front();
    spec += "'[" + ZshQuoted(option->help) + "]";
    if (option->takesValue) {
      spec += ":" + ZshQuoted(option->valueName) + ":" + ZshAction(*option);
    }
    std::cout << spec << "'";
  }
}

void WriteZsh() {
  std::cout << "#compdef zandrel-cli\n"
               "# zsh completion for zandrel-cli. Generated from its parser; do not edit.\n"
               "_zandrel-cli() {\n"
               "  local curcontext=$curcontext state line ret=1\n"
               "  _arguments -C";
  WriteZshArguments(Shapes().front(), "    ");
  std::cout << " \\\n    '1:command:->command' \\\n    '*::argument:->argument' && ret=0\n"
               "  case $state in\n"
               "    command)\n"
               "      local -a commands=(\n";
  for (const CommandShape& command : Shapes()) {
    if (!command.name.empty()) {
      std::cout << "        '" << command.name << ":" << ZshQuoted(command.help) << "'\n";
    }
  }
  std::cout << "      )\n"
               "      _describe -t commands command commands && ret=0 ;;\n"
               "    argument)\n"
               "      case $line[1] in\n";
  for (const CommandShape& command : Shapes()) {
    if (command.name.empty()) continue;
    std::cout << "        " << command.name << ")\n          _arguments";
    WriteZshArguments(command, "            ");
    std::cout << " && ret=0 ;;\n";
  }
  std::cout << "      esac ;;\n"
               "  esac\n"
               "  return ret\n"
               "}\n"
               "_zandrel-cli \"$@\"\n";
}

}  // namespace
}  // namespace zandrel::cli

int main(int argc, char** argv) {
  const std::string_view shell = argc == 2 ? argv[1] : "";
  if (shell == "bash") {
    zandrel::cli::WriteBash();
  } else if (shell == "zsh") {
    zandrel::cli::WriteZsh();
  } else {
    std::fprintf(stderr, "usage: %s bash|zsh\n", argv[0]);
    return 2;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
