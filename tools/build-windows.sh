#!/usr/bin/env bash
# Builds zandrel-cli.exe and zandrel.exe for Windows with MinGW-w64 (installs
# what is missing when run as root) and puts the stripped, statically linked
# programs into out/windows-ARCH/. ARCH: x86_64 (default) or i686.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-x86_64}
case $arch in
  x86_64) dir=build-win64 ;;
  i686) dir=build-win32 ;;
  *) echo "usage: $0 [x86_64|i686]" >&2; exit 2 ;;
esac
if [ "$(id -u)" = 0 ]; then
  tools/install-deps.sh windows
  # The test command needs only the 64-bit compiler; the 32-bit one on demand.
  if [ "$arch" = i686 ] && ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      g++-mingw-w64-i686-posix
  fi
fi
croaring=$(tools/fetch-croaring-source.sh build-deps/croaring)
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" \
  -DZANDREL_CROARING_SOURCE="$croaring" -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_GUI=OFF -DZANDREL_BUILD_BENCH=OFF \
  -DZANDREL_BUILD_TOOLS=OFF -DZANDREL_BUILD_TESTS=OFF
cmake --build "$dir" --target zandrel-cli zandrel_win32 -j"$(nproc)"
mkdir -p "out/windows-$arch"
"$arch-w64-mingw32-strip" -o "out/windows-$arch/zandrel-cli.exe" "$dir/cli/zandrel-cli.exe"
"$arch-w64-mingw32-strip" -o "out/windows-$arch/zandrel.exe" "$dir/win32_ui/zandrel.exe"
echo "out/windows-$arch/zandrel-cli.exe"
echo "out/windows-$arch/zandrel.exe"
