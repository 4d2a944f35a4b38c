#!/usr/bin/env bash
# Time and peak resident memory of gazoHosei on M_Rand(1000, 1000) * 10 at half-width 20, as it
# is and with one pixel of 1e+300 and one subnormal (BM_GazoHoseiWide of bench_outlier_correction),
# each case in a process of its own, RUNS times in turns, with the processor and the load.
# Usage: bench/outlier_correction_memory.sh [build folder] [runs]   (defaults: build, 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-3}"
bench="$build/bench/bench_outlier_correction"
[ -x "$bench" ] || { echo "no $bench: build the bench_outlier_correction target first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
printf '%-10s %4s %10s %10s %s\n' "image" "run" "seconds" "peak MiB" "load"
for ((round = 1; round <= runs; ++round)); do
  for case in 0 1; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    /usr/bin/time -f %M -o "$tmp/rss" "$bench" --benchmark_filter="BM_GazoHoseiWide/$case/" \
      --benchmark_format=csv >"$tmp/out" 2>/dev/null
    ms=$(grep '^"BM_' "$tmp/out" | cut -d, -f3)
    name=$([ "$case" = 0 ] && echo plain || echo extremes)
    printf '%-10s %4d %10.1f %10d %s\n' "$name" "$round" "$(echo "$ms / 1000" | bc -l)" \
      $(($(tail -1 "$tmp/rss") / 1024)) "$load"
  done
done
