#!/usr/bin/env bash
# zandrel-cli.exe under Wine against the Linux zandrel-cli: the same commands
# on folders of the same volume must give the same texts (rates, times and
# paths masked), the same JSON and the same exit statuses, and the test files
# written must be byte for byte the same. Once in a Z:\ folder (Wine's view
# of the Linux root, named in umlauts and Cyrillic) and once in a C:\ folder
# (inside the Wine prefix).
#
# Environment: WINE (wine64), WINEPREFIX (made by wineboot), ZANDREL_CLI_EXE,
# ZANDREL_HOST_CLI (the Linux build's zandrel-cli).
set -euo pipefail
# Wine turns the Unix command line into the Windows one by the locale: UTF-8,
# so that the folder named in umlauts and Cyrillic arrives as such.
export LC_ALL=C.UTF-8

fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
if [[ ! -x "${ZANDREL_HOST_CLI:-}" ]]; then
  printf 'SKIP: no Linux zandrel-cli to compare with (configure with -DZANDREL_HOST_CLI=...): %s\n' \
    "${ZANDREL_HOST_CLI:-unset}"
  exit 77
fi
[[ -x "${WINE:-}" ]] || fail "WINE is not a program: ${WINE:-}"
[[ -f "${ZANDREL_CLI_EXE:-}" ]] || fail "ZANDREL_CLI_EXE missing: ${ZANDREL_CLI_EXE:-}"
[[ -d "${WINEPREFIX:-}/drive_c" ]] || fail "no Wine prefix at ${WINEPREFIX:-}"

WORK=$(mktemp -d /tmp/zandrel-wine.XXXXXX)
CWORK=$(mktemp -d "$WINEPREFIX/drive_c/zandrel-wine.XXXXXX")
trap 'rm -rf "$WORK" "$CWORK"' EXIT
CHECKS=0

# The Windows form of a Linux path: Z:\... in general, C:\... inside drive_c.
winpath() {
  local p=$1
  if [[ $p == "$WINEPREFIX/drive_c/"* ]]; then
    p="C:/${p#"$WINEPREFIX/drive_c/"}"
  else
    p="Z:$p"
  fi
  printf '%s' "${p//\//\\}"
}

# Figures that differ from run to run, the folder's own name, a canary's
# random name and the system's own line under a failure (its words and codes
# are the platform's: "No such file or directory Code 2" is "Path not found.
# Code 3" on Windows).
normalize() {
  local dir=$1 wdir=$2
  local wjson=${wdir//\\/\\\\}
  sed -E \
    -e "s#${wjson//\\/\\\\}#DIR#g" -e "s#${wdir//\\/\\\\}#DIR#g" -e "s#$dir#DIR#g" \
    -e 's/[0-9][0-9.,]* [KMGT]?Byte\/s/RATE/g' \
    -e 's/: ([0-9]+ [KMGT]?Byte), [^,]+, RATE/: \1, TIME, RATE/' \
    -e 's/"(seconds|bytes_per_second|early_samples_seconds|min|median|max)": [0-9.e+-]+/"\1": N/' \
    -e 's/^( *)[0-9]+\.[0-9][0-9.e+-]*(,?)$/\1N\2/' \
    -e 's#DIR(\\\\|\\|/)#DIR/#g' -e 's/zandrel-canary-[0-9a-f]{16}\.tmp/zandrel-canary-ID.tmp/g' \
    -e 's/^\(.* Code [0-9]+\)$/(SYSTEM ERROR)/' |
    if [[ -n ${FREE_SPACE_MOVES:-} ]]; then
      # Free space that other programs change between the two runs.
      sed -E -e 's/\([0-9]+ (MByte|МБайт)\)/(FREE \1)/g' -e 's/"free_mb": [0-9]+/"free_mb": FREE/'
    else
      cat
    fi
}

# run NAME DIR ARGS...: the same command on the Linux program with DIR/linux
# and under Wine with DIR/wine, compared after normalizing. Sets RC.
run() {
  local name=$1 dir=$2
  shift 2
  local args_l=() args_w=() a
  for a in "$@"; do
    case $a in
      @DIR) args_l+=("$dir/linux"); args_w+=("$(winpath "$dir/wine")") ;;
      *) args_l+=("$a"); args_w+=("$a") ;;
    esac
  done
  local rc_l=0 rc_w=0
  "$ZANDREL_HOST_CLI" "${args_l[@]}" >"$WORK/$name.l.out" 2>"$WORK/$name.l.err" || rc_l=$?
  "$WINE" "$ZANDREL_CLI_EXE" "${args_w[@]}" >"$WORK/$name.w.out" 2>"$WORK/$name.w.err" || rc_w=$?
  printf '== %s: %s\n   Linux exit %d, Wine exit %d\n' "$name" "${args_w[*]}" "$rc_l" "$rc_w"
  ((rc_l == rc_w)) || fail "$name: exit status $rc_l on Linux, $rc_w under Wine"
  local stream
  for stream in out err; do
    normalize "$dir/linux" "$(winpath "$dir/linux")" <"$WORK/$name.l.$stream" >"$WORK/$name.l.$stream.n"
    normalize "$dir/wine" "$(winpath "$dir/wine")" <"$WORK/$name.w.$stream" >"$WORK/$name.w.$stream.n"
    if ! diff -u "$WORK/$name.l.$stream.n" "$WORK/$name.w.$stream.n"; then
      fail "$name: std$stream differs between Linux and Wine"
    fi
    sed 's/^/   | /' "$WORK/$name.w.$stream"
  done
  RC=$rc_w
  CHECKS=$((CHECKS + 1))
}

