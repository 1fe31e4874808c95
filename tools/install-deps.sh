#!/usr/bin/env bash
# Installs what building and testing Zandrel needs on Debian 12. Run as root.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libfmt-dev libcli11-dev nlohmann-json3-dev libroaring-dev liburing-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools qt6-translations-l10n
  libgl-dev xvfb xauth
  libfuse3-dev fuse3
  e2fsprogs xfsprogs btrfs-progs util-linux psmisc
  ntfs-3g exfat-fuse exfatprogs fusefat dosfstools
  time python3 fio
  g++-mingw-w64-x86-64-posix googletest wine64
  go-md2man zsh dpkg-dev file lintian unzip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
