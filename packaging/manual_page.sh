#!/usr/bin/env bash
# Makes a program's manual page from its document in docs/ (zandrel-cli(1)
# from docs/cli.md, zandrel(1) from docs/zandrel.md; the program is the
# output's name), so that the page and the document never say different things: the title becomes NAME, the
# opening paragraphs DESCRIPTION, the sections keep their order, and what
# lies between "<!-- manual page: leave out -->" and "<!-- manual page:
# end -->" (about the source tree) stays out. go-md2man writes the roff.
#   manual_page.sh DOCUMENT.md VERSION OUTPUT.1 [GO_MD2MAN]
set -euo pipefail
source=$1 version=$2 output=$3 md2man=${4:-go-md2man}
program=$(basename "$output" .1)
awk -v version="$version" -v program="$program" '
  /^<!-- manual page: leave out -->/ { skip = 1; next }
  /^<!-- manual page: end -->/ { skip = 0; next }
  skip { next }
  /^```/ { fence = !fence; print; next }
  fence { print; next }
  /^<!--.*-->$/ { next }
  NR == 1 && /^# / {
    title = substr($0, 3)
    sub(/^[^:]*: */, "", title)
    printf "%% %s 1 \"\" \"Zandrel %s\" \"User Commands\"\n\n", toupper(program), version
    printf "# NAME\n%s - %s\n\n# DESCRIPTION\n", program, title
    next
  }
  /^## / { print "# " toupper(substr($0, 4)); next }
  /^### / { print "## " substr($0, 5); next }
  { print }
' "$source" | "$md2man" >"$output.tmp"
mv "$output.tmp" "$output"
