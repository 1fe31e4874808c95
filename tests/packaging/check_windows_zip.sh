#!/usr/bin/env bash
# The Windows .zip holds, in one folder named like the .zip, the programs
# the build packs (its zip-programs.txt, written when it was configured), a
# Windows user's README, the command line's reference and the licence texts
# of Zandrel and of every library linked into the .exe files, and nothing
# else; the programs are x86-64 Windows executables with the project's
# version block and manifest.
#   check_windows_zip.sh ZIP WINDOWS_BUILD_DIR
set -euo pipefail
zip=$1 build=$2
top=$(basename "$zip" .zip)
[ -s "$build/zip-programs.txt" ] || { echo "$build/zip-programs.txt missing: configure $build first"; exit 1; }
mapfile -t expected <"$build/zip-programs.txt"
expected+=(README.txt zandrel-cli.md
           licenses/Zandrel.txt licenses/CLI11.txt licenses/fmt.txt licenses/nlohmann-json.txt
           licenses/CRoaring.txt licenses/mingw-w64-runtime.txt licenses/gcc-runtime-libraries.txt)
work=$(mktemp -d /tmp/zandrel-zip-XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${expected[@]/#/$top/}" | sort >"$work/expected"
unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/listed"
fail=0
if ! diff -u "$work/expected" "$work/listed"; then
  echo "the .zip's files differ from the list above (-expected +found)"
  fail=1
fi
unzip -q "$zip" -d "$work/unpacked"
# Every program carries the project's version in its version block and a
# manifest (Windows 10/11, asInvoker, long paths).
version=${top#zandrel-}
version=${version%%-*}
for exe in "$work/unpacked/$top"/*.exe; do
  kind=$(file -b "$exe")
  [[ $kind =~ ^PE32\+\ executable\ \(.*\)\ x86-64 ]] || { echo "$exe: $kind"; fail=1; }
  wide=$(strings -el "$exe")
  [[ $wide == *$'FileVersion\n'"$version.0"* ]] || { echo "$(basename "$exe"): no FileVersion $version.0"; fail=1; }
  narrow=$(strings "$exe")
  for word in asInvoker longPathAware 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    [[ $narrow == *"$word"* ]] || { echo "$(basename "$exe"): manifest lacks $word"; fail=1; }
  done
done
for text in "$work/unpacked/$top"/licenses/*.txt; do
  [ -s "$text" ] || { echo "empty: ${text#"$work/unpacked/"}"; fail=1; }
done
((fail == 0)) && echo "OK: $(basename "$zip") holds ${#expected[@]} files as expected"
exit $fail