expect_rc() { ((RC == $1)) || fail "$2: exit status $RC, expected $1"; }

# Flips the bytes of one sector's word with a Linux tool, behind both
# programs' backs: offset 1 MByte + 8 KByte + 24 in test file 1.
damage() {
  local file=$1
  printf '\xde\xad\xbe\xef\x01\x02\x03\x04' |
    dd of="$file" bs=1 seek=$((1048576 + 8192 + 24)) conv=notrunc status=none
}

for base in "$WORK/z-Prüfung-тест" "$CWORK/c"; do
  mkdir -p "$base/linux" "$base/wine" "$base/missing-parent"
  drive=$(winpath "$base"); drive=${drive:0:2}
  echo "### in $drive ($(winpath "$base"))"

  run "write$drive" "$base" write --system-disk @DIR --mb 3
  expect_rc 0 "write"
  cmp "$base/linux/1.zdl" "$base/wine/1.zdl" || fail "the test files differ between Linux and Wine"
  [[ $(stat -c %s "$base/wine/1.zdl") == 3145728 ]] || fail "1.zdl is not 3 MByte"
  echo "   1.zdl: the same 3145728 bytes from both programs"

  run "verify$drive" "$base" verify @DIR
  expect_rc 0 "verify"
  FREE_SPACE_MOVES=1 run "status$drive" "$base" status @DIR
  expect_rc 0 "status"

  damage "$base/linux/1.zdl"
  damage "$base/wine/1.zdl"
  run "damaged$drive" "$base" verify @DIR
  expect_rc 1 "verify of a damaged file"
  # The first wrong value: its offset (1 MByte + 8 KByte + 24 = 0x102018) and
  # the word read from the medium.
  grep -q '102018' "$WORK/damaged$drive.w.out" || fail "the report lacks the damaged offset 0x102018"
  grep -qi '04030201efbeadde' "$WORK/damaged$drive.w.out" || fail "the report lacks the value read"
  run "damaged-ru$drive" "$base" --lang ru verify @DIR
  expect_rc 1 "verify --lang ru"
  run "damaged-json$drive" "$base" --json verify @DIR
  expect_rc 1 "verify --json"
  grep -q '"corrupted": 1\|"slightly_changed": 1' "$WORK/damaged-json$drive.w.out" ||
    fail "the JSON does not count the one damaged sector"
  # Redirected, report and JSON are UTF-8 without a byte order mark, whatever
  # the console's code page: what cmd.exe's "> file" keeps and what
  # PowerShell 5.1 has to be told to read (docs/cli.md).
  for bytes in "damaged-ru$drive.w.out|МБайт" "damaged-json$drive.w.out|Datenträger"; do
    name=${bytes%%|*} text=${bytes#*|}
    [[ $(head -c 3 "$WORK/$name" | od -An -tx1 | tr -d ' \n') != efbbbf ]] || fail "$name begins with a byte order mark"
    iconv -f UTF-8 -t UTF-8 "$WORK/$name" >/dev/null 2>&1 || fail "$name is not UTF-8"
    grep -qF "$text" "$WORK/$name" || fail "$name lacks \"$text\" in UTF-8"
  done

  # Refusals before the start.
  run "exists$drive" "$base" write @DIR --mb 1
  expect_rc 3 "write over test files"
  run "exists-ru$drive" "$base" --lang ru --json write @DIR --mb 1
  expect_rc 3 "write over test files, ru, json"
  run "missing$drive" "$base/missing-parent" write @DIR --mb 1
  expect_rc 3 "write into a missing folder"
  rm -f "$base/linux/1.zdl" "$base/wine/1.zdl"
  run "nothing$drive" "$base" verify @DIR
  expect_rc 3 "verify without test files"
  FREE_SPACE_MOVES=1 run "toomuch$drive" "$base" --json write @DIR --mb 999999999
  expect_rc 3 "write more than the free space"
done

# during_write ACTION OUT PROGRAM ARGS...: a write into TARGET; once 8 MByte
# are in 1.zdl, ACTION: "stop" (SIGINT, which Wine turns into the console's
# CTRL_C_EVENT) or "remove" (the folder goes away, as with a pulled stick).
# Output to OUT.out and OUT.err; sets DURING_RC.
during_write() {
  local action=$1 out=$2
  shift 2
  "$@" >"$out.out" 2>"$out.err" &
  local pid=$! i
  for ((i = 0; i < 300; i++)); do
    [[ -f $TARGET/1.zdl && $(stat -c %s "$TARGET/1.zdl") -ge 8388608 ]] && break
    sleep 0.1
  done
  case $action in
    stop) kill -INT "$pid" ;;
    remove) rm -rf "$TARGET" ;;
  esac
  DURING_RC=0
  wait "$pid" || DURING_RC=$?
}

