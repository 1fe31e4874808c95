#!/usr/bin/env bash
# Runs a Windows program under Wine on an X server of its own (Xvfb on a
# free display), for the tests of zandrel.exe's dialogs:
#   wine_gui.sh PROGRAM.exe [ARGS...]
# Environment: WINE, WINEPREFIX (made by wine_session.sh start).
set -euo pipefail
[[ -x "${WINE:-}" ]] || { echo "WINE is not a program: ${WINE:-}" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: run tools/install-deps.sh" >&2; exit 1; }
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
[[ -s $display_file ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
# A desktop of its own, a virtual one on this display: the session's default
# desktop may have been started without a display (wineboot, the console
# tests), and every window on it would fail. Wine draws the frames itself.
desktop=ZandrelGui
"$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop" /d 1024x768 /f >/dev/null
for exe in "$1" zandrel.exe; do
  "$WINE" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$exe")\\Explorer" /v Desktop /d "$desktop" /f >/dev/null
done
"$WINE" "$@"
