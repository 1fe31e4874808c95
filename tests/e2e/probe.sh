#!/usr/bin/env bash
# End-to-end cases of `zandrel-cli probe` on the fake medium's raw device: a
# loop device over the FUSE image with no file system. One case per call:
# probe.sh CASE. Exit 0 passed, 1 failed, 77 skipped.
#
# Only a loop device that this script made over its own fake medium is ever
# given to the probe: our_device checks that before every run.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

MB=$((1 << 20))

# Refuses anything but the loop device of this case's own fake medium.
our_device() {
  local dev=$1 back
  [[ $dev =~ ^/dev/loop[0-9]+$ ]] || fail "not probing $dev: not a loop device"
  [[ -f "$STATE/loop" && $(<"$STATE/loop") == "$dev" ]] || fail "not probing $dev: not this case's device"
  back=$(losetup --noheadings --output BACK-FILE "$dev" | sed 's/ *$//')
  [[ $back == "$STATE/fuse/image" ]] || fail "not probing $dev: backed by '$back'"
}

# raw_medium NAME OPTIONS...: a fake medium without a file system, its
# first MByte and a stretch in the middle filled with a user's data. Sets DEV.
raw_medium() {
  new_medium "$@" --fs none
  DEV=$MNT
  our_device "$DEV"
  head -c $((4 * MB)) /dev/urandom >"$WORK/user"
  dd if="$WORK/user" of="$DEV" bs=1M oflag=direct status=none
  dd if="$WORK/user" of="$DEV" bs=1M seek=40 oflag=direct status=none
}

device_hash() {
  our_device "$1"
  dd if="$1" bs=1M iflag=direct status=none | sha256sum | cut -d' ' -f1
}

probe() {
  our_device "$1"
  cli probe "$@" --yes --json --journal-dir "$WORK/journal"
}

json() { jq -r "$1" <<<"$OUT"; }

# probe_expect DEV STATUS KIND REAL_MB: runs the probe, checks the verdict,
# the real size within 1 MByte, and that the device is as it was.
probe_expect() {
  local dev=$1 status=$2 kind=$3 real=$4 before
  before=$(device_hash "$dev")
  probe "$dev"
  expect_rc "$status"
  [[ $(json .kind) == "$kind" ]] || fail "kind $(json .kind), expected $kind"
  local got=$(($(json .real_bytes))) want=$((real * MB))
  ((got <= want && want - got <= MB)) || fail "real_bytes $got, expected $want within 1 MByte"
  [[ $(json .restored) == true ]] || fail "not restored"
  [[ $(device_hash "$dev") == "$before" ]] || fail "the device changed"
  [[ -z "$(ls -A "$WORK/journal")" ]] || fail "the journal was left behind"
}

case_probe_wrap() {
  raw_medium wrap --size 512M --real 96M --beyond wrap
  probe_expect "$DEV" 1 wrap-around 96
  expect_said "Fälschung"
}

case_probe_drop() {
  raw_medium zero --size 512M --real 100M --beyond zero
  probe_expect "$DEV" 1 dropped-writes 100
  # With a cheap stick's random-access cost on every request.
  raw_medium ff --size 256M --real 77M --beyond ff --latency 1
  local start end
  start=$(date +%s%N)
  dd if="$DEV" of=/dev/null bs=4K count=200 iflag=direct status=none
  end=$(date +%s%N)
  (((end - start) / 1000000 >= 200)) || fail "200 reads at 1 ms latency took only $(((end - start) / 1000000)) ms"
  probe_expect "$DEV" 1 dropped-writes 77
  local seconds
  seconds=$(json .seconds)
  [[ ${seconds%.*} -ge 1 ]] || fail "the probe of a 1 ms medium took only $seconds s"
}

case_probe_genuine() {
  raw_medium genuine --size 256M
  probe_expect "$DEV" 0 genuine 256
  # Nothing left to undo.
  our_device "$DEV"
  cli probe "$DEV" --undo --yes --journal-dir "$WORK/journal"
  expect_rc 0
}

