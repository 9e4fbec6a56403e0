#!/usr/bin/env bash
# Measures the recordings of adintro-capture that are made to be shared: 20 s of the
# animation (its bounded default, retraces 757 to 1956, kind 4) as a GIF and as each format of
# video. For each: the time the whole run takes, its CPU and peak memory (GNU time), the file's
# size, and for the videos the PSNR of every frame against the PNG of its retrace, over RGB
# as ffmpeg decodes it for a player (mean and worst frame). Run by hand, not part of the tests:
#
#   bash bench/recordings.sh [BUILD_DIR]   (default: build)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
capture=$build/adintro-capture
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target adintro-capture >/dev/null

# The reference: the PNG of every recorded retrace.
pngs=()
for retrace in $(seq 757 1956); do
  pngs+=(--png "$retrace:$work/$(printf %04d $((retrace - 757))).png")
done
"$capture" --time 12:00:00.00 --max-retraces 1956 "${pngs[@]}" -- 4 >/dev/null 2>&1 || true

echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
  "Linux $(uname -r); adintro $(git -C "$root" rev-parse --short HEAD 2>/dev/null)"
printf '%-6s %10s %8s %8s %8s %9s %10s %10s\n' format bytes seconds "retr/s" "cpu %" "peak MB" \
  "mean dB" "worst dB"
for format in gif mp4 webm mkv; do
  clip=$work/clip.$format
  option=--video
  [ "$format" = gif ] && option=--gif
  /usr/bin/time -f '%e %P %M' -o "$work/time" \
    "$capture" --time 12:00:00.00 "$option" "$clip" -- 4 >/dev/null 2>&1
  read -r seconds cpu peak <"$work/time"
  mean=- worst=-
  if [ "$format" != gif ]; then
    scale=2
    [ "$format" = mkv ] && scale=1
    # Both sides numbered frame by frame: Matroska's times are rounded to milliseconds.
    ffmpeg -v error -i "$clip" -framerate 60000/1001 -i "$work/%04d.png" -lavfi \
      "[0:v]settb=1001/60000,setpts=N,format=rgb24[a];[1:v]settb=1001/60000,setpts=N,scale=iw*$scale:ih*$scale:flags=neighbor,format=rgb24[b];[a][b]psnr=stats_file=$work/psnr" \
      -f null -
    read -r mean worst < <(sed -n 's/.*psnr_avg:\([0-9.inf]*\).*/\1/p' "$work/psnr" |
      awk '{ if ($1 == "inf") { inf++ } else { sum += $1; if (min == "" || $1 < min) min = $1 }; n++ }
           END { if (inf == n) print "inf", "inf"; else printf "%.1f %.1f\n", sum / n, min }')
  fi
  printf '%-6s %10s %8s %8.0f %8s %9.0f %10s %10s\n' "$format" "$(stat -c %s "$clip")" \
    "$seconds" "$(echo "1956 / $seconds" | bc -l)" "${cpu%\%}" "$(echo "$peak / 1024" | bc -l)" \
    "$mean" "$worst"
done
