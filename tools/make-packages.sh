#!/usr/bin/env bash
# Makes the packages a user installs, into out/packages/:
#   zandrel_VERSION_amd64.deb             (Debian 12 / Ubuntu: both programs)
#   zandrel-VERSION-windows-x86_64.zip    (Windows 10 and 11, x64)
#   zandrel-VERSION-windows-x86_64.msi    (the same, as an installer)
#
#   tools/make-packages.sh                 builds both in Release first
#   tools/make-packages.sh LINUX WINDOWS   packs two existing build folders
#                                          (tools/test-all.sh packs its own)
# Installs what is missing when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# == 0)); then
  if [ "$(id -u)" = 0 ]; then tools/install-deps.sh gui windows packages; fi
  linux=build-release windows=build-win64-release
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZANDREL_BUILD_TESTS=OFF -DZANDREL_BUILD_BENCH=OFF -DZANDREL_BUILD_TOOLS=OFF
  cmake --build "$linux" -j"$(nproc)"
  croaring=$(tools/fetch-croaring-source.sh build-deps/croaring)
  cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DZANDREL_CROARING_SOURCE="$croaring" -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_GUI=OFF \
    -DZANDREL_BUILD_BENCH=OFF -DZANDREL_BUILD_TOOLS=OFF -DZANDREL_BUILD_TESTS=OFF
  cmake --build "$windows" -j"$(nproc)"
elif (($# == 2)); then
  linux=$1 windows=$2
else
  echo "usage: $0 [LINUX_BUILD WINDOWS_BUILD]" >&2
  exit 2
fi
mkdir -p out/packages
rm -f out/packages/zandrel[_-]*
pack() {  # BUILD_DIR PATTERN
  rm -rf "$1/packages"
  (cd "$1" && cpack >&2)
  cp "$1"/packages/$2 out/packages/
}
pack "$linux" '*.deb'
pack "$windows" '*.zip'
zip=$(ls out/packages/zandrel-*-windows-*.zip)
packaging/make_msi.sh "$zip" "${zip%.zip}.msi"
ls -1 out/packages/zandrel[_-]*
