#!/usr/bin/env bash
# How long `zandrel-cli probe` takes on slow sticks.
#
#   bench/probe_speed.sh [--sim-only] [--runs N] [--size BYTES] [--real BYTES]
#                        [--latency MS] [--speed MBPS] [--cli PATH]
#
# First the simulated table (build/bench/probe_sim): wrap-around, dropped
# writes, cache-only and genuine sticks of 16 GB, 256 GB and 1 TiB claimed,
# at 2, 5, 10 and 20 ms a request, reads at 20 MB/s and writes at 10 MB/s,
# timed on the simulated device's clock (requests × latency + bytes / rate).
# Then, as root with /dev/fuse, real runs on the fake medium's raw device (a
# loop device over tools/fakemedium with --latency and --speed, which limit
# reads and writes alike): wrap, zero (dropped writes) and genuine, --runs
# times each, the median of the probe's seconds and of the wall clock. Only
# the loop device this script made over its own medium is ever probed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=3 size=16G real=1G latency=5 speed=10 sim_only=0
cli=$root/build/cli/zandrel-cli
while (($#)); do
  case "$1" in
    --sim-only) sim_only=1; shift ;;
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --real) real=$2; shift 2 ;;
    --latency) latency=$2; shift 2 ;;
    --speed) speed=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "probe_speed.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

sim=$root/build/bench/probe_sim
[[ -x $sim ]] || { echo "probe_speed.sh: build probe_sim first (cmake --build build --target probe_sim)" >&2; exit 2; }
echo "== simulated sticks (reads 20 MB/s, writes 10 MB/s)"
"$sim" --latency 2 --latency 5 --latency 10 --latency 20
((sim_only)) && exit 0
if [[ $(id -u) != 0 || ! -c /dev/fuse ]]; then
  echo "== fake medium: skipped (needs root and /dev/fuse)"
  exit 0
fi

medium_sh=$root/tools/fakemedium/medium.sh
work=$(mktemp -d /tmp/zandrel-probe-speed.XXXXXX)
state=""
finish() {
  [[ -n $state ]] && "$medium_sh" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT

# The loop device of this medium, and nothing else.
our_device() {
  local dev=$1 back
  [[ $dev =~ ^/dev/loop[0-9]+$ ]] || { echo "not probing $dev: not a loop device" >&2; exit 1; }
  back=$(losetup --noheadings --output BACK-FILE "$dev" | sed 's/ *$//')
  [[ $back == "$state/fuse/image" ]] || { echo "not probing $dev: backed by '$back'" >&2; exit 1; }
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo "== fake medium: --size $size --latency $latency ms --speed $speed MB/s, $runs runs each"
printf '%-8s %-8s %-15s %10s %10s %14s %12s\n' kind real verdict "probe s" "wall s" "MB written" "real found"
for kind in wrap zero genuine; do
  state=$work/$kind
  if [[ $kind == genuine ]]; then
    dev=$("$medium_sh" start "$state" --size "$size" --fs none --latency "$latency" --speed "$speed")
    shown=$size
  else
    dev=$("$medium_sh" start "$state" --size "$size" --real "$real" --beyond "$kind" --fs none \
      --latency "$latency" --speed "$speed")
    shown=$real
  fi
  our_device "$dev"
  secs=() walls=() out=""
  for ((i = 0; i < runs; i++)); do
    our_device "$dev"
    start=$(date +%s.%N)
    out=$("$cli" probe "$dev" --yes --json --journal-dir "$work/journal" 2>/dev/null) || true
    end=$(date +%s.%N)
    secs+=("$(jq -r .seconds <<<"$out")")
    walls+=("$(echo "$end - $start" | bc)")
  done
  written=$(jq -r '.blocks_written * .block_size / 1000000' <<<"$out")
  printf '%-8s %-8s %-15s %10.1f %10.1f %14.1f %12s\n' "$kind" "$shown" "$(jq -r .kind <<<"$out")" \
    "$(printf '%s\n' "${secs[@]}" | median)" "$(printf '%s\n' "${walls[@]}" | median)" "$written" \
    "$(jq -r .real_bytes <<<"$out")"
  "$medium_sh" stop "$state" >/dev/null
  state=""
done
