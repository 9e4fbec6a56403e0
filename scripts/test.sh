#!/usr/bin/env bash
# Builds and runs every test, then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more, then runs the fuzz harnesses;
# last, the web page is built and tested in a headless Chromium and Firefox ESR. Any failure,
# sanitizer report or fuzz finding fails the run. Window tests get a virtual X display of
# their own in ADINTRO_TEST_DISPLAY.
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
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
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

# The fuzz harnesses (fuzz/), all at once, each for ADINTRO_FUZZ_SECONDS (default 30) from
# its seeds and what it found before in build-fuzz/corpus; a finding fails the run and is
# left in build-fuzz/findings.
fuzz_seconds="${ADINTRO_FUZZ_SECONDS:-30}"
echo "--- fuzzing, ${fuzz_seconds} s for each harness"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DADINTRO_FUZZ=ON -DADINTRO_FUZZ_KEY_SPLITS=ON > /dev/null
cmake --build build-fuzz --target fuzzers -j "$jobs" > /dev/null
fuzz_pids=()
for seeds in fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  mkdir -p "build-fuzz/corpus/$name" build-fuzz/findings
  "build-fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$name-" "build-fuzz/corpus/$name" "$seeds" \
    > "build-fuzz/$name.log" 2>&1 &
  fuzz_pids+=("$name:$!")
done
for entry in "${fuzz_pids[@]}"; do
  name="${entry%%:*}"
  if wait "${entry#*:}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$name.log")"
    echo "fuzz $name: ${runs:-?} runs, no finding"
  else
    echo "fuzz $name: FINDING (build-fuzz/$name.log)"
    grep -E "ERROR|runtime error|deadly signal|Test unit written|^[a-z ]+: " \
      "build-fuzz/$name.log" | head -6 || true
    status=1
  fi
done

echo "--- the web page in Chromium and Firefox ESR"
npm ci --no-audit --no-fund > /dev/null
npm test < /dev/null || status=1
exit $status
