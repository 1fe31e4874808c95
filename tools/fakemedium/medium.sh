#!/usr/bin/env bash
# Puts a real file system on a fake medium and takes it down again.
#
#   medium.sh start STATE [options]   prints the mount point of the file system
#   medium.sh control STATE LINE...   changes faults at run time (see --help)
#   medium.sh pull STATE              every transfer fails from now on
#   medium.sh reinsert STATE          transfers work again
#   medium.sh info STATE              settings and byte counters
#   medium.sh stop STATE              unmounts and ends what start began
#
# STATE is a folder of this medium's own: it records the FUSE program's PID,
# the loop device and the mount points, and stop ends exactly those. Needs
# root, /dev/fuse and loop devices.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: medium.sh start STATE [options]
  --size BYTES         size the medium reports (default 256M; K, M, G, T)
  --real BYTES         bytes it really stores (default: --size)
  --beyond MODE        beyond the real size: wrap, zero or ff (default wrap)
  --fs TYPE            ext4 (default), xfs, btrfs; ntfs-3g, exfat-fuse, fusefat
                       (user-space drivers); vfat, exfat (the kernel's); or
                       none (no file system: the block device is printed
                       instead of a mount point)
  --mkfs-opts "OPTS"   extra options for mkfs
  --mount-opts OPTS    options for mount (default noatime)
  --flip-every N       } faults that start once the file system is mounted
  --fail-from BYTES    } (the file system itself is made on a sound medium)
  --speed MBPS         }
  --latency MS         } milliseconds every transfer waits (a cheap stick's random access)
The FUSE program is $ZANDREL_FAKEMEDIUM, or zandrel-fakemedium on PATH, or
build/tools/fakemedium/zandrel-fakemedium of this source tree.

Control lines (medium.sh control STATE "LINE"):
  flip-every N | fail-from BYTES|off | pull | reinsert
  pull-after-read BYTES | pull-after-write BYTES | speed MBPS | latency MS
  discard-writes 1|0
EOF
}

die() {
  echo "medium.sh: $*" >&2
  exit 1
}

find_program() {
  if [[ -n "${ZANDREL_FAKEMEDIUM:-}" ]]; then
    echo "$ZANDREL_FAKEMEDIUM"
  elif command -v zandrel-fakemedium >/dev/null; then
    command -v zandrel-fakemedium
  else
    echo "$(cd "$(dirname "$0")/../.." && pwd)/build/tools/fakemedium/zandrel-fakemedium"
  fi
}

