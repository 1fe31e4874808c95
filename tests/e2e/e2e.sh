#!/usr/bin/env bash
# End-to-end cases: zandrel-cli against fake media (tools/fakemedium) through
# a real file system, a loop device and the kernel's caches. One case per
# call: e2e.sh CASE. Exit 0 passed, 1 failed, 77 skipped (no root, FUSE or
# loop devices here).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

MB=$((1 << 20))

# The fake medium itself: where bytes land, what reads return, faults on
# command, and that direct reads through a file system reach the program.
case_fakemedium() {
  local mode dev
  for mode in wrap zero ff; do
    new_medium "raw-$mode" --size 64M --real 16M --beyond "$mode" --fs none
    dev=$MNT
    head -c $MB /dev/urandom >"$WORK/a"
    dd if="$WORK/a" of="$dev" bs=1M seek=20 oflag=direct status=none
    dd if="$dev" of="$WORK/beyond" bs=1M skip=20 count=1 iflag=direct status=none
    dd if="$dev" of="$WORK/alias" bs=1M skip=4 count=1 iflag=direct status=none
    case $mode in
      wrap)
        cmp -s "$WORK/a" "$WORK/beyond" || fail "wrap: offset 20M does not read back"
        cmp -s "$WORK/a" "$WORK/alias" || fail "wrap: offset 20M is not stored at 4M"
        ;;
      zero | ff)
        local fill='\0'
        [[ $mode == ff ]] && fill='\377'
        cmp -s "$WORK/beyond" <(head -c $MB /dev/zero | tr '\0' "$fill") ||
          fail "$mode: offset 20M does not read as $mode"
        cmp -s "$WORK/a" "$WORK/alias" && fail "$mode: the dropped write reached 4M"
        ;;
    esac
    log "beyond=$mode: ok"
  done

  # On the last (ff) medium: bit flips, I/O errors, pulls, speed limit.
  dd if="$WORK/a" of="$dev" bs=1M seek=1 oflag=direct status=none
  medium_control "flip-every 8"
  dd if="$dev" of="$WORK/flipped" bs=1M skip=1 count=1 iflag=direct status=none
  local changed
  changed=$(cmp -l "$WORK/a" "$WORK/flipped" | wc -l || true)
  ((changed == 256)) || fail "flip-every 8 changed $changed bytes of 1 MByte, expected 256"
  medium_control "flip-every 0" "fail-from 8M"
  dd if="$dev" of=/dev/null bs=1M skip=7 count=1 iflag=direct status=none ||
    fail "a read below fail-from failed"
  dd if="$dev" of=/dev/null bs=1M skip=8 count=1 iflag=direct status=none 2>/dev/null &&
    fail "a read at fail-from succeeded"
  medium_control reinsert "pull-after-read 2M"
  dd if="$dev" of=/dev/null bs=1M count=2 iflag=direct status=none || fail "read before the pull failed"
  dd if="$dev" of=/dev/null bs=1M count=1 iflag=direct status=none 2>/dev/null &&
    fail "read after pull-after-read succeeded"
  medium_control reinsert "speed 16"
  local start end
  start=$(date +%s%N)
  dd if="$dev" of=/dev/null bs=1M count=8 iflag=direct status=none
  end=$(date +%s%N)
  (((end - start) / 1000000 >= 400)) || fail "8 MByte at 16 MByte/s took only $(((end - start) / 1000000)) ms"
  log "flips, fail-from, pull-after-read, speed: ok"

  # Through ext4: a direct read of a file reaches the medium although the
  # machine has far more memory than the file; a cached read would not.
  new_medium fs --size 128M
  dd if=/dev/urandom of="$MNT/data" bs=1M count=16 oflag=direct status=none
  local before after
  before=$(medium_counter bytes-read)
  dd if="$MNT/data" of=/dev/null bs=1M iflag=direct status=none
  after=$(medium_counter bytes-read)
  ((after - before >= 16 * MB)) || fail "direct read of 16 MByte moved only $((after - before)) bytes"
  log "direct reads through ext4 reach the medium: ok"
}

# A genuine medium passes on each file system.
case_genuine() {
  require_cli
  local fs
  for fs in ext4 xfs btrfs; do
    new_medium "genuine-$fs" --size 320M --fs "$fs"
    local before
    before=$(medium_counter bytes-read)
    cli write "$MNT" --mb 24
    expect_rc 0
    expect_out "Fertig, kein Fehler aufgetreten."
    (($(medium_counter bytes-read) - before >= 24 * MB)) || fail "$fs: the verify did not read the medium"
    cli verify "$MNT"
    expect_rc 0
    expect_out "Fertig, kein Fehler aufgetreten."
  done
}

