#!/usr/bin/env bash
# Makes the manual page zandrel-cli(1) from docs/cli.md, so that the page
# and the document never say different things: the title becomes NAME, the
# opening paragraphs DESCRIPTION, the sections keep their order, and what
# lies between "<!-- manual page: leave out -->" and "<!-- manual page:
# end -->" (about the source tree) stays out. go-md2man writes the roff.
#   manual_page.sh DOCS_CLI_MD VERSION OUTPUT.1 [GO_MD2MAN]
set -euo pipefail
source=$1 version=$2 output=$3 md2man=${4:-go-md2man}
awk -v version="$version" '
  /^<!-- manual page: leave out -->/ { skip = 1; next }
  /^<!-- manual page: end -->/ { skip = 0; next }
  skip { next }
  /^```/ { fence = !fence; print; next }
  fence { print; next }
  /^<!--.*-->$/ { next }
  NR == 1 && /^# / {
    title = substr($0, 3)
    sub(/^[^:]*: */, "", title)
    printf "%% ZANDREL-CLI 1 \"\" \"Zandrel %s\" \"User Commands\"\n\n", version
    printf "# NAME\nzandrel-cli - %s\n\n# DESCRIPTION\n", title
    next
  }
  /^## / { print "# " toupper(substr($0, 4)); next }
  /^### / { print "## " substr($0, 5); next }
  { print }
' "$source" | "$md2man" >"$output.tmp"
mv "$output.tmp" "$output"
