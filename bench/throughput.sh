#!/usr/bin/env bash
# End-to-end throughput of zandrel-cli against dd and fio with direct I/O and
# 1 MiB blocks, on the same medium and the same amount, the commands
# alternating. fio runs sequential writes (end_fsync=1) and reads with
# iodepth 32, once on libaio and once on io_uring, its buffers in 2 MiB huge
# pages (--iomem=shmhuge) when it runs as root: the script then reserves
# the pages it needs and gives them back at the end.
#
#   bench/throughput.sh [options] DIR [GiB]   a folder on the medium to test
#   bench/throughput.sh [options] --ram [GiB] a RAM-backed loop device with
#                                             ext4 (as root; made and torn
#                                             down by the script)
# Options:
#   --runs N     rounds of zandrel-cli write (with its verify), dd write,
#                dd read, dd write with conv=fsync, fio write and read on
#                libaio and on io_uring (default 3)
#   --cli PATH   the zandrel-cli to measure (default build/cli/zandrel-cli)
#   --no-fio     leave fio out
#
# Each round works in a fresh folder DIR/zandrel-bench.XXXXXX that the
# script creates and removes again with everything in it; nothing else in
# DIR is touched. Prints the medians of the write and read rates, their
# ratios (and the median of zandrel-cli's ratio to the better fio of the
# same round), the CPU time (user + system, GNU time) per GiB written and
# read and the peak resident memory of zandrel-cli.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
cli="$root/build/cli/zandrel-cli"
ram=0
usefio=1
args=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --ram) ram=1; shift ;;
    --no-fio) usefio=0; shift ;;
    -h|--help) sed -n '2,/^set /{/^#/p}' "$0"; exit 0 ;;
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
if ((usefio)); then
  command -v fio >/dev/null || die "fio is missing; run tools/install-deps.sh (or pass --no-fio)"
fi
mb=$((gib * 1024))