# Ctrl-C: both programs stop with 130 and no report; the files written so far
# verify.
mkdir -p "$WORK/stop/linux" "$WORK/stop/wine"
TARGET=$WORK/stop/linux
during_write stop "$WORK/stop.l" "$ZANDREL_HOST_CLI" write --system-disk "$TARGET" --mb 2048
stop_linux=$DURING_RC
TARGET=$WORK/stop/wine
during_write stop "$WORK/stop.w" "$WINE" "$ZANDREL_CLI_EXE" write --system-disk "$(winpath "$TARGET")" --mb 2048
printf '== stop: Ctrl-C during a write\n   Linux exit %d, Wine exit %d\n' "$stop_linux" "$DURING_RC"
((stop_linux == 130 && DURING_RC == 130)) || fail "stop: exit $stop_linux on Linux, $DURING_RC under Wine, expected 130"
[[ ! -s $WORK/stop.l.out && ! -s $WORK/stop.w.out ]] || fail "a report after the stop"
RC=0
"$WINE" "$ZANDREL_CLI_EXE" verify "$(winpath "$TARGET")" >/dev/null 2>&1 || RC=$?
expect_rc 0 "verify after the stop"
echo "   no report; the $(($(stat -c %s "$TARGET/1.zdl") >> 20)) MByte written before the stop verify"
CHECKS=$((CHECKS + 1))
rm -rf "$WORK/stop"

# The target folder goes away during a write: the volume-gone text, exit 2,
# and the same words from both programs.
mkdir -p "$WORK/gone/linux" "$WORK/gone/wine"
TARGET=$WORK/gone/linux
during_write remove "$WORK/gone.l" "$ZANDREL_HOST_CLI" write --system-disk "$TARGET" --mb 2048
gone_linux=$DURING_RC
TARGET=$WORK/gone/wine
during_write remove "$WORK/gone.w" "$WINE" "$ZANDREL_CLI_EXE" write --system-disk "$(winpath "$TARGET")" --mb 2048
printf '== gone: the folder removed during a write\n   Linux exit %d, Wine exit %d\n' "$gone_linux" "$DURING_RC"
((gone_linux == 2 && DURING_RC == 2)) || fail "gone: exit $gone_linux on Linux, $DURING_RC under Wine, expected 2"
normalize "$WORK/gone/linux" "$(winpath "$WORK/gone/linux")" <"$WORK/gone.l.out" >"$WORK/gone.l.n"
normalize "$WORK/gone/wine" "$(winpath "$WORK/gone/wine")" <"$WORK/gone.w.out" >"$WORK/gone.w.n"
diff -u "$WORK/gone.l.n" "$WORK/gone.w.n" || fail "gone: stdout differs between Linux and Wine"
grep -q "liegt nicht mehr auf dem Datenträger" "$WORK/gone.w.out" || fail "gone: no volume-gone text"
sed 's/^/   | /' "$WORK/gone.w.out"
CHECKS=$((CHECKS + 1))

run "badlang" "$WORK/z-Prüfung-тест" --lang fr status @DIR
expect_rc 3 "unknown language"
# The build lines name each program's own compiler and system; the first
# line, which scripts read, is the same.
version_l=$("$ZANDREL_HOST_CLI" --version)
version_w=$("$WINE" "$ZANDREL_CLI_EXE" --version)
printf '== version\n%s\n' "$version_w" | sed '2,$s/^/   | /'
[[ ${version_l%%$'\n'*} == "${version_w%%$'\n'*}" ]] || fail "--version: first lines differ"
grep -q '^pattern kernels on this CPU: ' <<<"$version_w" || fail "--version: no kernel line under Wine"
CHECKS=$((CHECKS + 1))
echo "OK: $CHECKS commands gave the same texts, JSON and exit statuses on Linux and under Wine"
