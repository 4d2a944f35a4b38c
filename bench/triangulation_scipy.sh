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
  "$bench" --benchmark_format=csv 2>/dev/null | sed -n '/^name,/,$p' >"$dir/ours.$round.csv"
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
    mesh = Delaunay(points)
    print(f"{name},{(time.perf_counter() - start) * 1e3:.3f},{len(mesh.simplices)}")
PY
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
"$python" - "$dir" "$runs" <<'PY'
import csv, glob, statistics, sys
folder, runs = sys.argv[1], sys.argv[2]
ours, theirs, counts = {}, {}, {}
for path in glob.glob(folder + "/ours.*.csv"):
    for row in csv.DictReader(open(path)):
        ours.setdefault(row["name"], []).append(float(row["real_time"]))
        counts[row["name"]] = [row.get("triangles", "?"), "?"]
for line in open(folder + "/scipy.csv"):
    name, ms, simplices = line.strip().split(",")
    theirs.setdefault(name, []).append(float(ms))
    counts.setdefault(name, ["?", "?"])[1] = simplices
print(f"medians of {runs} runs, milliseconds; the triangles each side made (scipy leaves out the")
print("points it takes for coplanar where its rounding cannot tell them apart, as at 3e+12)")
print(f"{'set':26} {'ours':>9} {'scipy':>9} {'ratio':>6} {'triangles':>9} {'scipy':>9}")
for name in ours:
    if name in theirs:
        a, b = statistics.median(ours[name]), statistics.median(theirs[name])
        mine, qhull = counts[name]
        print(f"{name:26} {a:9.1f} {b:9.1f} {a / b:6.2f} {float(mine):9.0f} {qhull:>9}")
PY
