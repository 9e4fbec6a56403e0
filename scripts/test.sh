#!/usr/bin/env bash
# Builds and runs every test, then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more; any failure or sanitizer report
# fails the run. Window tests get a virtual X display of their own in ADINTRO_TEST_DISPLAY.
# Last, the web page is built and tested in a headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh test build
scripts/setup.sh test build-sanitize -DADINTRO_SANITIZE=ON
scripts/web.sh --build-only

xvfb_pid=""
cleanup() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
for n in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export ADINTRO_TEST_DISPLAY=":$n"
  break
done

export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
ctest --test-dir build --output-on-failure -j "$jobs" < /dev/null || status=1
echo "--- again with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" < /dev/null || status=1
echo "--- the web page in Chromium"
npm ci --no-audit --no-fund > /dev/null
npm test < /dev/null || status=1
exit $status
