#!/usr/bin/env bash
# The triangulation ("pointsToSankaku", bench_triangulation) beside scipy's (scipy.spatial.Delaunay,
# Qhull) on sets of the same kind and size: uniform random points in the unit square (10,000 and
# 45,000), the same at 3e+12, and square grids of whole numbers (100 x 100, 221 x 221). Each side
# is timed RUNS times in turns, one repetition of each side a round, so that a load change on a
# shared machine touches both alike; the medians and their ratio (ours / scipy's) are printed,
# with the processor and the load before and after. Skips, saying so, where scipy is missing.
# Usage: bench/triangulation_scipy.sh [build folder] [runs]   (defaults: build, 5)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
bench="$build/bench/bench_triangulation"
[ -x "$bench" ] || { echo "no $bench: build the bench_triangulation target first" >&2; exit 2; }
python=""
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import scipy.spatial' >/dev/null 2>&1; then python="$p"; break; fi
done
[ -n "$python" ] || { echo "scipy is not installed (python3-scipy): comparison skipped"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo "processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < runs; ++round)); do
  "$bench" --benchmark_format=csv 2>/dev/null | grep '^"BM_' | cut -d, -f1,3 | tr -d '"' >>"$dir/ours.csv"
  "$python" - >>"$dir/scipy.csv" <<'PY'
import time
import numpy as np
from scipy.spatial import Delaunay
rng = np.random.default_rng(7)
def grid(side):
    j, i = np.meshgrid(np.arange(side, dtype=float), np.arange(side, dtype=float))
    return np.column_stack([j.ravel(), i.ravel()])
sets = [(f"BM_UnitSquare/{n}", lambda n=n: rng.random((n, 2))) for n in (10000, 45000)]
sets += [(f"BM_UnitSquareAt3e12/{n}", lambda n=n: 3e12 + rng.random((n, 2))) for n in (10000, 45000)]
sets += [(f"BM_Grid/{s}", lambda s=s: grid(s)) for s in (100, 221)]
for name, make in sets:
    points = make()
    start = time.perf_counter()
    Delaunay(points)
    print(f"{name},{(time.perf_counter() - start) * 1e3:.3f}")
PY
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
"$python" - "$dir/ours.csv" "$dir/scipy.csv" "$runs" <<'PY'
import statistics, sys
def read(path):
    times = {}
    for line in open(path):
        name, ms = line.strip().split(",")
        times.setdefault(name, []).append(float(ms))
    return times
ours, theirs = read(sys.argv[1]), read(sys.argv[2])
print(f"medians of {sys.argv[3]} runs, milliseconds")
print(f"{'set':28} {'ours':>10} {'scipy':>10} {'ratio':>7}")
for name in ours:
    if name in theirs:
        a, b = statistics.median(ours[name]), statistics.median(theirs[name])
        print(f"{name:28} {a:10.1f} {b:10.1f} {a / b:7.2f}")
PY