# The classic counterfeit: 512 MByte reported, 128 MByte stored, addresses
# wrap. All free space is written; the journal is kept in the stored part so
# that the file system survives its own mount.
case_wraparound() {
  require_cli
  new_medium wrap --size 512M --real 128M --beyond wrap --mkfs-opts "-J location=4M"
  cli write "$MNT"
  expect_rc 1
  expect_out "Der Datenträger ist wahrscheinlich defekt."
  local overwritten aliased
  overwritten=$(report_count "überschrieben")
  aliased=$(report_count "mehrfach genutzt")
  ((overwritten > 0)) || fail "no overwritten sectors"
  ((aliased > 0)) || fail "no aliased sectors"
  # Only what the medium really stores can read back intact.
  (($(report_count "OK") <= 128 * 2048)) || fail "more intact sectors than the medium stores"
  log "overwritten $overwritten, aliased $aliased"
}

# Writes beyond the real size vanish; reads there return zeros or 0xFF.
case_dropping() {
  require_cli
  local mode
  for mode in zero ff; do
    new_medium "drop-$mode" --size 256M --real 64M --beyond "$mode" --mkfs-opts "-J location=4M"
    cli write "$MNT" --mb 160
    expect_rc 1
    local corrupted ok
    corrupted=$(report_count "mit Datenmüll")
    ok=$(report_count "OK")
    ((corrupted > 0)) || fail "$mode: no corrupted sectors"
    ((ok > 0)) || fail "$mode: no intact sectors"
    (($(report_count "überschrieben") == 0)) || fail "$mode: dropped writes read as overwritten"
    ((corrupted + ok == 160 * 2048)) ||
      fail "$mode: $corrupted corrupted + $ok intact sectors do not cover 160 MByte"
  done
}

# One flipped bit in every 1000th sector on read: slightly changed sectors.
case_flips() {
  require_cli
  new_medium flips --size 128M
  cli write "$MNT" --mb 16
  expect_rc 0
  medium_control "flip-every 1000"
  cli verify "$MNT"
  expect_rc 1
  local slight
  slight=$(report_count "leicht verfälscht")
  ((slight >= 16 * 2048 / 1000 - 1)) || fail "only $slight slightly changed sectors"
  (($(report_count "überschrieben") == 0)) || fail "flips read as overwritten"
  (($(report_count "mit Datenmüll") == 0)) || fail "flips read as corrupted"
}

# A dying medium: every read from the place of 8 MByte into 1.zdl on fails;
# the first unit of the file lying there is named.
case_read_error() {
  require_cli
  new_medium dying --size 128M
  cli write "$MNT" --mb 16
  expect_rc 0
  local at
  at=$(physical_offset "$MNT/1.zdl" $((8 * MB)))
  [[ -n "$at" ]] || fail "cannot locate 1.zdl on the medium"
  local first
  first=$(first_unit_reaching "$MNT/1.zdl" "$at")
  ((first <= 8 * MB)) || fail "1.zdl mapped wrongly: first unit reaching $at at $first"
  medium_control "fail-from $at"
  cli verify "$MNT"
  expect_rc 2
  expect_out "$(printf "Fehler beim Lesen der Datei '%s', Offset 0x%x." "$MNT/1.zdl" "$first")"
  expect_out "Code 5)"
}

# A verify stopped (SIGINT) after it found damaged sectors says how many it
# found in how much data, and ends like any stop.
case_stopped_verify() {
  require_cli
  new_medium stopped --size 128M
  cli write "$MNT" --mb 32
  expect_rc 0
  medium_control "flip-every 1000"
  medium_control "speed 4"
  local before
  before=$(medium_counter bytes-read)
  cli_background stopped verify "$MNT"
  local tries=1200
  until (($(medium_counter bytes-read) - before >= 12 * MB)); do
    kill -0 "$BG_PID" 2>/dev/null || fail "the verify ended before it was stopped"
    ((tries-- > 0)) || fail "the verify read less than 12 MByte in 120 s"
    sleep 0.1
  done
  kill -INT "$BG_PID"
  cli_wait stopped
  expect_rc 130
  local line found mb
  line=$(grep -oP 'Abgebrochen\. Bis dahin [0-9]+ fehlerhafte Sektoren in [0-9]+ MByte gefunden\.' <<<"$OUT") ||
    fail "stdout lacks the stopped-verify line"
  found=$(grep -oP 'dahin \K[0-9]+' <<<"$line")
  mb=$(grep -oP 'in \K[0-9]+(?= MByte)' <<<"$line")
  log "stopped after $found damaged sectors in $mb MByte"
  ((found > 0)) || fail "no damaged sector counted"
  ((mb > 0 && mb < 32)) || fail "$mb MByte is not a stop within the 32 MByte"
  # One flip in every 1000 sectors read: no more than that, and not far fewer.
  ((found <= mb * 2048 / 1000 + 2 && found >= mb * 2048 / 1000 / 2)) ||
    fail "$found damaged sectors do not fit $mb MByte read"
}

