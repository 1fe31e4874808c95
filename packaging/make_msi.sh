#!/usr/bin/env bash
# Makes the Windows installer from the Windows .zip (both programs needed):
# packaging/zandrel.wxs with msitools' wixl.
#   make_msi.sh ZIP OUTPUT.msi
set -euo pipefail
zip=$(realpath "$1") output=$2
top=$(basename "$zip" .zip)           # zandrel-VERSION-windows-x86_64
version=${top#zandrel-}
version=${version%%-*}
work=$(mktemp -d /tmp/zandrel-msi-XXXXXX)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
[ -f "$work/$top/zandrel.exe" ] || { echo "make_msi.sh: $zip has no zandrel.exe" >&2; exit 1; }
wxs=$(realpath "$(dirname "$0")/zandrel.wxs")
output=$(realpath "$output")
# wixl finds the files relative to the folder it runs in.
(cd "$work/$top" && wixl -a x64 -D Version="$version" -o "$output" "$wxs")
