#!/usr/bin/env bash
# The generated bash completion offers what zandrel-cli accepts where it
# accepts it: commands first, each command's own options (every one that its
# --help lists), values of --lang, folders for DIR, files for --speed-csv,
# and nothing of another command.
#   bash_completion_test.sh ZANDREL_CLI COMPLETION_SCRIPT
set -uo pipefail
cli=$(realpath "$1")
# shellcheck source=/dev/null
source "$2"
work=$(mktemp -d /tmp/zandrel-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/stick" && : >"$work/stick.csv"
cd "$work" || exit 1
fail=0

# complete LINE: COMPREPLY for the last word of LINE (a trailing blank
# means an empty word), sorted on one line.
complete_line() {
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zandrel_cli 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

expect() {
  local got
  got=$(complete_line "$1")
  [[ $got == "$2" ]] || { echo "'$1': got '$got', expected '$2'"; fail=1; }
}

expect "zandrel-cli " "probe status verify write"
expect "zandrel-cli v" "verify"
expect "zandrel-cli --la" "--lang"
expect "zandrel-cli --lang " "de en ru"
expect "zandrel-cli --lang ru ver" "verify"
expect "zandrel-cli write --st" "--stop-at-first-sign"
expect "zandrel-cli probe --u" "--undo"
expect "zandrel-cli probe --st" ""
expect "zandrel-cli verify --st" ""
expect "zandrel-cli status --e" ""
expect "zandrel-cli write --json st" "stick"
expect "zandrel-cli verify --speed-csv st" "stick stick.csv"
expect "zandrel-cli write --mb " ""

# Every option that --help lists for a command, and the program's own
# options after it, complete there.
for command in "" write verify status; do
  offered=" $(complete_line "zandrel-cli ${command:+$command }-") "
  help=$("$cli" $command --help) || { echo "zandrel-cli $command --help failed"; fail=1; }
  for option in $(grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u); do
    [[ $offered == *" $option "* ]] || { echo "'zandrel-cli $command -': $option missing"; fail=1; }
  done
done
exit $fail