scratch=$(mktemp -d)
image="" loopdev="" mountpoint="" mounted=0 work="" hugepages_before=""
cleanup() {
  if [ -n "$hugepages_before" ]; then echo "$hugepages_before" >/proc/sys/vm/nr_hugepages || true; fi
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
  # Every page of the image is there from the start, and mkfs does not
  # discard them again: in a sparse image the first write to a block also
  # has to find it memory, and whichever command came first onto fresh
  # blocks paid for that (the first round's first write ran at a third of
  # the others).
  dd if=/dev/zero of="$image" bs=1M count="$(((gib + 1) * 1024))" status=none
  loopdev=$(losetup --find --show "$image")
  mkfs.ext4 -q -m 0 -E lazy_itable_init=0,lazy_journal_init=0,nodiscard "$loopdev"
  mountpoint=$(mktemp -d /tmp/zandrel-bench-mnt.XXXXXX)
  mount "$loopdev" "$mountpoint"
  mounted=1
  dir=$mountpoint
  medium="RAM loop device ($loopdev, ext4, image in /dev/shm)"
  # On a file system just made, the first write of all runs about a fifth
  # slower than the next ones (fio's first three writes on two new ones:
  # 5818, 6141, 6931 and 5697, 7038, 7161 MiB/s). Whichever command went
  # first in round 1 paid for it, so a write that counts for nobody goes
  # first.
  dd if=/dev/zero of="$mountpoint/warm-up.bin" bs=1M count="$mb" oflag=direct status=none
  rm -f -- "$mountpoint/warm-up.bin"
  sync -f "$mountpoint"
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
# A fixed amount on the disk under test, which may be the system's own:
# hence --system-disk.
run_zandrel() {
  local round=$1
  "${prio[@]}" /usr/bin/time -v -o "$scratch/time.txt" "$cli" --json write --system-disk "$work" --mb "$mb" >"$scratch/run.json" 2>"$scratch/run.err" ||
    die "zandrel-cli failed in round $round (exit status $?): $(head -c 2000 "$scratch/run.err")"
  python3 - "$scratch/run.json" "$scratch/time.txt" "$round" "$(cpu_seconds "$scratch/time.txt")" >>"$results" <<'PY'
import json, re, sys
doc = json.load(open(sys.argv[1]))
rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(sys.argv[2]).read()).group(1)
ok = doc["sectors"]["ok"]
w, v = doc["phases"]["write"], doc["phases"]["verify"]
print(f"zandrel {sys.argv[3]} {w['bytes_per_second']} {v['bytes_per_second']} {rss} {sys.argv[4]}")
PY
  rm -f -- "$work"/*.zdl
}
run_dd() {
  local round=$1 ws rs fs cpu
  "${prio[@]}" /usr/bin/time -v -o "$scratch/ddw.time" \
    dd if=/dev/zero of="$work/dd.bin" bs=1M count="$mb" oflag=direct 2>"$scratch/ddw.txt" ||
    die "dd write failed: $(cat "$scratch/ddw.txt")"
  "${prio[@]}" /usr/bin/time -v -o "$scratch/ddr.time" \
    dd if="$work/dd.bin" of=/dev/null bs=1M iflag=direct 2>"$scratch/ddr.txt" ||
    die "dd read failed: $(cat "$scratch/ddr.txt")"
  rm -f -- "$work/dd.bin"
  # zandrel-cli forces every test file to the medium before it closes it;
  # dd does so only with conv=fsync, once at the end, inside its time.
  "${prio[@]}" dd if=/dev/zero of="$work/dd.bin" bs=1M count="$mb" oflag=direct conv=fsync \
    2>"$scratch/ddf.txt" || die "dd write with fsync failed: $(cat "$scratch/ddf.txt")"
  ws=$(dd_seconds "$scratch/ddw.txt")
  rs=$(dd_seconds "$scratch/ddr.txt")
  fs=$(dd_seconds "$scratch/ddf.txt")
  cpu=$(python3 -c "print($(cpu_seconds "$scratch/ddw.time") + $(cpu_seconds "$scratch/ddr.time"))")
  echo "dd $round $(python3 -c "print($mb * 1048576 / $ws, $mb * 1048576 / $rs, $mb * 1048576 / $fs)") $cpu" >>"$results"
  rm -f -- "$work/dd.bin"
}

# fio's buffers in huge pages: 32 units of 1 MiB in flight, plus fio's own
# alignment, fit in 40 pages of 2 MiB. Reserved only for this run.
iomem=()
iomem_note="buffers in small pages (not root: no huge pages reserved)"
if ((usefio)) && [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/nr_hugepages ]; then
  hugepages_before=$(cat /proc/sys/vm/nr_hugepages)
  echo $((hugepages_before + 40)) >/proc/sys/vm/nr_hugepages
  if (($(awk '/HugePages_Free/ {print $2}' /proc/meminfo) >= 40)); then
    iomem=(--iomem=shmhuge)
    iomem_note="buffers in huge pages (--iomem=shmhuge)"
  else
    iomem_note="buffers in small pages (no huge pages to be had)"
  fi
fi

# CPU seconds (user + system) of a GNU time -v report.
cpu_seconds() { awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.3f", s }' "$1"; }

run_fio() {
  local round=$1 engine=$2 rw
  for rw in write read; do
    local extra=()
    [ "$rw" = write ] && extra=(--end_fsync=1)
    "${prio[@]}" /usr/bin/time -v -o "$scratch/fio-$rw.time" fio --name="zandrel-bench-$rw" \
      --filename="$work/fio.bin" --rw="$rw" --bs=1M --size="${mb}M" --direct=1 \
      --ioengine="$engine" --iodepth=32 "${iomem[@]}" "${extra[@]}" \
      --output-format=json --output="$scratch/fio-$rw.json" >/dev/null 2>"$scratch/fio.err" ||
      die "fio $engine $rw failed: $(head -c 2000 "$scratch/fio.err")"
  done
  python3 - "$scratch/fio-write.json" "$scratch/fio-read.json" "$engine" "$round" \
    "$(cpu_seconds "$scratch/fio-write.time")" "$(cpu_seconds "$scratch/fio-read.time")" >>"$results" <<'PY'
import json, sys
w = json.load(open(sys.argv[1]))["jobs"][0]["write"]["bw_bytes"]
r = json.load(open(sys.argv[2]))["jobs"][0]["read"]["bw_bytes"]
print(f"fio-{sys.argv[3]} {sys.argv[4]} {w} {r} {float(sys.argv[5]) + float(sys.argv[6])}")
PY
  rm -f -- "$work/fio.bin"
}

commands=(run_zandrel run_dd)
((usefio)) && commands+=("run_fio libaio" "run_fio io_uring")

echo "Medium: $medium; $gib GiB per command, $runs rounds"
((usefio)) && echo "fio: $iomem_note"
for ((round = 1; round <= runs; round++)); do
  work=$(mktemp -d "$dir/zandrel-bench.XXXXXX")
  # Rotate which command goes first, so none always meets a fresh medium.
  for ((i = 0; i < ${#commands[@]}; i++)); do
    c=${commands[$(((i + round - 1) % ${#commands[@]}))]}
    read -r fn engine <<<"$c"
    "$fn" "$round" $engine
  done
  rm -rf -- "$work"
  work=""
  echo "  round $round of $runs done"
done

python3 - "$results" "$gib" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    f = line.split()
    rows.setdefault(f[0], []).append([float(x) for x in f[2:]])
gib = float(sys.argv[2])
med = lambda name, i: statistics.median(r[i] for r in rows[name])
mib = 1048576
z, d = rows["zandrel"], rows["dd"]
zw, zr = med("zandrel", 0), med("zandrel", 1)
w = 34
print()
print(f"{'medians':{w}}{'write MiB/s':>12}{'read MiB/s':>12}{'CPU s/GiB':>11}")
print(f"{'dd, direct I/O, 1 MiB blocks':{w}}{med('dd', 0) / mib:12.0f}{med('dd', 1) / mib:12.0f}"
      f"{med('dd', 3) / gib:11.3f}")
print(f"{'dd as above, conv=fsync':{w}}{med('dd', 2) / mib:12.0f}")
fios = sorted(k for k in rows if k.startswith("fio-"))
for k in fios:
    print(f"{k.replace('-', ' ') + ', iodepth 32':{w}}{med(k, 0) / mib:12.0f}{med(k, 1) / mib:12.0f}"
          f"{med(k, 2) / gib:11.3f}")
print(f"{'zandrel-cli write (+ verify)':{w}}{zw / mib:12.0f}{zr / mib:12.0f}{med('zandrel', 3) / gib:11.3f}")
print(f"{'zandrel-cli / dd':{w}}{100 * zw / med('dd', 0):11.1f}%{100 * zr / med('dd', 1):11.1f}%")
print(f"{'zandrel-cli / dd conv=fsync':{w}}{100 * zw / med('dd', 2):11.1f}%")
if fios:
    bw = max(med(k, 0) for k in fios)
    br = max(med(k, 1) for k in fios)
    print(f"{'zandrel-cli / best fio':{w}}{100 * zw / bw:11.1f}%{100 * zr / br:11.1f}%")
    # A machine whose pace drifts over the run moves every command's median;
    # the commands of one round run within a minute of each other, so the
    # ratio taken round by round leaves the drift out.
    paired = lambda i: statistics.median(
        z[n][i] / max(rows[k][n][i] for k in fios) for n in range(len(z)))
    print(f"{'  the same, round by round':{w}}{100 * paired(0):11.1f}%{100 * paired(1):11.1f}%")
print("CPU s/GiB: user + system seconds of the write and the read of the same GiB")
print(f"peak RSS of zandrel-cli: {max(r[2] for r in z) / 1024:.1f} MiB (highest of {len(z)} runs)")
print("runs (MiB/s): zandrel write/read " +
      ", ".join(f"{r[0] / mib:.0f}/{r[1] / mib:.0f}" for r in z) +
      "; dd write/read/write+fsync " +
      ", ".join(f"{r[0] / mib:.0f}/{r[1] / mib:.0f}/{r[2] / mib:.0f}" for r in d))
for k in fios:
    print(f"runs (MiB/s): {k} write/read " + ", ".join(f"{r[0] / mib:.0f}/{r[1] / mib:.0f}" for r in rows[k]))
PY
