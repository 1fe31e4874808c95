#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a
# normal build (GUI included, on the offscreen Qt platform), once more every
# test but the e2e ones (GUI included) under AddressSanitizer and
# UndefinedBehaviorSanitizer, the engine, command-line and GUI suites, where
# the worker meets the front ends, under ThreadSanitizer in a clang build
# that also checks the thread-safety annotations, and the Windows
# build's suites under Wine; then makes the packages and checks them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then tools/install-deps.sh all; fi
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZANDREL_SANITIZE=address,undefined \
  -DZANDREL_BUILD_BENCH=OFF -DZANDREL_BUILD_TOOLS=OFF
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e

# The suites that run a worker beside a front end, under ThreadSanitizer,
# built with clang, which also checks what guards the state that the worker
# shares with the interface (GUARDED_BY, REQUIRES): one build for both.
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDREL_SANITIZE=thread -DCMAKE_CXX_FLAGS="-Wthread-safety -Werror=thread-safety" \
  -DZANDREL_BUILD_BENCH=OFF -DZANDREL_BUILD_TOOLS=OFF
cmake --build build-tsan -j"$jobs" \
  --target zandrel_engine_tests zandrel_cli_tests zandrel-cli zandrel_dialog_logic_tests zandrel_ui_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/tests/engine/zandrel_engine_tests
build-tsan/tests/cli/zandrel_cli_tests
build-tsan/tests/dialog_logic/zandrel_dialog_logic_tests
# The folder chooser's test runs no worker and needs a home folder of its
# own, which CTest gives it in the other builds. The probe dialog's tests run
# no worker either; they start processes, and this sanitizer's runtime does
# not survive a fork from Qt's process launcher (a CHECK in its fork hook).
TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tools/tsan-qt.supp" build-tsan/tests/ui/zandrel_ui_tests \
  --gtest_filter=-FolderBrowser*:ProbeDialog*:MainDialog.ProbeEntry*

# The Windows programs, cross-built with MinGW-w64; their suites,
# zandrel-cli.exe against the Linux zandrel-cli and zandrel.exe's dialogs
# (on an Xvfb display of their own) run under Wine, in a prefix of its own
# in the build folder.
croaring=$(tools/fetch-croaring-source.sh build-deps/croaring)
cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DZANDREL_CROARING_SOURCE="$croaring" -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_GUI=OFF -DZANDREL_BUILD_BENCH=OFF \
  -DZANDREL_BUILD_TOOLS=OFF -DZANDREL_BUILD_TESTS=ON -DZANDREL_HOST_CLI="$PWD/build/cli/zandrel-cli"
cmake --build build-win64 -j"$jobs"
ctest --test-dir build-win64 --output-on-failure --no-tests=error -j"$jobs"

# The packages a user installs, made from the builds above, and their
# checks: the .zip's file list, and (as root) the .deb installed into this
# machine, run, checked with lintian and purged again (check_deb.sh says how
# it keeps away from an installed zandrel).
tools/make-packages.sh build build-win64
tests/packaging/check_windows_zip.sh out/packages/zandrel-*-windows-x86_64.zip build-win64
tests/packaging/check_windows_msi.sh out/packages/zandrel-*-windows-x86_64.msi build-win64
if [ "$(id -u)" = 0 ]; then
  tests/packaging/check_deb.sh out/packages/zandrel_*.deb
else
  echo "Not root: the .deb is made but not installed and checked." >&2
fi
