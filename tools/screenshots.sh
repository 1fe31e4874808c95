#!/usr/bin/env bash
# Saves the README's pictures of the desktop program into docs/screenshots:
# the main dialog in German and in Russian with a target chosen, and the
# progress dialog after a verify run that found defects, and the speed chart
# after a write run of 512 MByte. The real dialogs
# run under Xvfb, driven by zandrel-screenshot-tour (ui/screenshot_tour.cpp),
# on test files in a temporary folder that is removed afterwards.
#
#   tools/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tour="$build/ui/zandrel-screenshot-tour"
cmake --build "$build" --target zandrel-screenshot-tour -j2
work=$(mktemp -d /tmp/zandrel-shots-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/medium"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$tour" docs/screenshots "$work/medium"