# kill_and_recover POINT: SIGKILL once the probe of DEV has written POINT
# bytes, then a new probe undoes the journal first; the device is as before.
kill_and_recover() {
  local point=$1 bytes start before
  bytes=$(numfmt --from=iec "$point")
  before=$(device_hash "$DEV")
  medium_control "speed 4"
  start=$(medium_counter bytes-written)
  our_device "$DEV"
  cli_background "kill$point" probe "$DEV" --yes --journal-dir "$WORK/journal"
  local tries=600
  while (($(medium_counter bytes-written) - start < bytes)); do
    ((tries-- > 0)) || fail "the probe did not write $point"
    sleep 0.05
  done
  kill -9 "$BG_PID"
  wait "$BG_PID" 2>/dev/null || true
  medium_control "speed 0"
  [[ -n "$(ls -A "$WORK/journal")" ]] || fail "no journal after the kill at $point"
  log "killed after $point written"
  probe "$DEV"
  expect_rc 1
  [[ $(json .restored_earlier) == true ]] || fail "the killed probe was not undone"
  [[ $(device_hash "$DEV") == "$before" ]] || fail "the device changed after the kill at $point"
}

# SIGKILL while stamping, while undoing, and while flushing.
case_probe_killed() {
  # The kill points below assume the plan of 8192 samples (512 on 512 MByte).
  export ZANDREL_PROBE_SAMPLES=8192
  raw_medium killed-wrap --size 512M --real 96M --beyond wrap
  kill_and_recover 64K   # 512 stamps of 512 bytes: while stamping
  kill_and_recover 300K  # past the stamps: while undoing
  raw_medium killed-zero --size 512M --real 96M --beyond zero
  kill_and_recover 8M    # the 32 MByte flush of a device that drops writes
}

# A stop by signal (Ctrl-C in a terminal, the desktop dialog's Cancel
# through the command line's terminal, SIGTERM, a closed terminal) puts
# the device back before the probe ends with 130.
case_probe_stopped() {
  export ZANDREL_PROBE_SAMPLES=8192
  raw_medium stopped --size 512M --real 96M --beyond zero
  local sig before start tries
  before=$(device_hash "$DEV")
  for sig in INT TERM HUP; do
    medium_control "speed 16"
    start=$(medium_counter bytes-written)
    our_device "$DEV"
    cli_background "stop$sig" probe "$DEV" --yes --json --journal-dir "$WORK/journal"
    tries=600
    # 4 MByte written: past the stamps, inside the 32 MByte flush.
    while (($(medium_counter bytes-written) - start < 4 * MB)); do
      ((tries-- > 0)) || fail "the probe did not write 4 MByte"
      sleep 0.05
    done
    kill -"$sig" "$BG_PID"
    medium_control "speed 0"
    cli_wait "stop$sig"
    expect_rc 130
    [[ $(json .kind) == stopped ]] || fail "SIG$sig: kind $(json .kind)"
    [[ $(json .restored) == true ]] || fail "SIG$sig: not restored"
    [[ $(device_hash "$DEV") == "$before" ]] || fail "SIG$sig: the device changed"
    [[ -z "$(ls -A "$WORK/journal")" ]] || fail "SIG$sig: the journal was left behind"
  done
}

# Refused before anything is written: a mounted device, and an answer that
# is not the device's name.
case_probe_refused() {
  new_medium mounted --size 128M --fs ext4
  local dev before
  dev=$(<"$STATE/loop")
  before=$(device_hash "$dev")
  probe "$dev"
  expect_rc 3
  expect_said "eingehängt"
  [[ $(device_hash "$dev") == "$before" ]] || fail "the mounted device changed"

  raw_medium unconfirmed --size 128M
  before=$(device_hash "$DEV")
  our_device "$DEV"
  RC=0
  "$ZANDREL_CLI" probe "$DEV" --journal-dir "$WORK/journal" <<<"sdz" >"$WORK/out" 2>"$WORK/err" || RC=$?
  ERR=$(<"$WORK/err") OUT=$(<"$WORK/out")
  expect_rc 3
  expect_said "Nicht bestätigt"
  [[ $(device_hash "$DEV") == "$before" ]] || fail "the unconfirmed device changed"
}

