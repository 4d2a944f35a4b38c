// The window statistics of a 1000 x 1000 image at half-widths 1, 20 and 200: `imageMean`,
// `imageSD` and `imageCorrelationAB` of `a = M_Rand(1000, 1000) * 10`, and the same with one
// pixel at 1e+300 and one at 1e-300 (the second argument 1). Their window sums are exact, kept
// in 32-bit pieces from the smallest value's last bit to the largest's first, so the time should
// not grow with the half-width, and grows with the span of the values' magnitudes.
// On the 8-core Intel Xeon at a load average of 22 to 24, three runs at half-width 20 (wall
// time a call): imageMean 85 to 119 ms, and 141 to 224 ms with the wide range; imageSD 215 to
// 268 ms, and 843 to 916 ms; imageCorrelationAB 267 to 391 ms, and 1.6 to 2.0 s. Half-widths
// 1 and 200 fall within about the same spans.

#include <benchmark/benchmark.h>

#include <vector>

#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/random_dist.h"

namespace {

constexpr int kSide = 1000;

std::vector<double> randomImage(bool wideRange) {
  M_Rand_Seed(1);
  std::vector<double> image(static_cast<std::size_t>(kSide) * kSide);
  M_Rand(kSide, kSide, image.data());
  for (double& v : image) v *= 10;
  if (wideRange) {
    image[0] = 1e+300;
    image[kSide + 1] = 1e-300;
  }
  return image;
}

template <int (*Statistic)(const double*, int, int, int, double*)>
void BM_Window(benchmark::State& state) {
  const std::vector<double> image = randomImage(state.range(1) != 0);
  std::vector<double> out(image.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Statistic(image.data(), kSide, kSide, static_cast<int>(state.range(0)), out.data()));
}

void BM_ImageCorrelationAB(benchmark::State& state) {
  const std::vector<double> a = randomImage(state.range(1) != 0);
  std::vector<double> b(a.size()), out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) b[i] = a[(i * 7919) % a.size()];
  for (auto _ : state)
    benchmark::DoNotOptimize(
        doImageCorrelationAB(a.data(), b.data(), kSide, kSide, static_cast<int>(state.range(0)), out.data()));
}

void arguments(benchmark::internal::Benchmark* b) {
  for (int wide : {0, 1})
    for (int k : {1, 20, 200}) b->Args({k, wide});
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_Window<doImageMean>)->Name("BM_ImageMean")->Apply(arguments);
BENCHMARK(BM_Window<doImageSD>)->Name("BM_ImageSD")->Apply(arguments);
BENCHMARK(BM_ImageCorrelationAB)->Apply(arguments);

}  // namespace
