// The outlier correction of `a = M_Rand(400, 400) * 10; gazoHosei(a, 1.0, k);` at half-widths
// 10, 50 and 150, on one thread, every pass until none corrects a pixel (the counter "moved": pixels
// changed). Target: a few seconds at most for each; the time should grow little with the half-width.
// Then M_Rand(1000, 1000) * 10 at half-width 20 as it is (BM_GazoHoseiWide/0) and with one pixel
// set to 1e+300 and one to a subnormal number (/1): the exact sums then span the whole range of
// the doubles, which should cost neither time nor memory (bench/outlier_correction_memory.sh runs
// each in a process of its own for its peak memory). BM_GazoHoseiSpread: M_Rand(200, 200) * 10
// at half-width 20 as it is (/0) and with every pixel scaled by its own power of ten from 1e-300
// to 1e+300 (/1), so that every window's values span the range, not one or two pixels. /1 needs
// 404 passes where /0 needs 39 (the correction's own, see docs/developers.md): the aim is a pass
// of /1 within about 1.5 times a pass of /0.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/random_dist.h"

namespace {

constexpr int kSide = 400;

std::vector<double> randomImage(int side = kSide) {
  M_Rand_Seed(1);
  std::vector<double> image(static_cast<std::size_t>(side) * side);
  M_Rand(side, side, image.data());
  for (double& v : image) v *= 10;
  return image;
}

void BM_GazoHosei(benchmark::State& state) {
  const std::vector<double> start = randomImage();
  std::vector<double> image, work(start.size());
  for (auto _ : state) {
    image = start;
    benchmark::DoNotOptimize(
        gazoHosei(image.data(), kSide, kSide, work.data(), 1.0, static_cast<int>(state.range(0))));
  }
  long long moved = 0;
  for (std::size_t i = 0; i < start.size(); ++i) moved += image[i] != start[i];
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_GazoHosei)->Arg(10)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GazoHoseiWide(benchmark::State& state) {
  constexpr int kWide = 1000;
  std::vector<double> start = randomImage(kWide);
  if (state.range(0) == 1) {
    start[12345] = 1e300;
    start[654321] = 4.9e-320;
  }
  std::vector<double> image, work(start.size());
  for (auto _ : state) {
    image = start;
    benchmark::DoNotOptimize(gazoHosei(image.data(), kWide, kWide, work.data(), 1.0, 20));
  }
  long long moved = 0;
  for (std::size_t i = 0; i < start.size(); ++i) moved += image[i] != start[i];
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_GazoHoseiWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GazoHoseiSpread(benchmark::State& state) {
  constexpr int kSpread = 200;
  std::vector<double> start = randomImage(kSpread);
  if (state.range(0) == 1)
    for (std::size_t i = 0; i < start.size(); ++i) start[i] *= std::pow(10.0, static_cast<double>(i * 7 % 601) - 300);
  std::vector<double> image, work(start.size());
  for (auto _ : state) {
    image = start;
    benchmark::DoNotOptimize(gazoHosei(image.data(), kSpread, kSpread, work.data(), 1.0, 20));
  }
  long long moved = 0;
  for (std::size_t i = 0; i < start.size(); ++i) moved += image[i] != start[i];
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_GazoHoseiSpread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
