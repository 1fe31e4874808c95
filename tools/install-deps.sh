#!/usr/bin/env bash
# Installs what building, testing and packing Zandrel needs on Debian 12, by
# purpose, so that each script brings only its own part. Run as root.
#
#   tools/install-deps.sh cli        compiler, CMake/Ninja, the CLI's libraries
#   tools/install-deps.sh gui        + Qt 6 for the desktop program
#   tools/install-deps.sh tests      + GoogleTest, Benchmark, Xvfb, FUSE and the
#                                      file systems of the real-media suites
#   tools/install-deps.sh windows    + MinGW-w64 and Wine (cross build, its suites)
#   tools/install-deps.sh packages   + the .deb and .zip tools and their checks
#   tools/install-deps.sh all        all of the above (the default)
#
# Several parts may be named at once; "cli" is part of every other.
set -euo pipefail

cli=(cmake ninja-build g++ pkg-config
     libfmt-dev libcli11-dev nlohmann-json3-dev libroaring-dev liburing-dev
     libsdbus-c++-dev)
gui=(qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools qt6-translations-l10n
     libgl-dev)
tests=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
       libfuse3-dev fuse3
       e2fsprogs xfsprogs btrfs-progs util-linux psmisc
       ntfs-3g exfat-fuse exfatprogs fusefat dosfstools fdisk
       time python3 fio zsh clang dbus-daemon)
windows=(g++-mingw-w64-x86-64-posix googletest wine64 xvfb xauth)
packages=(go-md2man groff-base dpkg-dev file lintian unzip appstream desktop-file-utils binutils wixl)

wanted=("${cli[@]}")
(($# > 0)) || set -- all
for part in "$@"; do
  case $part in
    cli) ;;
    gui) wanted+=("${gui[@]}") ;;
    tests) wanted+=("${tests[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    packages) wanted+=("${packages[@]}") ;;
    all) wanted+=("${gui[@]}" "${tests[@]}" "${windows[@]}" "${packages[@]}") ;;
    *) echo "usage: $0 [cli|gui|tests|windows|packages|all]..." >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == 'install ok installed' ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
