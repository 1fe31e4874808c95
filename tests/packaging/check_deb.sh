#!/usr/bin/env bash
# Installs the .deb into this machine as a user would (apt-get install
# ./zandrel_*.deb), runs the installed programs (--version, a 16 MByte write
# and verify), runs lintian (errors and warnings fail), then purges
# the package and every package its installation pulled in, and checks that
# none of its files is left. Root only.
#
# It refuses to run where a zandrel package is installed already, or where
# /usr/bin holds a zandrel program of another origin: the check must not
# replace or remove a user's own. The build trees stay untouched: the tests
# run the built programs by their paths there, never through PATH.
#   check_deb.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
[ "$(id -u)" = 0 ] || { echo "check_deb.sh: needs root (apt-get install)"; exit 1; }
if [[ $(dpkg-query -W -f='${Status}' zandrel 2>/dev/null || true) == *' installed' ]]; then
  echo "check_deb.sh: a zandrel package is installed already; not touching it"
  exit 1
fi
for program in /usr/bin/zandrel /usr/bin/zandrel-cli; do
  [ ! -e "$program" ] || { echo "check_deb.sh: $program exists already; not touching it"; exit 1; }
done

work=$(mktemp -d /tmp/zandrel-deb-XXXXXX)
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 ~ /^.i/ { print $2 }' | sort; }
installed_packages >"$work/before"
cleanup() {
  installed_packages >"$work/after"
  local added
  added=$(comm -13 "$work/before" "$work/after")
  if [ -n "$added" ]; then
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 $added >"$work/purge.log" 2>&1 ||
      { cat "$work/purge.log"; echo "purge failed"; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say() { printf '== %s\n' "$*"; }

say "apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "install failed"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)

say "zandrel-cli --version"
/usr/bin/zandrel-cli --version | tee "$work/version"
[[ $(head -n 1 "$work/version") == "zandrel-cli ${version%.*}" ]] || { echo "wrong first line"; fail=1; }
say "zandrel --version (no display)"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb /usr/bin/zandrel --version | sed -n 1p |
  grep -qx "zandrel ${version%.*}" || { echo "zandrel --version failed"; fail=1; }

say "16 MByte write and verify with the installed zandrel-cli"
# The work folder lies on the system's own disk: the write needs --system-disk.
mkdir "$work/target"
rc=0; /usr/bin/zandrel-cli write --system-disk "$work/target" --mb 16 >"$work/write.out" 2>"$work/write.err" || rc=$?
((rc == 0)) || { cat "$work/write.err" "$work/write.out"; echo "write: exit $rc"; fail=1; }
grep -q "^Fertig, kein Fehler aufgetreten." "$work/write.out" || { echo "write: no success text"; fail=1; }
rc=0; /usr/bin/zandrel-cli --json verify "$work/target" >"$work/verify.json" 2>"$work/verify.err" || rc=$?
((rc == 0)) || { cat "$work/verify.err"; echo "verify: exit $rc"; fail=1; }
grep -q '"result": "ok"' "$work/verify.json" && grep -q '"amount_mb": 16' "$work/verify.json" ||
  { cat "$work/verify.json"; echo "verify: not 16 MByte ok"; fail=1; }

say "installed beside the programs"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$work/files"
# Minimal images tell dpkg to leave out manual pages and docs (path-exclude);
# there the package must still carry them.
excluded() {
  local pattern
  for pattern in $(sed -n 's/^path-exclude[= ]*//p' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* 2>/dev/null); do
    # shellcheck disable=SC2053
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}
for file in /usr/share/man/man1/zandrel-cli.1.gz /usr/share/man/man1/zandrel.1.gz /usr/share/bash-completion/completions/zandrel-cli \
            /usr/share/zsh/vendor-completions/_zandrel-cli /usr/share/applications/org.zandrel.Zandrel.desktop \
            /usr/share/metainfo/org.zandrel.Zandrel.metainfo.xml /usr/share/polkit-1/actions/org.zandrel.Zandrel.probe.policy \
            /usr/share/doc/zandrel/copyright \
            /usr/share/doc/zandrel/changelog.gz; do
  grep -qx "$file" "$work/files" || { echo "not in the package: $file"; fail=1; continue; }
  [ -f "$file" ] || excluded "$file" || { echo "not installed: $file"; fail=1; }
done
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/zandrel/changelog.gz | zcat | sed -n 1p |
  grep -qF "zandrel ($version)" || { echo "the changelog has no entry for $version"; fail=1; }

say "lintian"
lintian_rc=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || lintian_rc=$?
sed 's/^/   /' "$work/lintian"
((lintian_rc == 0)) || { echo "lintian found errors or warnings"; fail=1; }

say "purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 zandrel >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; echo "purge failed"; fail=1; }
if [[ $(dpkg-query -W -f='${Status}' zandrel 2>/dev/null || true) == *' installed' ]]; then
  echo "zandrel still installed"; fail=1
fi
while read -r file; do
  [ ! -e "$file" ] || { echo "left after purge: $file"; fail=1; }
done <"$work/files"
[ ! -e /usr/share/doc/zandrel ] || { echo "left after purge: /usr/share/doc/zandrel"; fail=1; }
((fail == 0)) && echo "OK: the package installs, runs, passes lintian and leaves nothing behind"
exit $fail