# All free space, while another program takes space during the run: a
# shortfall within the tolerance (1 MByte) is accepted and the run verifies
# what was written; a larger one ends with the full-medium text.
case_fills_early() {
  require_cli
  local taken
  for taken in 1 3; do
    # No blocks reserved for root, so the free space is all the writer gets.
    new_medium "fill-$taken" --size 64M --mkfs-opts "-m 0" --speed 10
    (
      wait_for_size "$MNT/1.zdl" 1
      dd if=/dev/zero of="$MNT/other program's file" bs=1M count="$taken" conv=fsync status=none
    ) &
    BACKGROUND+=($!)
    cli write "$MNT"
    wait "${BACKGROUND[-1]}" || fail "the other program could not write"
    if ((taken == 1)); then
      expect_rc 0
      expect_out "Fertig, kein Fehler aufgetreten."
      expect_out "Achtung: Nur "
    else
      expect_rc 2
      expect_out "Datenträger schneller als erwartet voll!"
    fi
  done
}

# Bad targets: each gets a clear refusal or error, and every file of the
# user stays as it was.
case_bad_targets() {
  require_cli
  new_medium bad --size 128M
  echo "a letter" >"$MNT/letter.txt"
  mkdir "$MNT/locked"
  echo "kept" >"$MNT/locked/kept.txt"
  chattr +i "$MNT/locked"
  local before
  before=$(snapshot "$MNT")

  # Missing, not a folder, immutable folder, read-only file system: each
  # is refused before the start with the access-error text.
  local target
  for target in "$MNT/no such folder" "$MNT/letter.txt" "$MNT/locked" "$MNT"; do
    [[ "$target" == "$MNT" ]] && mount -o remount,ro "$MNT"
    cli write "$target" --mb 1
    expect_rc 3
    expect_said "Fehler beim Zugriff auf das Ziel."
  done
  cli verify "$MNT/no such folder"
  expect_rc 3
  expect_said "Fehler beim Zugriff auf das Ziel."
  mount -o remount,rw "$MNT"
  [[ ! -e "$MNT/no such folder" ]] || fail "the missing folder was created"
  [[ "$(ls -A "$MNT/locked")" == kept.txt ]] || fail "a file appeared in the locked folder"
  [[ ! -e "$MNT/1.zdl" ]] || fail "a test file appeared on the read-only file system"
  expect_unchanged "$before" "$MNT"
}

