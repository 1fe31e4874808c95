#!/usr/bin/env bash
# End-to-end throughput of zandrel-cli against dd with direct I/O and 1 MiB
# blocks, on the same medium and the same amount, the commands alternating.
#
#   bench/throughput.sh [options] DIR [GiB]   a folder on the medium to test
#   bench/throughput.sh [options] --ram [GiB] a RAM-backed loop device with
#                                             ext4 (as root; made and torn
#                                             down by the script)
# Options:
#   --runs N     rounds of zandrel-cli write (with its verify), dd write,
#                dd read, dd write with conv=fsync (default 3)
#   --cli PATH   the zandrel-cli to measure (default build/cli/zandrel-cli)
#
# Each round works in a fresh folder DIR/zandrel-bench.XXXXXX that the
# script creates and removes again with everything in it; nothing else in
# DIR is touched. Prints the medians of the write and read rates, their
# ratios and the peak resident memory of zandrel-cli (GNU time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
cli="$root/build/cli/zandrel-cli"
ram=0
args=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --ram) ram=1; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done

die() { echo "throughput.sh: $*" >&2; exit 2; }

if ((ram)); then
  gib=${args[0]:-4}
else
  ((${#args[@]} >= 1)) || die "usage: throughput.sh [--runs N] [--cli PATH] DIR [GiB] | --ram [GiB]"
  dir=${args[0]}
  gib=${args[1]:-4}
  [ -d "$dir" ] || die "no such folder: $dir"
fi
[[ "$gib" =~ ^[1-9][0-9]*$ ]] || die "GiB must be a whole number: $gib"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs must be a whole number: $runs"
[ -x "$cli" ] || die "zandrel-cli not found at $cli (build it or pass --cli)"
[ -x /usr/bin/time ] || die "/usr/bin/time (package 'time') is missing; run tools/install-deps.sh"
command -v python3 >/dev/null || die "python3 is needed to read the JSON output"
mb=$((gib * 1024))

scratch=$(mktemp -d)
image="" loopdev="" mountpoint="" mounted=0 work=""
cleanup() {
  [ -n "$work" ] && [ -d "$work" ] && rm -rf -- "$work"
  if ((mounted)); then umount "$mountpoint" || true; fi
  [ -n "$mountpoint" ] && rmdir "$mountpoint" 2>/dev/null || true
  [ -n "$loopdev" ] && losetup -d "$loopdev" || true
  [ -n "$image" ] && rm -f -- "$image"
  rm -rf -- "$scratch"
}
trap cleanup EXIT

if ((ram)); then
  [ "$(id -u)" = 0 ] || die "--ram needs root (losetup, mkfs.ext4, mount)"
  image=$(mktemp /dev/shm/zandrel-bench.XXXXXX)
  truncate -s "$(((gib + 1) * 1024))M" "$image"
  loopdev=$(losetup --find --show "$image")
  mkfs.ext4 -q -m 0 -E lazy_itable_init=0,lazy_journal_init=0 "$loopdev"
  mountpoint=$(mktemp -d /tmp/zandrel-bench-mnt.XXXXXX)
  mount "$loopdev" "$mountpoint"
  mounted=1
  dir=$mountpoint
  medium="RAM loop device ($loopdev, ext4, image in /dev/shm)"
else
  medium="$(df -PT "$dir" | awk 'NR==2 {print $2 " on " $1}') at $dir"
fi

# Seconds of a dd run from its last line, e.g. "..., 2.1 s, 2.0 GB/s".
dd_seconds() { LC_ALL=C awk '/copied/ { for (i = 1; i <= NF; i++) if ($i == "s," || $i == "s") print $(i - 1) }' "$1" | tail -1; }

# zandrel-cli's worker raises its own priority as far as the system allows;
# dd gets the same, so that neither yields more to the rest of the machine.
prio=()
if nice -n -20 true 2>/dev/null; then prio=(nice -n -20); fi

results="$scratch/results.txt"
: >"$results"
run_zandrel() {
  local round=$1
  "${prio[@]}" /usr/bin/time -v -o "$scratch/time.txt" "$cli" --json write "$work" --mb "$mb" >"$scratch/run.json" 2>"$scratch/run.err" ||
    die "zandrel-cli failed in round $round (exit status $?): $(head -c 2000 "$scratch/run.err")"
  python3 - "$scratch/run.json" "$scratch/time.txt" "$round" >>"$results" <<'PY'
import json, re, sys
doc = json.load(open(sys.argv[1]))
rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(sys.argv[2]).read()).group(1)
ok = doc["sectors"]["ok"]
w, v = doc["phases"]["write"], doc["phases"]["verify"]
print(f"zandrel {sys.argv[3]} {w['bytes_per_second']} {v['bytes_per_second']} {rss} {ok}")
PY
  rm -f -- "$work"/*.zdl
}
run_dd() {
  local round=$1 ws rs
  "${prio[@]}" dd if=/dev/zero of="$work/dd.bin" bs=1M count="$mb" oflag=direct 2>"$scratch/ddw.txt" ||
    die "dd write failed: $(cat "$scratch/ddw.txt")"
  "${prio[@]}" dd if="$work/dd.bin" of=/dev/null bs=1M iflag=direct 2>"$scratch/ddr.txt" ||
    die "dd read failed: $(cat "$scratch/ddr.txt")"
  rm -f -- "$work/dd.bin"
  # zandrel-cli forces every test file to the medium before it closes it;
  # dd does so only with conv=fsync, once at the end, inside its time.
  "${prio[@]}" dd if=/dev/zero of="$work/dd.bin" bs=1M count="$mb" oflag=direct conv=fsync \
    2>"$scratch/ddf.txt" || die "dd write with fsync failed: $(cat "$scratch/ddf.txt")"
  ws=$(dd_seconds "$scratch/ddw.txt")
  rs=$(dd_seconds "$scratch/ddr.txt")
  fs=$(dd_seconds "$scratch/ddf.txt")
  echo "dd $round $(python3 -c "print($mb * 1048576 / $ws, $mb * 1048576 / $rs, $mb * 1048576 / $fs)")" >>"$results"
  rm -f -- "$work/dd.bin"
}

echo "Medium: $medium; $gib GiB per command, $runs rounds"
for ((round = 1; round <= runs; round++)); do
  work=$(mktemp -d "$dir/zandrel-bench.XXXXXX")
  # Alternate which command goes first, so neither always meets a fresh medium.
  if ((round % 2)); then run_zandrel "$round"; run_dd "$round"; else run_dd "$round"; run_zandrel "$round"; fi
  rm -rf -- "$work"
  work=""
  echo "  round $round of $runs done"
done

python3 - "$results" <<'PY'
import statistics, sys
z, d = [], []
for line in open(sys.argv[1]):
    f = line.split()
    (z if f[0] == "zandrel" else d).append([float(x) for x in f[2:]])
med = lambda rows, i: statistics.median(r[i] for r in rows)
mib = 1048576
zw, zr, dw, dr, df = med(z, 0), med(z, 1), med(d, 0), med(d, 1), med(d, 2)
rss = max(r[2] for r in z) / 1024
w = 34
print()
print(f"{'medians':{w}}{'write MiB/s':>14}{'read MiB/s':>14}")
print(f"{'dd, direct I/O, 1 MiB blocks':{w}}{dw / mib:14.0f}{dr / mib:14.0f}")
print(f"{'dd as above, conv=fsync':{w}}{df / mib:14.0f}{'':>14}")
print(f"{'zandrel-cli write (+ verify)':{w}}{zw / mib:14.0f}{zr / mib:14.0f}")
print(f"{'zandrel-cli / dd':{w}}{100 * zw / dw:13.1f}%{100 * zr / dr:13.1f}%")
print(f"{'zandrel-cli / dd conv=fsync':{w}}{100 * zw / df:13.1f}%")
print(f"peak RSS of zandrel-cli: {rss:.1f} MiB (highest of {len(z)} runs)")
print("runs (MiB/s): zandrel write/read " +
      ", ".join(f"{r[0] / mib:.0f}/{r[1] / mib:.0f}" for r in z) +
      "; dd write/read/write+fsync " +
      ", ".join(f"{r[0] / mib:.0f}/{r[1] / mib:.0f}/{r[2] / mib:.0f}" for r in d))
PY
