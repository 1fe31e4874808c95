#!/usr/bin/env bash
# The Windows installer under Wine, in the Windows build's Wine prefix:
# msiexec /i installs both programs and a Start-menu entry and registers an
# uninstaller; the installed zandrel-cli.exe runs; msiexec /x removes all
# of it again.
#   check_windows_msi.sh MSI WINDOWS_BUILD_DIR
set -euo pipefail
msi=$(realpath "$1") build=$(realpath "$2")
export WINEPREFIX=$build/wine/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -d "$WINEPREFIX/drive_c" ] || { echo "no Wine prefix in $build: run its tests first"; exit 1; }
# The Wine server this script starts ends with it.
trap '"$wineserver" -k 2>/dev/null || true' EXIT
windows_path() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
drive=$WINEPREFIX/drive_c
fail=0
say() { printf '== %s\n' "$*"; }
# What the installer puts into the prefix: the two programs, its folder and
# the Start-menu entry (other tests leave temporary folders named zandrel-…).
ours() {
  find "$drive" \( -iname 'zandrel.exe' -o -iname 'zandrel-cli.exe' -o -iname 'zandrel.lnk' \
                  -o \( -type d -iname 'zandrel' \) \) -not -path '*/windows/*' 2>/dev/null
}
# Wine registers even a per-user install under HKLM (it runs as an
# administrator); Windows puts a per-user one under HKCU.
uninstall_entry() {
  local hive
  for hive in HKCU HKLM; do
    "$wine" reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null || true
  done | tr -d '\r' | grep -c 'DisplayName.*Zandrel' || true
}

[ -z "$(ours)" ] || { echo "Zandrel is already in the prefix:"; ours; exit 1; }

say "msiexec /i $(basename "$msi")"
"$wine" msiexec /i "$(windows_path "$msi")" /qn </dev/null ||
  { echo "install failed"; exit 1; }
installed=$(ours)
printf '%s\n' "$installed"
cli=$(grep -i '/zandrel-cli\.exe$' <<<"$installed" || true)
[[ -n $cli ]] || { echo "zandrel-cli.exe not installed"; fail=1; }
grep -qi '/zandrel\.exe$' <<<"$installed" || { echo "zandrel.exe not installed"; fail=1; }
grep -qi '/zandrel\.lnk$' <<<"$installed" || { echo "no Start-menu entry"; fail=1; }
(($(uninstall_entry) > 0)) || { echo "no uninstaller registered"; fail=1; }
if [[ -n $cli ]]; then
  first=$("$wine" "$cli" --version </dev/null | tr -d '\r' | sed -n 1p)
  [[ $first == "zandrel-cli "* ]] || { echo "installed zandrel-cli.exe --version: '$first'"; fail=1; }
  echo "$first"
fi

say "msiexec /x"
"$wine" msiexec /x "$(windows_path "$msi")" /qn </dev/null ||
  { echo "uninstall failed"; fail=1; }
left=$(ours)
[[ -z $left ]] || { echo "left after uninstall:"; printf '%s\n' "$left"; fail=1; }
(($(uninstall_entry) == 0)) || { echo "uninstaller still registered"; fail=1; }
((fail == 0)) && echo "OK: the installer installs, runs and uninstalls without leftovers"
exit $fail
