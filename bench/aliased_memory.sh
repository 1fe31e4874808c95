#!/usr/bin/env bash
# Peak resident memory and the counts of the verify on counterfeit media.
#
# (a) Real: writes 4 GiB of test files with zandrel-cli into a folder of its
#     own, copies the bytes of the second half over the first half (what a
#     wrap-around counterfeit that stores 2 GiB leaves), verifies, and prints
#     the peak RSS of the verify and the counts.
# (b) Simulated: build/bench/aliased_sim makes every unit as a fake medium
#     returns it and runs the engine's classification on it (driver engine),
#     or puts the foreign offsets that the classification inserts straight
#     into the set (set) or into the former std::unordered_set (oldset), for
#     sizes too large to write. --big adds a 16 TiB wrap-around fake that
#     keeps 8 TiB (the most distinct foreign sectors a 16 TiB wrap-around can
#     leave; about 5 minutes more).
# --compare DIR runs the verify of (a) and the engine runs of (b) also with
# the zandrel-cli and aliased_sim of another build (e.g. one from before).
#
# Usage: bench/aliased_memory.sh [--build DIR] [--compare DIR] [--skip-real]
#                                [--skip-sim] [--big] [FOLDER]
# FOLDER (default /var/tmp) must have 4 GiB free; the script works in a new
# folder inside it and removes only that. Needs /usr/bin/time and python3.
set -euo pipefail

build=build
compare=
real=1
simulated=1
big=0
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --skip-real) real=0; shift ;;
    --skip-sim) simulated=0; shift ;;
    --big) big=1; shift ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
folder=${1:-/var/tmp}
cli=$build/cli/zandrel-cli
sim=$build/bench/aliased_sim
for tool in "$cli" "$sim" /usr/bin/time; do
  [[ -x $tool ]] || { echo "missing $tool (build zandrel-cli and aliased_sim)" >&2; exit 2; }
done

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Runs a command under /usr/bin/time; sets peak_kb and leaves its stdout in $out.
measure() {
  local timing
  timing=$(mktemp)
  out=$( /usr/bin/time -f '%M' -o "$timing" "$@" 2> /dev/null ) || true
  peak_kb=$(tail -n 1 "$timing")
  rm -f "$timing"
}

json_counts() {
  python3 -c 'import json,sys; d=json.load(sys.stdin); s=d["sectors"]; v=d["phases"]["verify"]
print("ok=%d overwritten=%d corrupted=%d aliased=%d result=%s verify=%.0f MiB/s" % (s["ok"],
      s["overwritten"], s["corrupted"], s["aliased"], d["result"], v["bytes_per_second"] / 2**20))'
}

if ((real)); then
  work=$(mktemp -d "$folder/zandrel-aliased.XXXXXX")
  trap 'rm -rf -- "$work"' EXIT
  echo "== (a) 4 GiB written, second half copied over the first half, in $work"
  # A fixed amount, on whatever disk FOLDER is: the system's own included.
  "$cli" --json write --system-disk "$work" --mb 4096 > /dev/null 2>&1 || { echo "the write failed" >&2; exit 1; }
  dd if="$work/3.zdl" of="$work/1.zdl" bs=1M conv=notrunc,fsync status=none
  dd if="$work/4.zdl" of="$work/2.zdl" bs=1M conv=notrunc,fsync status=none
  echo "expected: overwritten=4194304 aliased=4194304 (2 GiB of foreign sectors)"
  for c in "$cli" ${compare:+"$compare/cli/zandrel-cli"}; do
    measure "$c" --json verify "$work"
    printf '%-40s peak RSS %7s MiB  %s\n' "$c" "$(mib "$peak_kb")" "$(json_counts <<< "$out")"
  done
  rm -rf -- "$work"
  trap - EXIT
fi

((simulated)) || exit 0
echo "== (b) simulated fakes (claimed / kept MiB); CPU times of the classifying thread"
runs=(
  "engine dropped 8192 2048"
  "engine wrap 8192 2048"
  "oldset wrap 8192 2048"
  "engine scattered 8192 0"
  "oldset scattered 8192 0"
  "set wrap 1048576 65536"
  "set wrap 1048576 262144"
  "set scattered 65536 0"
  "set scattered 262144 0"
)
((big)) && runs+=("set wrap 16777216 8388608")
for r in "${runs[@]}"; do
  read -r driver shape claimed kept <<< "$r"
  for s in "$sim" ${compare:+"$compare/bench/aliased_sim"}; do
    [[ $s == "$sim" || $driver == engine ]] || continue
    measure "$s" $r
    label=$driver
    [[ $s == "$sim" ]] || label="$driver*"
    printf '%-7s %-9s %9s / %8s MiB  peak RSS %8s MiB  %s\n' "$label" "$shape" "$claimed" "$kept" \
      "$(mib "$peak_kb")" "${out#driver=* }"
  done
done
[[ -z $compare ]] || echo "(* = the build in $compare)"
