#!/usr/bin/env bash
# How long a stop takes on a slow medium: zandrel-cli write and verify on a
# fake medium (tools/fakemedium) limited to a few MByte/s, SIGINT once the
# run is under way, and the time from the signal to the end of the process.
#
#   sudo bench/stop_time.sh [--runs N] [--speed MBPS] [--cli PATH]...
#
# Every --cli is measured in turn within each round (default
# build/cli/zandrel-cli), so two builds can be compared side by side.
# Needs root, /dev/fuse and loop devices; the medium is made in a folder of
# its own and taken down again (tools/fakemedium/medium.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
speed=1
clis=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --speed) speed=$2; shift 2 ;;
    --cli) clis+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "stop_time.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
((${#clis[@]})) || clis=("$root/build/cli/zandrel-cli")
[ "$(id -u)" = 0 ] || { echo "stop_time.sh: needs root (fake medium)" >&2; exit 2; }
medium_sh="$root/tools/fakemedium/medium.sh"

state=$(mktemp -d /tmp/zandrel-stop.XXXXXX)
cleanup() { "$medium_sh" stop "$state" >/dev/null 2>&1 || true; rm -rf -- "$state"; }
trap cleanup EXIT
mnt=$("$medium_sh" start "$state" --size 160M)
results="$state/results.txt"

# Seconds from SIGINT to the end of "$@", started in the background; the
# signal goes 3 s after the start, when units are in flight.
stop_seconds() {
  "$@" >"$state/out" 2>&1 &
  local pid=$! t0 t1 rc=0
  sleep 3
  kill -0 "$pid" 2>/dev/null || { cat "$state/out" >&2; echo "stop_time.sh: the run ended before the stop" >&2; exit 1; }
  t0=$(date +%s.%N)
  kill -INT "$pid"
  wait "$pid" || rc=$?
  t1=$(date +%s.%N)
  ((rc == 130)) || { cat "$state/out" >&2; echo "stop_time.sh: exit status $rc, not 130" >&2; exit 1; }
  python3 -c "print(f'{$t1 - $t0:.3f}')"
}

for ((round = 1; round <= runs; round++)); do
  for cli in "${clis[@]}"; do
    "$medium_sh" control "$state" "speed $speed"
    w=$(stop_seconds "$cli" write "$mnt" --mb 64)
    rm -f -- "$mnt"/*.zdl
    # Files to verify, written at full speed.
    "$medium_sh" control "$state" "speed 0"
    "$cli" write "$mnt" --mb 32 >/dev/null 2>&1 || { echo "stop_time.sh: writing the set failed" >&2; exit 1; }
    "$medium_sh" control "$state" "speed $speed"
    v=$(stop_seconds "$cli" verify "$mnt")
    rm -f -- "$mnt"/*.zdl
    echo "$cli $w $v" >>"$results"
    echo "  round $round: $cli: write stop $w s, verify stop $v s"
  done
done

python3 - "$results" "$speed" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    cli, w, v = line.split()
    rows.setdefault(cli, []).append((float(w), float(v)))
print(f"\nSIGINT to exit on a {sys.argv[2]} MByte/s medium, medians of {len(next(iter(rows.values())))} rounds:")
for cli, r in rows.items():
    print(f"  {cli}: write {statistics.median(x[0] for x in r):.2f} s, "
          f"verify {statistics.median(x[1] for x in r):.2f} s")
PY
