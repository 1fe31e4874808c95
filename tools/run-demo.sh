#!/usr/bin/env bash
# Installs what is missing (as root), builds zandrel-cli, and runs a
# write-and-verify test of 256 MByte in a new folder under the system's
# temporary directory. Progress goes to stderr, the report to stdout. The
# folder and its test files are removed at the end; the exit status is
# zandrel-cli's.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then tools/install-deps.sh cli >&2; fi

build=build-demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_GUI=OFF \
  -DZANDREL_BUILD_TESTS=OFF -DZANDREL_BUILD_BENCH=OFF -DZANDREL_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" --target zandrel-cli -j"$(nproc)" >&2

dir=$(mktemp -d -t zandrel-demo.XXXXXX)
trap 'rm -rf -- "$dir"' EXIT
# The temporary directory lies on the system's own disk on most machines:
# a write there needs --system-disk. 256 MByte leave the disk room enough.
echo "\$ zandrel-cli write --system-disk $dir --mb 256" >&2
status=0
"$build/cli/zandrel-cli" write --system-disk "$dir" --mb 256 || status=$?
exit "$status"
