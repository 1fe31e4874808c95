#!/usr/bin/env bash
# A plain configure on a machine without the optional parts' packages still
# gives zandrel-cli, and the summary names each part left out with its
# reason. The packages are hidden from find_package, not removed.
#   configure_without_optional_parts.sh SOURCE_DIR GENERATOR
set -euo pipefail
source_dir=$1 generator=$2
build=$(mktemp -d /tmp/zandrel-minimal-XXXXXX)
trap 'rm -rf "$build"' EXIT
if ! cmake -S "$source_dir" -B "$build" -G "$generator" \
     -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
     >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  echo "configure failed without the optional parts"
  exit 1
fi
fail=0
for line in "Qt desktop program (zandrel): Qt 6 Widgets not found" \
            "tests: GoogleTest not found" \
            "benchmarks: Google Benchmark not found" \
            "FUSE fake medium and the end-to-end tests on it: FUSE 3 not found"; do
  grep -qF -- "- $line" "$build/configure.log" || { echo "summary lacks: $line"; fail=1; }
done
targets=$(cmake --build "$build" --target help 2>/dev/null || true)
grep -q 'zandrel-cli' <<<"$targets" || { echo "no zandrel-cli target"; fail=1; }
! grep -qE '(^|[ /])zandrel(:|$)' <<<"$targets" || { echo "the desktop program is still a target"; fail=1; }
((fail == 0)) || cat "$build/configure.log"
exit $fail
