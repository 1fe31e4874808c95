#!/usr/bin/env bash
# The Wine session of the test run. start: a Wine server of its own, then the
# prefix (made on first use; console programs need no display). stop: ends
# the server and every Windows process of the session.
#
# The server and the prefix's services are started here with /dev/null as
# their output: CTest waits until every holder of a test's output pipes has
# ended, and a server started by a test program would hold them until the
# last test of the run.
#
# Environment: WINE (wine64), WINESERVER, WINEPREFIX.
set -euo pipefail
case ${1:-} in
  start)
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p 300 </dev/null >/dev/null 2>&1
    if ! "$WINE" wineboot -i </dev/null >"$WINEPREFIX/../wineboot.log" 2>&1; then
      cat "$WINEPREFIX/../wineboot.log"
      exit 1
    fi
    [[ -d $WINEPREFIX/drive_c/windows ]] || { echo "wineboot made no prefix"; exit 1; }
    echo "Wine prefix ready: $WINEPREFIX"
    ;;
  stop)
    "$WINESERVER" -k 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
