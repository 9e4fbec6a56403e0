#!/usr/bin/env bash
# The Debian package: made by CPack from the build into a temporary folder, installed with
# dpkg -i on this machine, run from /usr/bin, its manual page found, and removed again on
# every way out. Needs root; skipped (77) without it, and when an adintro is already
# installed, so that nobody's own installation is touched. The build's own files are only
# read.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$(cd "$1" && pwd)" version="$2"
skip() { echo "package_test: skipped: $*"; exit 77; }
fail() { echo "package_test: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg-shlibdeps > /dev/null || skip "dpkg-shlibdeps (dpkg-dev) is not installed"
# One package test at a time on this machine.
exec 9> /tmp/adintro-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' adintro 2> /dev/null | grep -q "installed"; then
  skip "a package adintro is installed already"
fi
for program in /usr/bin/adintro /usr/bin/adintro-capture; do
  [ ! -e "$program" ] || skip "$program exists already"
done

work="$(mktemp -d)"
installed=""
cleanup() {
  [ -z "$installed" ] || dpkg --purge adintro > /dev/null || echo "package_test: purge failed" >&2
  rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" > "$work/cpack.log" ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb="$(ls "$work"/adintro_"$version"_*.deb)"
echo "package_test: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends
# The description names every kind of file adintro-capture writes.
description="$(dpkg-deb -f "$deb" Description)"
for output in PNG GIF video asciicast text; do
  grep -qw "$output" <<< "$description" || fail "the description names no $output: $description"
done
installed=1
dpkg -i "$deb" > "$work/dpkg.log" || fail "dpkg -i failed: $(cat "$work/dpkg.log")"

set +e
/usr/bin/adintro-capture --key 800:Esc -- 4 > "$work/out"
code=$?
set -e
[ "$code" -eq 0 ] || fail "adintro-capture exit code $code"
printf '\r\nCoded by : Riri, Rezovudav\r\n' > "$work/expected"
cmp -s "$work/out" "$work/expected" || fail "adintro-capture wrote $(od -c "$work/out")"
[ "$(man -w adintro)" = /usr/share/man/man6/adintro.6.gz ] || fail "man -w adintro"
if [ -f "$build/ADINTRO.COM" ]; then
  cmp -s "$build/ADINTRO.COM" /usr/share/adintro/ADINTRO.COM ||
    fail "/usr/share/adintro/ADINTRO.COM is not the build's ADINTRO.COM"
fi
# The example greeting as in the source, naming the program where the package put it (unless
# this machine's dpkg leaves documentation out).
example=/usr/share/doc/adintro/examples/adintro-greeting.conf
if ! dpkg-query -L adintro | grep -qx "$example"; then
  fail "the package has no $example"
elif [ -e "$example" ]; then
  cmp -s "$example" "$(dirname "$0")/../../packaging/examples/adintro-greeting.conf" ||
    fail "$example differs from the source's"
  grep -q "^[[:space:]]*ForceCommand /usr/bin/adintro;" "$example" ||
    fail "$example does not start /usr/bin/adintro"
fi
[ "$(man -w adintro-capture)" = /usr/share/man/man1/adintro-capture.1.gz ] ||
  fail "man -w adintro-capture"

dpkg --purge adintro > /dev/null
installed=""
[ ! -e /usr/bin/adintro ] && [ ! -e /usr/bin/adintro-capture ] &&
  [ ! -e /usr/share/adintro ] || fail "not removed"
echo "package_test: installed, run and removed"