# The PID in STATE/fuse.pid when that process is still our FUSE program.
our_daemon() {
  local state=$1 pid
  [[ -f "$state/fuse.pid" ]] || return 1
  pid=$(<"$state/fuse.pid")
  [[ -r "/proc/$pid/cmdline" ]] || return 1
  [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") == *"--backing=$state/backing"* ]] || return 1
  echo "$pid"
}

control() {
  local state=$1
  shift
  [[ -e "$state/fuse/control" ]] || die "$state: no fake medium running"
  local line
  for line in "$@"; do
    printf '%s\n' "$line" >"$state/fuse/control" || die "control line not accepted: $line"
  done
}

wait_for() {  # seconds, command...
  local tries=$(($1 * 10))
  shift
  while ! "$@" 2>/dev/null; do
    ((tries-- > 0)) || return 1
    sleep 0.1
  done
}

start() {
  local state=$1
  shift
  local size=256M real="" beyond=wrap fs=ext4 mkfs_opts="" mount_opts=noatime
  local faults=()
  while (($#)); do
    case $1 in
      --size) size=$2 ;;
      --real) real=$2 ;;
      --beyond) beyond=$2 ;;
      --fs) fs=$2 ;;
      --mkfs-opts) mkfs_opts=$2 ;;
      --mount-opts) mount_opts=$2 ;;
      --flip-every) faults+=("flip-every $2") ;;
      --fail-from) faults+=("fail-from $2") ;;
      --speed) faults+=("speed $2") ;;
      --latency) faults+=("latency $2") ;;
      *) usage >&2; die "unknown option $1" ;;
    esac
    shift 2
  done
  [[ $(id -u) == 0 ]] || die "needs root"
  [[ -c /dev/fuse ]] || die "no /dev/fuse"
  mkdir -p "$state"
  state=$(cd "$state" && pwd)
  [[ ! -e "$state/fuse.pid" ]] || die "$state already holds a medium; stop it first"
  mkdir -p "$state/fuse" "$state/mnt"
  trap 'stop "$state" >/dev/null 2>&1 || true' ERR

  local program
  program=$(find_program)
  [[ -x "$program" ]] || die "FUSE program not found: $program"
  local args=("$state/fuse" "--backing=$state/backing" "--size=$size" "--beyond=$beyond" -f
              -o fsname=zandrel-fakemedium)
  [[ -n "$real" ]] && args+=("--real=$real")
  setsid "$program" "${args[@]}" </dev/null >"$state/fuse.log" 2>&1 &
  echo $! >"$state/fuse.pid"
  if ! wait_for 10 test -e "$state/fuse/image"; then
    cat "$state/fuse.log" >&2
    die "the FUSE program did not come up"
  fi

  local loop
  loop=$(losetup --find --show --direct-io=on "$state/fuse/image")
  echo "$loop" >"$state/loop"
  if [[ $(losetup --noheadings --output DIO "$loop" | tr -d ' ') != 1 ]]; then
    echo "medium.sh: $loop runs without direct I/O; reads still reach the medium" \
         "because the image is opened with direct_io" >&2
  fi
  # The loop device may merge neighbouring requests into one read of the
  # image, and the FUSE program fails such a read as a whole. A real medium
  # reports the sector that failed and the kernel completes the ones before
  # it; unmerged requests keep a fault where it was put.
  echo 2 >"/sys/block/${loop#/dev/}/queue/nomerges" 2>/dev/null ||
    echo "medium.sh: cannot keep $loop from merging requests" >&2

  if [[ $fs == none ]]; then
    ((${#faults[@]} == 0)) || control "$state" "${faults[@]}"
    trap - ERR
    echo "$loop"
    return
  fi
  # shellcheck disable=SC2086  # mkfs_opts holds several options
  case $fs in
    ext4) mkfs.ext4 -q -F -E nodiscard,lazy_itable_init=0,lazy_journal_init=0 $mkfs_opts "$loop" ;;
    xfs) mkfs.xfs -q -f -K $mkfs_opts "$loop" ;;
    btrfs) mkfs.btrfs -q -f -K $mkfs_opts "$loop" >/dev/null ;;
    ntfs-3g) mkfs.ntfs -q -Q -F $mkfs_opts "$loop" >/dev/null ;;
    exfat-fuse | exfat) mkfs.exfat $mkfs_opts "$loop" >/dev/null ;;
    fusefat | vfat) mkfs.vfat $mkfs_opts "$loop" >/dev/null ;;
    *) die "unknown file system $fs" ;;
  esac
  case $fs in
    ntfs-3g) ntfs-3g -o "$mount_opts" "$loop" "$state/mnt" ;;
    exfat-fuse) mount.exfat-fuse -o "$mount_opts" "$loop" "$state/mnt" >/dev/null ;;
    fusefat) fusefat -o "rw+,$mount_opts" "$loop" "$state/mnt" >/dev/null ;;
    vfat | exfat) mount -t "$fs" -o "$mount_opts" "$loop" "$state/mnt" ;;
    *) mount -o "$mount_opts" "$loop" "$state/mnt" ;;
  esac
  # What the mount table calls the source: stop unmounts only that mount.
  wait_for 10 mountpoint -q "$state/mnt" || die "the $fs mount did not come up"
  findmnt -n -o SOURCE --mountpoint "$state/mnt" >"$state/mounted"
  ((${#faults[@]} == 0)) || control "$state" "${faults[@]}"
  trap - ERR
  echo "$state/mnt"
}

stop() {
  local state=$1
  [[ -d "$state" ]] || return 0
  state=$(cd "$state" && pwd)
  local pid="" loop=""
  pid=$(our_daemon "$state") || pid=""
  [[ -f "$state/loop" ]] && loop=$(<"$state/loop")
  # A pulled or slowed medium would make the teardown fail or crawl.
  if [[ -n "$pid" && -e "$state/fuse/control" ]]; then
    printf 'reinsert\nspeed 0\nlatency 0\nflip-every 0\ndiscard-writes 0\n' >"$state/fuse/control" 2>/dev/null || true
  fi

  if [[ -f "$state/mounted" ]]; then
    # Only while our loop device is still mounted there: a test may have
    # unmounted it already (lazily), leaving the bare folder behind.
    local source
    source=$(<"$state/mounted")
    if [[ -n "$source" && "$(findmnt -n -o SOURCE --mountpoint "$state/mnt" 2>/dev/null || true)" == "$source" ]]; then
      wait_for 10 umount "$state/mnt" || umount -l "$state/mnt" || true
    fi
    rm -f "$state/mounted"
  fi

  if [[ -n "$loop" ]]; then
    if [[ "$(losetup --noheadings --output BACK-FILE "$loop" 2>/dev/null)" == *"$state/fuse/image"* ]]; then
      # Busy while a lazily unmounted file system still has files open; the
      # kernel then frees the device by itself once they are closed.
      wait_for 10 losetup -d "$loop" || losetup -d "$loop" || true
    fi
    rm -f "$state/loop"
  fi

  if [[ -n "$pid" ]]; then
    if mountpoint -q "$state/fuse"; then
      wait_for 10 fusermount3 -u "$state/fuse" || fusermount3 -u -z "$state/fuse" || true
    fi
    wait_for 10 test ! -d "/proc/$pid" || kill "$pid" 2>/dev/null || true
    wait_for 5 test ! -d "/proc/$pid" || kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$state/fuse.pid" "$state/backing"
  rmdir "$state/fuse" "$state/mnt" 2>/dev/null || true
}

cmd=${1:-}
case $cmd in
  start) (($# >= 2)) || { usage >&2; exit 2; }; start "${@:2}" ;;
  stop) (($# == 2)) || { usage >&2; exit 2; }; stop "$2" ;;
  control) (($# >= 3)) || { usage >&2; exit 2; }; control "$2" "${@:3}" ;;
  pull) control "$2" pull ;;
  reinsert) control "$2" reinsert ;;
  info) cat "$2/fuse/control" ;;
  -h | --help) usage ;;
  *) usage >&2; exit 2 ;;
esac
