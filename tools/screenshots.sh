#!/usr/bin/env bash
# Saves the README's pictures of the desktop program into docs/screenshots:
# the main dialog in German and in Russian with a target chosen, and the
# progress dialog after a verify run that found defects, and the speed chart
# after a write run of 512 MByte on this machine's disk and, as root with the
# fake medium built (tools/fakemedium), of 48 MByte on a fake medium that
# writes and reads 8 MByte/s. The real dialogs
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
slow=()
cleanup() {
  if ((${#slow[@]})); then tools/fakemedium/medium.sh stop "$work/fake" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/medium"
if [ "$(id -u)" = 0 ] && cmake --build "$build" --target zandrel-fakemedium -j2 >/dev/null 2>&1; then
  mnt=$(ZANDREL_FAKEMEDIUM="$build/tools/fakemedium/zandrel-fakemedium" \
    tools/fakemedium/medium.sh start "$work/fake" --size 256M --speed 8)
  mkdir "$mnt/slow"
  slow=("$mnt/slow")
else
  echo "screenshots.sh: not root or no fake medium: the slow medium's chart stays as it is" >&2
fi
xvfb-run -a -s "-screen 0 1280x1024x24" \
  env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$tour" docs/screenshots "$work/medium" ${slow[@]+"${slow[@]}"}