# check_partition DEV START BYTES TYPE FS: the table of DEV (sfdisk --dump:
# the kernel scans no partition table of a loop device here) has one
# partition START..BYTES of TYPE, and a loop device of our own at that
# offset holds a sound file system FS.
check_partition() {
  local dev=$1 start=$2 bytes=$3 type=$4 fs=$5 dump part rc=0 got
  our_device "$dev"
  dump=$(sfdisk --dump "$dev")
  log "$dump"
  grep -Eq "^$dev(p)?1 : start= *$((start / 512)), size= *$((bytes / 512)), type=$type\$" <<<"$dump" ||
    fail "no partition $start+$bytes of type $type in the table"
  [[ $(grep -c " : start=" <<<"$dump") == 1 ]] || fail "more than one partition"
  part=$(losetup --find --show --offset "$start" --sizelimit "$bytes" "$dev")
  got=$(blkid -p -o value -s TYPE "$part" || true)
  if [[ $fs == vfat ]]; then fsck.vfat -n "$part" >"$WORK/fsck" 2>&1 || rc=$?
  else fsck.exfat -n "$part" >"$WORK/fsck" 2>&1 || rc=$?; fi
  losetup --detach "$part"
  [[ $got == "$fs" ]] || fail "the partition holds '$got', expected $fs"
  ((rc == 0)) || fail "fsck of the new $fs: $(<"$WORK/fsck")"
}

# --fix: a counterfeit becomes an honest smaller stick (FAT32 up to 32 GB,
# exFAT above); a genuine one is refused and left alone; the second
# question, answered wrong, leaves the device as it was.
case_probe_fix() {
  raw_medium fixgenuine --size 128M
  local before
  before=$(device_hash "$DEV")
  probe "$DEV" --fix
  expect_rc 3
  [[ $(json .fix) == null ]] || fail "a genuine device was fixed"
  [[ $(device_hash "$DEV") == "$before" ]] || fail "the genuine device changed"

  raw_medium fixno --size 256M --real 100M --beyond wrap
  before=$(device_hash "$DEV")
  our_device "$DEV"
  RC=0
  printf '%s\nsdz\n' "${DEV#/dev/}" |
    "$ZANDREL_CLI" probe "$DEV" --fix --journal-dir "$WORK/journal" >"$WORK/out" 2>"$WORK/err" || RC=$?
  ERR=$(<"$WORK/err") OUT=$(<"$WORK/out")
  expect_rc 3
  expect_said "Nicht bestätigt"
  [[ $(device_hash "$DEV") == "$before" ]] || fail "the unconfirmed device changed"

  command -v sfdisk >/dev/null || skip "sfdisk is not installed (Debian package fdisk)"
  raw_medium fix --size 512M --real 100M --beyond zero
  probe "$DEV" --fix
  expect_rc 1
  [[ $(json .fix.file_system) == FAT32 ]] || fail "file system $(json .fix.file_system), expected FAT32"
  local start bytes real
  start=$(json .fix.partition_start_byte) bytes=$(json .fix.partition_bytes) real=$(json .real_bytes)
  ((start == MB && start + bytes <= real && real - (start + bytes) < MB && bytes % MB == 0)) ||
    fail "partition $start+$bytes for a real size of $real"
  check_partition "$DEV" "$start" "$bytes" c vfat

  raw_medium fixbig --size 64G --real 40G --beyond wrap
  probe "$DEV" --fix
  expect_rc 1
  [[ $(json .fix.file_system) == exFAT ]] || fail "file system $(json .fix.file_system), expected exFAT"
  check_partition "$DEV" "$(json .fix.partition_start_byte)" "$(json .fix.partition_bytes)" 7 exfat
}

main() {
  local name=${1:-}
  declare -F "case_$name" >/dev/null || fail "unknown case '$name'"
  require_fake_media
  require_cli
  command -v jq >/dev/null || skip "jq is not installed"
  begin
  "case_$name"
  log "PASS: $name"
}

main "$@"
