#!/usr/bin/env bash
# Fetches CRoaring's upstream sources from Debian's source package `croaring`
# (Debian ships the library for the host only) and unpacks them into DIR, for
# the Windows cross build: -DZANDREL_CROARING_SOURCE=DIR/CRoaring-<version>.
# The source entries are made from the system's own package sources, in a
# private apt configuration; the system's apt configuration stays as it is.
# Does nothing when DIR already holds the sources. Prints the unpacked folder.
set -euo pipefail
dir=${1:?usage: $0 DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
if found=$(ls -d "$dir"/CRoaring-*/ 2>/dev/null | sed -n 1p) && [[ -n $found ]]; then
  echo "$found"
  exit 0
fi
mkdir -p "$dir/apt/lists/partial" "$dir/apt/sources.list.d"
# deb822 files: the same entries with the source type; one-line lists: the
# same lines as deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -e $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$dir/apt/sources.list.d/$(basename "$f")"
done
: >"$dir/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -e $f ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$dir/apt/sources.list"
done
apt_options=(-q -o Dir::Etc::sourcelist="$dir/apt/sources.list"
             -o Dir::Etc::sourceparts="$dir/apt/sources.list.d"
             -o Dir::State::Lists="$dir/apt/lists")
apt-get "${apt_options[@]}" update >&2
# The upstream tarball is all the build needs; Debian's packaging part may
# be missing from a mirror without harm.
(cd "$dir" && apt-get "${apt_options[@]}" source --download-only croaring >&2) || true
orig=$(ls "$dir"/croaring_*.orig.tar.* 2>/dev/null | sed -n 1p)
[[ -n $orig ]] || { echo "croaring sources not fetched" >&2; exit 1; }
tar -xf "$orig" -C "$dir"
ls -d "$dir"/CRoaring-*/
