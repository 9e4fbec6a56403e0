#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/ (or
# into $2 with the CMake options that follow). $1 says what for: "run" installs what building
# and playing the intro need and builds only adintro and adintro-capture, "test" adds what the
# tests and benchmarks need and builds everything, "web" what building the web page needs
# (scripts/web.sh). It says what it installs and shows the build's progress; with everything
# in place it prints one line.
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(g++ cmake make pkg-config unifont libsdl2-dev libpng-dev libgif-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux xvfb xauth xdotool x11-apps
  dpkg-dev man-db desktop-file-utils xterm rxvt-unicode fonts-dejavu-core)
run_packages+=(libx11-dev)                  # the window host's X error handlers
# adintro-capture's video files.
run_packages+=(libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)
test_packages+=(clang libclang-rt-14-dev)   # the fuzz harnesses (libFuzzer)
# The web page's tests: Chromium, driven from Node.js (npm comes with some builds of it).
test_packages+=(chromium nodejs)
command -v npm > /dev/null || test_packages+=(npm)
# Recordings checked as their players read them; more terminals; the web page in Firefox too;
# the greeting of callers over SSH.
test_packages+=(ffmpeg asciinema konsole zutty firefox-esr openssh-server openssh-client)
# Terminals that draw images: kitty's graphics protocol and sixel.
test_packages+=(kitty mlterm)
# ADINTRO.COM, the intro for DOS (clang, binutils' ld, the 32-bit C++ headers), and its tests in
# DOSBox under Xvfb: keys typed with xdotool (xmodmap from x11-xserver-utils for its key map).
test_packages+=(binutils g++-multilib dosbox x11-xserver-utils)
web_packages=(emscripten)

purpose="${1:-run}"
shift || true
packages=("${run_packages[@]}")
[ "$purpose" = test ] && packages+=("${test_packages[@]}")
[ "$purpose" = web ] && packages+=("${web_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  what="to build and run adintro"
  [ "$purpose" = test ] && what="to build and test adintro"
  [ "$purpose" = web ] && what="to build the web page"
  echo "setup: installing with apt-get, $what: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
fi

build_dir="${1:-build}"
shift || true
[ -f "$build_dir/CMakeCache.txt" ] || echo "setup: configuring $build_dir/"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
# Playing needs only the two programs; the tests, benchmarks and tools are built for testing.
targets=()
[ "$purpose" = run ] && targets=(--target adintro adintro-capture)
# CMake's percentage lines of what gets built; one line when nothing needed building.
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}" |
  awk -v dir="$build_dir" '/Built target |^Consolidate compiler|^g?make/ { next }
    { print; fflush(); built = 1 }
    END { if (!built) print "setup: " dir "/ is up to date" }'
