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
  raw_medium killed-wrap --size 512M --real 96M --beyond wrap
  kill_and_recover 64K   # 512 stamps of 512 bytes: while stamping
  kill_and_recover 300K  # past the stamps: while undoing
  raw_medium killed-zero --size 512M --real 96M --beyond zero
  kill_and_recover 8M    # the 32 MByte flush of a device that drops writes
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
