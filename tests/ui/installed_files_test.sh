#!/usr/bin/env bash
# What `cmake --install` puts in place for a desktop: both programs, the
# desktop entry and AppStream data that software centres and docks read, and
# the polkit action of the probe.
#   installed_files_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d /tmp/zandrel-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" > /dev/null
fail=0
expect() {
  if ! eval "$2"; then echo "missing: $1"; fail=1; fi
}
desktop="$prefix/share/applications/org.zandrel.Zandrel.desktop"
metainfo="$prefix/share/metainfo/org.zandrel.Zandrel.metainfo.xml"
expect "bin/zandrel" "[ -x '$prefix/bin/zandrel' ]"
expect "bin/zandrel-cli" "[ -x '$prefix/bin/zandrel-cli' ]"
# The window class Qt gives the program on X11: its executable's name.
expect "StartupWMClass" "grep -qx 'StartupWMClass=zandrel' '$desktop'"
expect "homepage url" "grep -q '<url type=\"homepage\">https://' '$metainfo'"
expect "developer" "grep -q '<developer_name>' '$metainfo'"
expect "screenshots" "grep -q '<screenshot type=\"default\">' '$metainfo'"
# The desktop program's probe runs this command line through pkexec.
policy="$prefix/share/polkit-1/actions/org.zandrel.Zandrel.probe.policy"
expect "polkit action for zandrel-cli" \
  "grep -q '<annotate key=\"org.freedesktop.policykit.exec.path\">/usr/bin/zandrel-cli</annotate>' '$policy'"
if command -v appstreamcli > /dev/null; then
  expect "valid AppStream data" "appstreamcli validate --no-net '$metainfo' > /dev/null"
fi
exit $fail
