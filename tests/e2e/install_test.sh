#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the files land where GNUInstallDirs puts them,
# the programs run from there, the manual pages format without warnings, the desktop entry
# validates and the icons are PNGs of their sizes.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1" version="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
# ADINTRO.COM is built where clang and g++-multilib are installed (scripts/setup.sh test).
com=""
[ ! -f "$build/ADINTRO.COM" ] || com=$'\n'"share/adintro/ADINTRO.COM"
expected="bin/adintro
bin/adintro-capture${com}
share/applications/adintro.desktop
share/doc/adintro/changelog.gz
share/doc/adintro/copyright
share/doc/adintro/examples/adintro-greeting.conf
share/icons/hicolor/256x256/apps/adintro.png
share/icons/hicolor/48x48/apps/adintro.png
share/man/man1/adintro-capture.1.gz
share/man/man6/adintro.6.gz"
actual="$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$actual"

if [ -n "$com" ]; then
  cmp -s "$build/ADINTRO.COM" "$prefix/share/adintro/ADINTRO.COM" || fail "ADINTRO.COM differs"
fi
for program in adintro adintro-capture; do
  [ "$("$prefix/bin/$program" --version | head -1)" = "$program $version" ] ||
    fail "$program --version"
done
printf '\r\nCoded by : Riri, Rezovudav\r\n' > "$prefix/expected"
"$prefix/bin/adintro-capture" --key 800:Esc -- 4 > "$prefix/out" || fail "capture exit code $?"
cmp -s "$prefix/out" "$prefix/expected" || fail "capture output differs"

for page in man6/adintro.6.gz man1/adintro-capture.1.gz; do
  warnings="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page: $warnings"
  zcat "$prefix/share/man/$page" | grep -q "^\.TH .* \"adintro $version\"" || fail "$page version"
done
zcat "$prefix/share/doc/adintro/changelog.gz" | head -1 | grep -q "^adintro ($version) " ||
  fail "changelog version"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/adintro.desktop" || fail "desktop entry"
fi
for size in 48 256; do
  # The PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
  header="$(od -An -tx1 -N24 "$prefix/share/icons/hicolor/${size}x${size}/apps/adintro.png" |
    tr -d ' \n')"
  dimension="$(printf '%08x' "$size")"
  [ "$header" = "89504e470d0a1a0a0000000d49484452$dimension$dimension" ] ||
    fail "icon ${size}x${size}: $header"
done
echo "install_test: the install tree is complete"
