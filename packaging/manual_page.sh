#!/usr/bin/env bash
# Makes a program's manual page from its document in docs/ (zandrel-cli(1)
# from docs/cli.md, zandrel(1) from docs/zandrel.md; the program is the
# output's name), so that the page and the document never say different things: the title becomes NAME, the
# opening paragraphs DESCRIPTION, the sections keep their order, and what
# lies between "<!-- manual page: leave out -->" and "<!-- manual page:
# end -->" (about the source tree) stays out. Tables become definition
# lists (the first column the term, the others "Heading: cell" lines), so
# the page fits 80 columns; so do the examples, whose longer lines are
# folded at a space as a terminal of that width would show them.
# go-md2man writes the roff.
#   manual_page.sh DOCUMENT.md VERSION OUTPUT.1 [GO_MD2MAN]
set -euo pipefail
source=$1 version=$2 output=$3 md2man=${4:-go-md2man}
program=$(basename "$output" .1)
LC_ALL=C.UTF-8 awk -v version="$version" -v program="$program" '
  /^<!-- manual page: leave out -->/ { skip = 1; next }
  /^<!-- manual page: end -->/ { skip = 0; next }
  skip { next }
  /^```/ { fence = !fence; print; next }
  fence {
    line = $0
    while (length(line) > 64) {
      cut = 64
      while (cut > 20 && substr(line, cut, 1) != " ") cut--
      if (cut <= 20) cut = 64
      print substr(line, 1, cut)
      line = "  " substr(line, cut + 1)
    }
    print line
    next
  }
  /^<!--.*-->$/ { next }
  /^\|/ {
    n = split(substr($0, 2, length($0) - 2), cell, "|")
    for (k = 1; k <= n; k++) gsub(/^ +| +$/, "", cell[k])
    if (!table) { table = 1; for (k = 1; k <= n; k++) heading[k] = cell[k]; next }
    if ($0 ~ /^\|[-| :]+\|$/) next
    print cell[1]
    printf ": %s\n", cell[2]
    for (k = 3; k <= n; k++) printf "  %s: %s\n", heading[k], cell[k]
    print ""
    next
  }
  { table = 0 }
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
