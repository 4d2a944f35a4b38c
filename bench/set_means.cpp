// mean, sd and zScore of a 1000 x 1000 matrix, taken from the exact sums of its values (each
// result rounded once), against the plain sum in index order they replaced: the values of
// `M_Rand(1000, 1000) * 10` (the common case: a 128-bit sum holds them), the same times 1000
// and truncated (integers, whose plain sum is exact and is taken), and the first with one value
// at 1e+300 and one at 1e-300 (the lazy limbs of set_moments.h).
// On the 8-core Intel Xeon at a load average of 6 to 7, two runs (wall time a call; random,
// integers, wide range): the plain sum 0.7 to 1.1 ms each; mean 4.2 to 5.0, 2.1 to 2.3 and 9.4
// to 11 ms; the column means 3.3, 3.1 to 3.8 and 3.5 to 4.3 ms; sd 20, 12 to 14 and 13 to 14 ms;
// zScore 13, 12 to 13 and 15 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lang/stdlib/random_dist.h"
#include "lang/stdlib/statistics.h"

namespace {

constexpr int kSide = 1000;
enum Values { kRandom, kIntegers, kWideRange };

std::vector<double> matrix(int kind) {
  M_Rand_Seed(1);
  std::vector<double> m(static_cast<std::size_t>(kSide) * kSide);
  M_Rand(kSide, kSide, m.data());
  for (double& v : m) v = kind == kIntegers ? std::trunc(v * 10000) : v * 10;
  if (kind == kWideRange) {
    m[0] = 1e+300;
    m[kSide + 1] = 1e-300;
  }
  return m;
}

template <int (*Statistic)(const double*, double*, int, int, int*, int*)>
void BM_Statistic(benchmark::State& state) {
  const std::vector<double> m = matrix(static_cast<int>(state.range(0)));
  std::vector<double> out(m.size());
  int rows = 0, cols = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Statistic(m.data(), out.data(), kSide, kSide, &rows, &cols));
}

void BM_PlainMean(benchmark::State& state) {
  const std::vector<double> m = matrix(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double s = 0;
    for (double v : m) s += v;
    benchmark::DoNotOptimize(s / static_cast<double>(m.size()));
  }
}

void arguments(benchmark::internal::Benchmark* b) {
  b->Arg(kRandom)->Arg(kIntegers)->Arg(kWideRange)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainMean)->Apply(arguments);
BENCHMARK(BM_Statistic<DoMean>)->Name("BM_Mean")->Apply(arguments);
BENCHMARK(BM_Statistic<DoRMean>)->Name("BM_ColumnMeans")->Apply(arguments);
BENCHMARK(BM_Statistic<DoSD>)->Name("BM_SD")->Apply(arguments);
BENCHMARK(BM_Statistic<DoZScore>)->Name("BM_ZScore")->Apply(arguments);

}  // namespace
