# Helpers of the end-to-end cases: skipping, fake media, running zandrel-cli,
# reading its report, checksums of the user's files. Sourced by e2e.sh.
#
# Environment: ZANDREL_CLI, ZANDREL_FAKEMEDIUM (the built programs),
# MEDIUM_SH (tools/fakemedium/medium.sh).

SKIP_CODE=77
WORK=""
MEDIA=()
MOUNTS=()
BACKGROUND=()
RUN_AS=()

log() { printf '%s\n' "$*"; }

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# Skips where the machine cannot host a fake medium; CI must not skip.
skip() {
  if [[ "${CI:-}" == true ]]; then
    fail "cannot run here, and CI must not skip: $*"
  fi
  printf 'SKIP: %s\n' "$*"
  exit "$SKIP_CODE"
}

require_fake_media() {
  [[ $(id -u) == 0 ]] || skip "needs root (FUSE mount, loop devices, mount)"
  [[ -c /dev/fuse ]] || skip "no /dev/fuse"
  [[ -c /dev/loop-control ]] || skip "no loop devices (/dev/loop-control missing)"
  local tool
  for tool in losetup mkfs.ext4 fusermount3 findmnt filefrag chattr; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [[ -x "${ZANDREL_FAKEMEDIUM:-}" ]] || fail "ZANDREL_FAKEMEDIUM is not a program: ${ZANDREL_FAKEMEDIUM:-}"
  [[ -x "${MEDIUM_SH:-}" ]] || fail "MEDIUM_SH is not a program: ${MEDIUM_SH:-}"
}

require_cli() {
  [[ -x "${ZANDREL_CLI:-}" ]] || fail "ZANDREL_CLI is not a program: ${ZANDREL_CLI:-}"
}

cleanup() {
  local pid state
  for pid in "${BACKGROUND[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for state in "${MEDIA[@]}"; do
    "$MEDIUM_SH" stop "$state" || true
  done
  for state in "${MOUNTS[@]}"; do
    umount "$state" || umount -l "$state" || true
  done
  if [[ -n "$WORK" ]]; then
    chattr -R -i "$WORK" 2>/dev/null || true
    rm -rf --one-file-system "$WORK"
  fi
}

begin() {
  WORK=$(mktemp -d /tmp/zandrel-e2e.XXXXXX)
  trap cleanup EXIT
}

# new_medium NAME [medium.sh start options]: starts a fake medium; sets MNT to
# its mount point and STATE to its state folder.
new_medium() {
  STATE="$WORK/$1"
  shift
  MEDIA+=("$STATE")
  MNT=$("$MEDIUM_SH" start "$STATE" "$@") || fail "fake medium did not start: $*"
}

medium_control() { "$MEDIUM_SH" control "$STATE" "$@"; }

medium_counter() {  # bytes-read | bytes-written | failed-transfers
  "$MEDIUM_SH" info "$STATE" | awk -v k="$1" '$1 == k { print $2 }'
}

# cli ARGS...: runs zandrel-cli in the foreground; sets RC, OUT (stdout
# without carriage returns) and ERR, and logs all three. Set RUN_AS (for
# example to setpriv and its options) to run it as another user.
cli() {
  local out="$WORK/cli.out" err="$WORK/cli.err"
  RC=0
  timeout 200 ${RUN_AS[@]+"${RUN_AS[@]}"} "$ZANDREL_CLI" "$@" >"$out" 2>"$err" || RC=$?
  OUT=$(tr -d '\r' <"$out")
  ERR=$(tr -d '\r' <"$err")
  log "\$ zandrel-cli $* -> exit $RC"
  log "--- stdout"
  log "$OUT"
  log "--- stderr (last lines)"
  log "$(tail -n 5 <<<"$ERR")"
  log "---"
}

# cli_background NAME ARGS...: starts zandrel-cli; BG_PID is its PID, its
# output goes to $WORK/NAME.out and .err. cli_wait NAME collects it like cli.
cli_background() {
  local name=$1
  shift
  "$ZANDREL_CLI" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  BG_PID=$!
  BACKGROUND+=("$BG_PID")
  echo "$BG_PID" >"$WORK/$name.pid"
  log "\$ zandrel-cli $* & (pid $BG_PID)"
}

