#!/usr/bin/env bash
# Fetches CRoaring's upstream sources from Debian's source package `croaring`
# (Debian ships the library for the host only) and unpacks them into DIR, for
# the Windows cross build: -DZANDREL_CROARING_SOURCE=DIR/CRoaring-<version>.
# Uses a sources list of its own; the system's apt configuration stays as it
# is. Prints the unpacked folder.
set -euo pipefail
dir=${1:?usage: $0 DIR}
mkdir -p "$dir/apt/lists/partial"
dir=$(cd "$dir" && pwd)
echo "deb-src http://deb.debian.org/debian bookworm main" >"$dir/apt/sources.list"
apt_options=(-q -o Dir::Etc::sourcelist="$dir/apt/sources.list" -o Dir::Etc::sourceparts=-
             -o Dir::State::Lists="$dir/apt/lists")
apt-get "${apt_options[@]}" update >&2
# The upstream tarball is all the build needs; Debian's packaging part may
# be missing from a mirror without harm.
(cd "$dir" && apt-get "${apt_options[@]}" source --download-only croaring >&2) || true
orig=$(ls "$dir"/croaring_*.orig.tar.* 2>/dev/null | head -n 1)
[[ -n $orig ]] || { echo "croaring sources not fetched" >&2; exit 1; }
tar -xf "$orig" -C "$dir"
ls -d "$dir"/CRoaring-*/
