// The outlier correction of `a = M_Rand(400, 400) * 10; gazoHosei(a, 1.0, k);` at half-widths
// 10, 50 and 150, on one thread, every pass until none corrects a pixel (the counter "moved": pixels
// changed). Target: a few seconds at most for each; the time should grow little with the half-width.

#include <benchmark/benchmark.h>

#include <vector>

#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/random_dist.h"

namespace {

constexpr int kSide = 400;

std::vector<double> randomImage() {
  M_Rand_Seed(1);
  std::vector<double> image(static_cast<std::size_t>(kSide) * kSide);
  M_Rand(kSide, kSide, image.data());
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

}  // namespace