cli_wait() {
  local name=$1 pid
  pid=$(<"$WORK/$name.pid")
  local tries=2000
  while kill -0 "$pid" 2>/dev/null && [[ -e "/proc/$pid" ]] &&
        [[ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]]; do
    ((tries-- > 0)) || { kill -9 "$pid"; fail "[$name] still running after 200 s"; }
    sleep 0.1
  done
  RC=0
  wait "$pid" || RC=$?
  OUT=$(tr -d '\r' <"$WORK/$name.out")
  ERR=$(tr -d '\r' <"$WORK/$name.err")
  log "[$name] exit $RC"
  log "--- stdout"
  log "$OUT"
  log "--- stderr (last lines)"
  log "$(tail -n 5 <<<"$ERR")"
  log "---"
}

# wait_for_size FILE BYTES [SECONDS]: until FILE holds at least BYTES.
wait_for_size() {
  local file=$1 bytes=$2 tries=$((${3:-60} * 20))
  while (($(stat -c %s "$file" 2>/dev/null || echo 0) < bytes)); do
    ((tries-- > 0)) || fail "$file did not reach $bytes bytes"
    sleep 0.05
  done
}

expect_rc() {
  [[ "$RC" == "$1" ]] || fail "exit status $RC, expected $1"
}

expect_out() {
  grep -qF -- "$1" <<<"$OUT" || fail "stdout lacks: $1"
}

# expect_said TEXT: TEXT appears on stdout or stderr (refusals may use either).
expect_said() {
  grep -qF -- "$1" <<<"$OUT$ERR" || fail "neither stdout nor stderr says: $1"
}

# report_count LABEL: the sector count of a report line, e.g. "überschrieben".
report_count() {
  local n
  n=$(grep -oP -- "$1 \((< 8 Bit/Sektor, )?\K[0-9]+(?= Sektor)" <<<"$OUT" | head -n 1)
  [[ -n "$n" ]] || fail "report has no line for $1"
  echo "$n"
}

# snapshot DIR...: checksums, sizes and link targets of every file in DIR
# except the test files (*.zdl regular files) that a run may create.
snapshot() {
  find "$@" -mindepth 1 \( -type l -printf 'link %p -> %l\n' \) -o \
    \( -type f ! -name '*.zdl' -exec sha256sum {} + \) -o \( -type d -printf 'dir %p\n' \) |
    sort
}

# expect_unchanged BEFORE DIR...: DIR still matches the snapshot BEFORE.
expect_unchanged() {
  local before=$1
  shift
  diff <(printf '%s\n' "$before") <(snapshot "$@") >&2 || fail "files of the user changed"
}

# physical_offset FILE BYTE: byte offset on the block device of FILE's BYTE.
physical_offset() {
  local file=$1 byte=$2 bs
  bs=$(stat -f -c %S "$file")
  # Extent lines read "N: lstart.. lend: pstart.. pend: length: ...".
  filefrag -v -b"$bs" "$file" | awk -F '[: .]+' -v want=$((byte / bs)) -v bs="$bs" '
    $2 ~ /^[0-9]+$/ && NF >= 7 && want >= $3 && want <= $4 { printf "%d\n", ($5 + want - $3) * bs; exit }'
}

# first_unit_reaching FILE AT: file offset of the first MByte unit of FILE,
# in file order, that has data at or past byte AT of the block device. Its
# read is the first to fail once the medium fails from AT on. The file need
# not lie on the medium in its own order: writes in flight together may be
# given their blocks in another.
first_unit_reaching() {
  local file=$1 at=$2 bs
  bs=$(stat -f -c %S "$file")
  filefrag -v -b"$bs" "$file" | awk -F '[: .]+' -v at="$at" -v bs="$bs" -v mb=$((1 << 20)) '
    $2 ~ /^[0-9]+$/ && NF >= 7 && ($6 + 1) * bs > at {
      first = int(at / bs) - $5; if (first < 0) first = 0
      l = $3 + first
      if (best == "" || l < best) best = l
    }
    END { if (best != "") printf "%d\n", int(best * bs / mb) * mb }'
}
