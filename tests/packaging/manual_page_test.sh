#!/usr/bin/env bash
# The manual page made from docs/cli.md names every command and every
# option that zandrel-cli's --help lists (the program's and each
# command's), and carries the exit statuses and the JSON fields.
#   manual_page_test.sh ZANDREL_CLI PAGE.1
set -uo pipefail
cli=$1
# roff escapes: \- is a hyphen, \& a zero-width break, \f. a font change.
page=$(sed -e 's/\\-/-/g' -e 's/\\&//g' -e 's/\\f[BIRPC]//g' "$2")
fail=0
need() { grep -qF -- "$1" <<<"$page" || { echo "manual page lacks $2"; fail=1; }; }

help=$("$cli" --help) || { echo "zandrel-cli --help failed"; exit 1; }
commands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | awk 'NF && !/:$/ { print $1 }')
[[ -n $commands ]] || { echo "no commands in --help"; exit 1; }
for command in "" $commands; do
  help=$("$cli" $command --help) || { echo "zandrel-cli $command --help failed"; fail=1; }
  # The command with its operand as its usage line names it (DIR, DEVICE).
  operand=$(sed -n 's/^Usage: .* \([A-Z][A-Z]*\)$/\1/p' <<<"$help" | head -n 1)
  [[ -z $command ]] || need "$command ${operand:-DIR}" "the command $command"
  for option in $(grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u); do
    [[ $option == -h ]] && continue  # the page names the long form
    need "$option" "the option $option ($command --help)"
  done
done
need ".SH NAME" "a NAME section"
need ".SH EXIT STATUSES" "the exit statuses"
need "first_error" "the JSON fields"
exit $fail
