#!/usr/bin/env bash
# Saves the README's pictures of zandrel.exe into docs/screenshots: the main
# dialog in German, Russian and English with a target chosen, and the progress
# dialog after a verify run that found a damaged sector. The Wine GUI test
# (tests/windows/gui) takes them while it drives the real dialogs under Wine
# on Xvfb; they are turned into PNG files here.
#
#   tools/win32-screenshots.sh [BUILD_DIR]     (default: build-win64, a
#                                               MinGW build with tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win64}
cmake --build "$build" --target zandrel_win32 zandrel_win32_gui_tests -j2
export WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINESERVER=${WINESERVER:-$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)}
export WINEPREFIX=$PWD/$build/wine/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export ZANDREL_EXE=$PWD/$build/win32_ui/zandrel.exe
shots=$(mktemp -d /tmp/zandrel-win32-shots-XXXXXX)
trap 'rm -rf "$shots"; bash tests/windows/wine_session.sh stop' EXIT
# A server left running for this prefix (an earlier test run) makes start
# fail; its prefix serves as well.
bash tests/windows/wine_session.sh start || [[ -d $WINEPREFIX/drive_c/windows ]]
ZANDREL_SCREENSHOTS=$shots bash tests/windows/gui/wine_gui.sh "$build/tests/windows/zandrel_win32_gui_tests.exe" \
  --gtest_filter='*FolderStatus*:*DamagedSector*'
for bmp in "$shots"/*.bmp; do
  png=docs/screenshots/$(basename "${bmp%.bmp}").png
  python3 tests/windows/gui/bmp_to_png.py "$bmp" "$png"
  echo "$png"
done
