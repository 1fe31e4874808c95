#!/usr/bin/env bash
# Each manual page has its SYNOPSIS and SEE ALSO and fits a terminal of 80
# columns as man shows it (tables and long example lines included).
#   manual_page_layout_test.sh PAGE.1...
set -uo pipefail
export LC_ALL=C.UTF-8
fail=0
for page in "$@"; do
  name=$(basename "$page")
  text=$(groff -man -Tutf8 -rLL=80n -rLT=80n -P-cbu "$page" 2>/dev/null) || { echo "$name: groff failed"; fail=1; continue; }
  for section in SYNOPSIS "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || { echo "$name: no $section section"; fail=1; }
  done
  wide=0
  while IFS= read -r line; do
    if ((${#line} > 80)); then
      ((wide < 3)) && echo "$name: ${#line} columns: $line"
      wide=$((wide + 1))
    fi
  done <<<"$text"
  ((wide == 0)) || { echo "$name: $wide lines wider than 80 columns"; fail=1; }
done
exit $fail