# Paths with spaces and non-Latin letters, and near the length limit.
case_odd_paths() {
  require_cli
  new_medium paths --size 128M
  local dir="$MNT/Prüfung Тест 測試 ß"
  mkdir "$dir"
  cli write "$dir" --mb 2
  expect_rc 0
  [[ -f "$dir/1.zdl" ]] || fail "no test file in the folder with the odd name"
  cli verify "$dir"
  expect_rc 0

  # A folder whose test file name just fits PATH_MAX: "$long/1.zdl" has
  # 4095 characters, 4096 with the terminating null.
  local long=$MNT part
  part=$(printf 'd%.0s' {1..200})
  while ((${#long} + 201 <= 4089 - 2)); do long+="/$part"; done
  long+=/$(printf 'e%.0s' $(seq 1 $((4089 - ${#long} - 1))))
  mkdir -p "$long"
  log "long folder: ${#long} characters"
  cli write "$long" --mb 1
  expect_rc 0
  cli verify "$long"
  expect_rc 0

  # One character more and the test file's full name no longer fits; the
  # run makes its files relative to the folder it opened, so they still go
  # there, and only there.
  local longer="${long}x"
  mkdir -p "$longer"
  cli write "$longer" --mb 1
  expect_rc 0
  cli verify "$longer"
  expect_rc 0
  local made
  made=$(find "$MNT" -name '*.zdl' -newer "$long/1.zdl" | sed 's|.*/||')
  [[ "$made" == 1.zdl ]] || fail "test files beside the long folder: $made"
}

# Foreign *.zdl files and symbolic links named like test files: refused or
# reported, never written through, never deleted.
case_foreign_files() {
  require_cli
  new_medium foreign --size 128M
  local d="$MNT/notes" s="$MNT/linked" g="$MNT/dangling"
  mkdir "$d" "$s" "$g" "$MNT/elsewhere"
  echo "my own notes" >"$d/notes.zdl"
  head -c $MB /dev/urandom >"$MNT/elsewhere/photo.jpg"
  ln -s ../elsewhere/photo.jpg "$s/1.zdl"
  ln -s ../elsewhere/not-yet.txt "$g/1.zdl"
  local before
  before=$(snapshot "$MNT")

  # Any *.zdl name keeps a write out: the next number might be taken.
  cli write "$d" --mb 1
  expect_rc 3
  expect_said "Schreiben nicht möglich, weil Dateien existieren."

  # 1.zdl links to the user's photo: a write is refused, and a verify does
  # not follow the link either (only regular files are test files).
  cli write "$s" --mb 1
  expect_rc 3
  expect_said "Schreiben nicht möglich, weil Dateien existieren."
  cli verify "$s"
  expect_rc 3
  expect_said "Dateien *.zdl bitte löschen."

  # 1.zdl links to nothing yet: the link is never followed to create a file.
  cli write "$g" --mb 1
  expect_rc 3
  expect_said "Schreiben nicht möglich, weil Dateien existieren."
  [[ ! -e "$MNT/elsewhere/not-yet.txt" ]] || fail "the write followed the dangling link"
  expect_unchanged "$before" "$MNT"
}

# A test file held by another program (a run that holds its files but not
# its folder, as earlier versions did).
case_second_instance() {
  require_cli
  new_medium second --size 128M --speed 12
  echo "a letter" >"$MNT/letter.txt"
  local before
  before=$(snapshot "$MNT")
  cli_background first write "$MNT" --mb 48
  cli_wait first
  expect_rc 0
  expect_out "Fertig, kein Fehler aufgetreten."
  # The holder is the sleep itself, so killing it lets go of the file at
  # once (a flock command's child would keep it open for its minute).
  (
    exec 9<"$MNT/1.zdl"
    flock --exclusive 9
    exec sleep 60
  ) &
  local holder=$!
  BACKGROUND+=("$holder")
  while flock --nonblock --shared "$MNT/1.zdl" true; do sleep 0.05; done
  # The held file keeps a write and a verify out with what keeps them out,
  # and neither they nor the status ask to delete the files.
  cli write "$MNT" --mb 8
  expect_rc 3
  expect_said "Die Testdateien werden gerade von einem anderen laufenden Test benutzt."
  cli verify "$MNT"
  expect_rc 3
  expect_said "Die Testdateien werden gerade von einem anderen laufenden Test benutzt."
  cli status "$MNT"
  expect_rc 0
  expect_out "Die Testdateien werden gerade von einem anderen laufenden Test benutzt."
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  expect_unchanged "$before" "$MNT"
}

# Two runs into one folder: the first holds the folder from its start checks
# to its end, and every other run is refused before it opens anything.
case_one_folder() {
  require_cli
  new_medium one-folder --size 128M --speed 12
  echo "a letter" >"$MNT/letter.txt"
  local before
  before=$(snapshot "$MNT")
  # Started at the same moment: one runs, the other is refused.
  cli_background a write "$MNT" --mb 24
  cli_background b write "$MNT" --mb 24
  local outcomes=""
  cli_wait a
  outcomes+="$RC"
  local said_a="$OUT$ERR"
  cli_wait b
  outcomes+="$RC"
  [[ $outcomes == 03 || $outcomes == 30 ]] || fail "exit statuses $outcomes, expected 0 and 3"
  grep -qF "Fertig, kein Fehler aufgetreten." <<<"$said_a$OUT" || fail "the run that went on did not pass"
  grep -qF "In diesem Ordner läuft bereits ein Test. Bitte warten, bis er beendet ist." <<<"$said_a$OUT$ERR" ||
    fail "the refused run does not say why"
  expect_unchanged "$before" "$MNT"
  rm -f "$MNT"/*.zdl

  # During the write, and between its write and its verify, a verify (which
  # used to take the file the write reopens), a write and the status.
  cli_background first write "$MNT" --mb 48
  wait_for_size "$MNT/1.zdl" $((4 * MB))
  cli verify "$MNT"
  expect_rc 3
  expect_said "In diesem Ordner läuft bereits ein Test. Bitte warten, bis er beendet ist."
  cli write "$MNT" --mb 8
  expect_rc 3
  expect_said "In diesem Ordner läuft bereits ein Test."
  cli status "$MNT"
  expect_rc 0
  expect_out "In diesem Ordner läuft gerade ein Test."
  local tries=1200
  until grep -q "^Schreiben:" "$WORK/first.err"; do
    ((tries-- > 0)) || fail "the write phase did not end"
    sleep 0.05
  done
  cli verify "$MNT"
  expect_rc 3
  expect_said "In diesem Ordner läuft bereits ein Test."
  cli_wait first
  expect_rc 0
  expect_out "Fertig, kein Fehler aufgetreten."
  expect_unchanged "$before" "$MNT"
  cli status "$MNT"
  expect_out "48 MByte Testdaten vorhanden."
}

# The medium is pulled while writing and while verifying: the run ends with
# the write or read error naming the file and the offset in it.
case_pulled() {
  require_cli
  new_medium pull-write --size 128M
  echo "a letter" >"$MNT/letter.txt"
  local before
  before=$(snapshot "$MNT")
  medium_control "pull-after-write 12M"
  cli write "$MNT" --mb 32
  expect_rc 2
  expect_out "Fehler beim Schreiben der Datei '$MNT/1.zdl', Offset 0x"
  expect_out "Code 5)"
  medium_control reinsert
  expect_unchanged "$before" "$MNT"
  # As the message says, the data written up to there can still be verified.
  cli verify "$MNT"
  expect_rc 0
  expect_out "Fertig, kein Fehler aufgetreten."

  new_medium pull-verify --size 128M
  cli write "$MNT" --mb 32
  expect_rc 0
  medium_control "pull-after-read 12M"
  cli verify "$MNT"
  expect_rc 2
  expect_out "Fehler beim Lesen der Datei '$MNT/1.zdl', Offset 0x"
  expect_out "Code 5)"
}

# The medium is unmounted during a run, leaving the bare mount-point folder
# on the system disk: the run must not fill the system disk.
case_unmounted() {
  require_cli
  # 2 GByte reported, nothing stored beyond 64 MByte: two test files cost
  # no real space. The amount bounds the damage should the run follow the
  # path.
  new_medium gone --size 2G --real 64M --beyond zero --mkfs-opts "-J location=4M"
  cli_background gone write "$MNT" --mb 1100
  wait_for_size "$MNT/1.zdl" $((8 * MB))
  umount -l "$MNT"
  log "unmounted $MNT lazily; the folder is now on $(df --output=source "$MNT" | tail -n 1)"
  cli_wait gone
  # The run holds its folder, so it stays on the detached medium and judges
  # it (this one stores 64 MByte only) instead of following the path.
  expect_rc 1
  expect_out "Der Datenträger ist wahrscheinlich defekt."
  local left
  left=$(find "$MNT" -mindepth 1 | sed -n 1,10p)
  [[ -z "$left" ]] || fail "the run wrote to the system disk: $left"
}

# SIGKILL during a write, then a verify of what was written.
case_killed() {
  require_cli
  new_medium killed --size 128M --speed 12
  cli_background killed write "$MNT" --mb 40
  wait_for_size "$MNT/1.zdl" $((12 * MB))
  kill -9 "$BG_PID"
  cli_wait killed
  expect_rc 137
  log "after SIGKILL: 1.zdl holds $(stat -c %s "$MNT/1.zdl") bytes"
  cli status "$MNT"
  cli verify "$MNT"
  expect_rc 0
  expect_out "Fertig, kein Fehler aufgetreten."
}

# json_number KEY: the first number under "KEY" in the JSON document on
# stdout (the documents are printed one key a line).
json_number() {
  grep -oP -- "\"$1\": \K[0-9]+" <<<"$OUT" | sed -n 1p
}

# The counterfeits of the early warning: 8 GByte reported, 1 GByte stored.
# All file system metadata go to the start (one flex group), so that the
# file system lives through the writes beyond the real size.
new_counterfeit() {
  new_medium "$1" --size 8G --real 1G --beyond "$2" --mkfs-opts "-G 64 -J location=4M"
}

# Wrap-around: the first sign comes while writing, before 2100 MByte are
# written; --stop-at-first-sign ends the writing there and the verify gives
# the whole report with exit status 1, after less than a quarter of the
# amount the medium claims.
case_early_wraparound() {
  require_cli
  new_counterfeit early-wrap wrap
  cli --json write "$MNT" --stop-at-first-sign --speed-csv "$WORK/speed.csv"
  expect_rc 1
  local written warned
  warned=$(json_number written_mb)
  written=$(json_number mbytes)
  log "early warning after $warned MByte written; $written MByte written in all"
  [[ -n "$warned" ]] && ((warned < 2100)) || fail "no early warning before 2100 MByte"
  ((written < 8192 / 4)) || fail "$written MByte written: more than a quarter of the claimed 8192"
  grep -qF '"kind": "overwritten"' <<<"$OUT" || fail "the wrap-around was not seen as overwritten data"
  grep -qF "Frühwarnung: " <<<"$ERR" || fail "no early warning on stderr"
  # The report (on stderr with --json) is the verify's, complete.
  OUT=$ERR
  expect_out "Der Datenträger ist wahrscheinlich defekt."
  (($(report_count "überschrieben") > 0)) || fail "the report shows no overwritten sectors"
  [[ "$(head -n 1 "$WORK/speed.csv")" == position_mb,write_mb_s,read_mb_s ]] || fail "no speed table"
  log "speed table: $(($(wc -l <"$WORK/speed.csv") - 1)) buckets"
}

# Dropped writes: the same warning comes during an ordinary run, which goes
# on writing until it is stopped.
case_early_dropping() {
  require_cli
  new_counterfeit early-drop zero
  cli_background drop --json write "$MNT"
  local tries=3000
  until grep -qF "Frühwarnung: " "$WORK/drop.err" 2>/dev/null; do
    kill -0 "$BG_PID" 2>/dev/null || fail "the run ended without an early warning"
    ((tries-- > 0)) || fail "no early warning after 300 s"
    sleep 0.1
  done
  local at
  at=$(medium_counter bytes-written)
  sleep 1
  (($(medium_counter bytes-written) > at)) || fail "the run stopped writing at the warning"
  kill -INT "$BG_PID"
  cli_wait drop
  expect_rc 130
  local warned
  warned=$(json_number written_mb)
  log "early warning after $warned MByte written"
  [[ -n "$warned" ]] && ((warned < 2100)) || fail "no early warning before 2100 MByte"
  grep -qF '"kind": "blank"' <<<"$OUT" || fail "dropped writes were not seen as blank data"
}

# A genuine medium never warns, not even when the run is complete.
case_early_genuine() {
  require_cli
  new_medium early-genuine --size 2300M --mkfs-opts "-G 64"
  cli --json write "$MNT" --speed-csv "$WORK/speed.csv"
  expect_rc 0
  grep -qF '"early_warning": null' <<<"$OUT" || fail "a genuine medium gave an early warning"
  grep -qF "Frühwarnung" <<<"$ERR" && fail "a genuine medium gave an early warning on stderr"
  local written
  written=$(json_number mbytes)
  ((written > 2048)) || fail "only $written MByte written: fewer than three files"
  log "speed table, first lines:"
  log "$(head -n 4 "$WORK/speed.csv")"
}

# A full file system (tmpfs of 512 KByte: less than 1 MByte free): "all
# free space" would test nothing and pass, so it is refused before the start
# with the free space; a typed amount as well.
case_no_space() {
  require_cli
  local full="$WORK/full"
  mkdir "$full"
  mount -t tmpfs -o size=512k zandrel-e2e-full "$full"
  MOUNTS+=("$full")
  cli write "$full"
  expect_rc 3
  [[ "$ERR" == $'Nicht genügend Speicherplatz für die angeforderte Datenmenge!\ngesamter freier Platz (0 MByte)' ]] ||
    fail "unexpected refusal: $ERR"
  cli --lang ru write "$full"
  expect_rc 3
  [[ "$ERR" == $'Недостаточно свободного пространства!\nВесь доступный объём (0 MByte)' ]] ||
    fail "unexpected refusal: $ERR"
  [[ -z "$(ls -A "$full")" ]] || fail "the refused run left files behind"
}

# kernel_has FS: the running kernel offers the file system (built in, or a
# module it can load).
kernel_has() {
  grep -qw "$1" /proc/filesystems && return 0
  command -v modprobe >/dev/null && modprobe -q "$1" 2>/dev/null && grep -qw "$1" /proc/filesystems
}

# medium_options FS: the medium.sh options of a file system of the stack
# cases; ext4-journal is ext4 mounted with data=journal.
medium_options() {
  case $1 in
    ext4-journal) echo "--fs ext4 --mount-opts data=journal,noatime" ;;
    *) echo "--fs $1" ;;
  esac
}

# Every read of a verify comes from the medium, whatever the file system
# does with its caches: after the write, the medium flips one bit in every
# 1000th sector, and the verify must see them (or say that it could not rule
# the cache out). The user-space drivers read the loop device through its
# page cache; ext4 with data=journal serves even direct reads from memory.
# Plain ext4, whose direct reads go to the device, takes the cheap drop; it
# and ext4 with data=journal must see the flips.
case_cache_stacks() {
  require_cli
  local fs checked=0 skipped=() reason
  for fs in ntfs-3g exfat-fuse fusefat vfat exfat ext4-journal ext4; do
    reason=""
    case $fs in
      ntfs-3g) command -v ntfs-3g >/dev/null || reason="ntfs-3g is not installed" ;;
      exfat-fuse) command -v mount.exfat-fuse >/dev/null || reason="exfat-fuse is not installed" ;;
      fusefat) command -v fusefat >/dev/null || reason="fusefat is not installed" ;;
      vfat | exfat) kernel_has "$fs" || reason="the kernel ($(uname -r)) has no $fs" ;;
    esac
    if [[ -n "$reason" ]]; then
      log "SKIP $fs: $reason"
      skipped+=("$fs ($reason)")
      continue
    fi
    # shellcheck disable=SC2046  # several options
    new_medium "stack-$fs" --size 48M $(medium_options "$fs")
    cli write "$MNT" --mb 8
    # A sound medium: a pass, or "not confirmed" where the cache stays.
    if grep -qF "Zandrel konnte nicht sicherstellen" <<<"$ERR"; then
      [[ $fs != ext4* ]] || fail "$fs: the write could not rule the cache out"
      expect_rc 5
    else
      expect_rc 0
    fi
    [[ -z "$(find "$MNT" -name 'zandrel-canary-*')" ]] || fail "$fs: the canary was left behind"
    medium_control "flip-every 1000"
    cli verify "$MNT"
    if grep -qF "Zandrel konnte nicht sicherstellen" <<<"$ERR"; then
      [[ $fs != ext4* ]] || fail "$fs: the verify could not rule the cache out"
      log "$fs: the verify says it could not rule the cache out (exit $RC)"
    else
      expect_rc 1
      local slight
      slight=$(report_count "leicht verfälscht")
      ((slight >= 8 * 2048 / 1000 - 1)) || fail "$fs: only $slight slightly changed sectors"
      log "$fs: the verify found $slight slightly changed sectors"
    fi
    ((++checked))
  done
  log "file systems: $checked checked, ${#skipped[@]} skipped${skipped:+: ${skipped[*]}}"
  ((checked > 0)) || fail "no file system could be checked"
}

# A counterfeit that claims 1024 MByte and stores 400, under the user-space
# drivers that read through the loop device's cache: the verify must see
# the lost data, not the cached copy of what was written.
case_wraparound_fuse() {
  require_cli
  command -v mount.exfat-fuse >/dev/null || skip "exfat-fuse is not installed"
  command -v ntfs-3g >/dev/null || skip "ntfs-3g is not installed"
  new_medium wrap-exfat --size 1024M --real 400M --beyond wrap --fs exfat-fuse
  cli write "$MNT" --mb 700
  expect_rc 1
  expect_out "Der Datenträger ist wahrscheinlich defekt."
  log "exfat-fuse: $(grep -F "DATEN VERLOREN" <<<"$OUT")"
  new_medium wrap-ntfs --size 1024M --real 400M --beyond wrap --fs ntfs-3g
  cli write "$MNT"
  expect_rc 1
  expect_out "Der Datenträger ist wahrscheinlich defekt."
  log "ntfs-3g: $(grep -F "DATEN VERLOREN" <<<"$OUT")"
}

# A worn card that turned read-only without saying so: writes succeed and
# change nothing. The test files of a first run were deleted, so their
# pattern still lies in the clusters that the second run gets, and reads
# back as perfect; the run's canary of random data does not.
case_discarding() {
  require_cli
  command -v mount.exfat-fuse >/dev/null || skip "exfat-fuse is not installed"
  new_medium discard --size 64M --fs exfat-fuse
  cli write "$MNT" --mb 16
  expect_rc 0
  rm "$MNT/1.zdl"
  echo "a letter" >"$MNT/letter.txt"
  local before
  before=$(snapshot "$MNT")
  medium_control "discard-writes 1"
  cli write "$MNT" --mb 16
  # 2, or 1 where the canary's own cluster shifted the test data so that
  # the old pattern reads as overwritten: either way the canary speaks.
  [[ $RC == 1 || $RC == 2 ]] || fail "exit status $RC, expected 1 or 2"
  expect_out "Der Datenträger behält nicht, was auf ihn geschrieben wird"
  [[ -z "$(find "$MNT" -name 'zandrel-canary-*')" ]] || fail "the canary was left behind"
  expect_unchanged "$before" "$MNT"
}

# The same worn card turning read-only in the middle of a run: a first run's
# test files deleted, then a second run during which the medium starts to
# discard writes as its first, a middle or its last test file appears. The
# test data it writes from there on are the first run's, already on the
# medium; the canary written after each file is not.
case_discarding_midway() {
  require_cli
  # 2560 MByte: the last file is long enough to be caught while it grows.
  new_medium midway --size 3G
  cli write "$MNT" --mb 2560
  expect_rc 0
  local n
  for n in 1 2 3; do
    rm -f "$MNT"/*.zdl
    medium_control "discard-writes 0"
    cli_background "switch-at-$n" write "$MNT" --mb 2560
    wait_for_size "$MNT/$n.zdl" 1 120
    medium_control "discard-writes 1"
    cli_wait "switch-at-$n"
    [[ $RC == 1 || $RC == 2 ]] || fail "switch at $n.zdl: exit status $RC, expected 1 or 2"
    expect_out "Der Datenträger behält nicht, was auf ihn geschrieben wird"
  done
}

# The test set changes under the verify of a genuine medium: 1.zdl cut to
# half while it is read, 2.zdl behind it. The verify must not check 2.zdl at
# shifted offsets (the counterfeit's signature): it ends with the
# wrong-length failure and no sector counts.
case_set_changes() {
  require_cli
  new_medium set-changes --size 1400M
  cli write "$MNT" --mb 1100
  expect_rc 0
  medium_control "speed 60"
  local before tries=600
  before=$(medium_counter bytes-read)
  cli_background cut verify "$MNT"
  until (($(medium_counter bytes-read) > before + 200 * MB)); do
    ((tries-- > 0)) || fail "the verify did not start reading"
    sleep 0.1
  done
  truncate -s 512M "$MNT/1.zdl"
  medium_control "speed 0"
  cli_wait cut
  expect_rc 2
  expect_said "Prüfen nicht möglich, weil Testdatei(en) falsche Länge(n) hat/haben."
  grep -qE "überschrieben|mehrfach genutzt|DATEN VERLOREN" <<<"$OUT" && fail "sector counts accuse the medium"
  return 0
}

# Reads that may come from a cache are no pass. On each stack a desktop
# mounts for a user, and on an image on such a stick attached through a loop
# device, the run either reads the medium (and finds the wrap-around) or says
# that it could not make sure of that: "not confirmed", exit 5, or the defect
# with counts that it does not call the medium's. Never exit 0 where the
# reads were not proven, and text, JSON and exit status always agree.
NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# expect_read_path WANT: WANT is "medium" (the reads were proven: exit
# EXIT_IF_PROVEN) or "any" (proven, or said not to be).
expect_read_path() {
  local want=$1 result reason
  result=$(jq -r .result <<<"$OUT")
  reason=$(jq -r .unconfirmed_reason <<<"$OUT")
  case $RC in
    5)
      [[ $want == any ]] || fail "exit 5 where the reads reach the medium"
      [[ $result == unconfirmed && $reason == cache_not_ruled_out ]] || fail "JSON says $result/$reason"
      expect_said "Nicht bestätigt: Beim Prüfen wurde kein Fehler gefunden"
      expect_said "wieder anstecken, dann „zandrel-cli verify“ starten."
      ;;
    "$EXIT_IF_PROVEN")
      if [[ $reason != null ]]; then
        [[ $want == any && $RC == 1 ]] || fail "the reads were not proven (exit $RC)"
        expect_said "Die Zahlen oben sind deshalb nicht die des Datenträgers"
      fi
      [[ $result == "$([[ $RC == 1 ]] && echo defective || echo ok)" ]] || fail "JSON says $result"
      ;;
    *) fail "exit status $RC" ;;
  esac
  grep -qF "Fertig, kein Fehler aufgetreten." <<<"$ERR" && [[ $RC != 0 ]] && fail "a pass text with exit $RC"
  return 0
}

case_unconfirmed_reads() {
  require_cli
  command -v jq >/dev/null || skip "jq is not installed"
  command -v setpriv >/dev/null || skip "setpriv is not installed"
  chmod 755 "$WORK"
  local fs user medium_opts mnt
  # stack user: a wrap-around medium (found: exit 1) unless the stack is a
  # loop device, whose image lies on a sound medium (clean: exit 0).
  local cases=("exfat-fuse root" "exfat-fuse nobody" "ntfs-3g root" "ntfs-3g nobody" "fusefat root"
               "loop-on-exfat-fuse root" "loop-on-exfat-fuse nobody")
  local entry
  for entry in "${cases[@]}"; do
    read -r fs user <<<"$entry"
    local driver=${fs#loop-on-}
    case $driver in
      ntfs-3g) command -v ntfs-3g >/dev/null || { log "SKIP $entry: no ntfs-3g"; continue; } ;;
      exfat-fuse) command -v mount.exfat-fuse >/dev/null || { log "SKIP $entry: no exfat-fuse"; continue; } ;;
      fusefat) command -v fusefat >/dev/null || { log "SKIP $entry: no fusefat"; continue; } ;;
    esac
    medium_opts=noatime
    [[ $user == nobody && $fs == "$driver" ]] && medium_opts+=",uid=65534,gid=65534"
    log "=== $entry"
    if [[ $fs == loop-on-* ]]; then
      # A disk image on the stick, attached as an encrypted container is.
      new_medium "unconfirmed-$fs-$user" --size 256M --fs "$driver" --mount-opts "$medium_opts"
      truncate -s 160M "$MNT/disk.img"
      mkfs.ext4 -q -F "$MNT/disk.img"
      mnt="$WORK/inner-$user"
      mkdir -p "$mnt"
      mount -o loop,noatime "$MNT/disk.img" "$mnt"
      MOUNTS+=("$mnt")
      chown 65534:65534 "$mnt"
      EXIT_IF_PROVEN=0
    else
      new_medium "unconfirmed-$fs-$user" --size 192M --real 64M --beyond wrap --fs "$driver" \
        --mount-opts "$medium_opts"
      mnt=$MNT
      EXIT_IF_PROVEN=1
    fi
    RUN_AS=()
    [[ $user == nobody ]] && RUN_AS=("${NOBODY[@]}")
    cli --json write "$mnt" --mb 120
    RUN_AS=()
    # As root a kernel stack or a known driver over its device is proven; as
    # a user the device cannot be opened, and fusefat names no device.
    if [[ $user == root && $driver != fusefat ]]; then
      expect_read_path medium
    else
      expect_read_path any
    fi
    log "$entry: exit $RC, $(jq -c '{result, unconfirmed_reason}' <<<"$OUT")"
    if [[ $fs == loop-on-* ]]; then
      umount "$mnt"
      local kept=() m
      for m in "${MOUNTS[@]}"; do [[ $m == "$mnt" ]] || kept+=("$m"); done
      MOUNTS=(${kept[@]+"${kept[@]}"})
    fi
  done
}

main() {
  local name=${1:-}
  declare -F "case_$name" >/dev/null || fail "unknown case '$name'"
  require_fake_media
  begin
  "case_$name"
  log "PASS: $name"
}

main "$@"
