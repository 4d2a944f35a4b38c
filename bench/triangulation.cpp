// Planar triangulation ("pointsToSankaku") of random points: uniform in the unit square, and
// in a unit square at 3e+12, where the doubles lie 2^-11 apart, so that many triples are on one
// line and many quadruples on one circle and the orientation and in-circle tests are decided in
// whole numbers rather than by the quick test in doubles; and of square grids of whole numbers
// listed row by row, as a program makes them (every cell's four corners on one circle).
// bench/triangulation_scipy.sh sets these beside scipy's triangulation of the same sets.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "graphics/triangulation.h"

namespace {

std::vector<double> randomPoints(int n, double low, double span) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> dist(0, span);
  std::vector<double> points;
  points.reserve(static_cast<std::size_t>(3) * n);
  for (int i = 0; i < n; ++i) points.insert(points.end(), {low + dist(gen), low + dist(gen), 1.0});
  return points;
}

std::vector<double> gridPoints(int side) {
  std::vector<double> points;
  points.reserve(static_cast<std::size_t>(3) * side * side);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      points.insert(points.end(), {static_cast<double>(j), static_cast<double>(i), 1.0});
  return points;
}

void run(benchmark::State& state, const std::vector<double>& given) {
  const int n = static_cast<int>(given.size() / 3);
  std::vector<double> points, out(static_cast<std::size_t>(9) * 2 * n);
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    points = given;  // the triangulation rewrites its list
    state.ResumeTiming();
    if (!getSankakuFromPoints(points.data(), n, out.data(), &count)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["triangles"] = count;
}

void triangulate(benchmark::State& state, double low, double span) {
  run(state, randomPoints(static_cast<int>(state.range(0)), low, span));
}

void BM_Grid(benchmark::State& state) { run(state, gridPoints(static_cast<int>(state.range(0)))); }
void BM_UnitSquare(benchmark::State& state) { triangulate(state, 0, 1); }
void BM_UnitSquareAt3e12(benchmark::State& state) { triangulate(state, 3e12, 1); }

BENCHMARK(BM_UnitSquare)->Arg(10000)->Arg(45000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitSquareAt3e12)->Arg(10000)->Arg(45000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid)->Arg(100)->Arg(221)->Unit(benchmark::kMillisecond);

}  // namespace
