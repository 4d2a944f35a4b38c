#include "lang/stdlib/fft_mixed.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace pravella::fft {

bool isSmooth(std::size_t n) {
  if (n == 0) return false;
  for (std::size_t f : {2, 3, 5})
    while (n % f == 0) n /= f;
  return n == 1;
}

namespace {

// The radices of the passes for n: the factors 2 as radix 8 (and the rest as one or two of
// radix 4, or one of 2), then 3 and 5; the fewest passes over the memory, and a first radix of
// 8 or 4 wherever n has a factor 4, so that every later pass runs four q at a time.
int radicesOf(std::size_t n, int* radix) {
  int passes = 0;
  std::size_t rest = n;
  int twos = 0;
  for (; rest % 2 == 0; rest /= 2) ++twos;
  int eights = twos / 3, fours = 0;
  if (twos % 3 == 2) fours = 1;
  if (twos % 3 == 1 && eights > 0) {
    --eights;
    fours = 2;
  }
  for (; eights > 0; --eights) radix[passes++] = 8;
  for (; fours > 0; --fours) radix[passes++] = 4;
  if (twos % 3 == 1 && twos < 3) radix[passes++] = 2;
  for (int r : {3, 5})
    while (rest % static_cast<std::size_t>(r) == 0) {
      radix[passes++] = r;
      rest /= static_cast<std::size_t>(r);
    }
  return passes;
}

}  // namespace

double mixedRadixCost(std::size_t n) {
  int radix[64];
  const int passes = radicesOf(n, radix);
  // Nanoseconds a value of each pass, measured on lengths that stay in the cache; a pass of 3 or
  // 5 over fewer than 16 q runs its vectors only once or twice for each root and costs more.
  double perValue = 0.5;  // the chirp-z products and the filled zeros
  std::size_t s = 1;
  for (int i = 0; i < passes; ++i) {
    const int R = radix[i];
    perValue += R == 8 ? 0.45 : R == 4 ? 0.3 : R == 5 ? 0.35 : R == 3 ? 0.27 : 0.25;
    if (i > 0 && (R == 3 || R == 5) && s < 16) perValue += 1.2;
    if (i > 0 && s % 4 != 0) perValue += 1.0;  // one value at a time
    s *= static_cast<std::size_t>(R);
  }
  return perValue * static_cast<double>(n);
}

std::shared_ptr<MixedRadixPlan> makeMixedRadixPlan(std::size_t n) {
  auto plan = std::make_shared<MixedRadixPlan>();
  plan->n = n;
  plan->passes = radicesOf(n, plan->radix);
  plan->firstVector = plan->passes > 1 && n / static_cast<std::size_t>(plan->radix[0]) >= 4;
  std::size_t total = 0, L = n;
  for (int i = 0; i < plan->passes; ++i) {
    plan->offset[i] = total;
    std::size_t m = L / static_cast<std::size_t>(plan->radix[i]);
    if (i == 0 && plan->firstVector) m = (m + 3) / 4 * 4;  // a last group of four, partly used
    total += 2 * static_cast<std::size_t>(plan->radix[i] - 1) * m;
    L /= static_cast<std::size_t>(plan->radix[i]);
  }
  // The first pass from which a block of kBlockLanes q, over the length left, fits the compact
  // arrays; at least two passes must be left for it to pay, and the stride then must be at
  // least 4 kBlockLanes, so that the compact arrays fit in the second pair of work arrays.
  if (2 * n > kBlockDoubles) {
    std::size_t s = 1;
    for (int i = 0; i + 2 < plan->passes; ++i) {
      s *= static_cast<std::size_t>(plan->radix[i]);
      if (s % kBlockLanes == 0 && s >= 4 * kBlockLanes && 2 * kBlockLanes * (n / s) <= kBlockDoubles) {
        plan->blockFrom = i + 1;
        break;
      }
    }
  }
  plan->tw.assign(total, 0.0, 16);
  // Every root is w_n^k with k reduced mod n and taken from the nearer of the axes, so that
  // each is as accurate as one cos or sin.
  auto root = [n](std::size_t k, double& re, double& im) {
    k %= n;
    const double a = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    if (2 * k > n) {
      const double b = 2.0 * std::numbers::pi * static_cast<double>(n - k) / static_cast<double>(n);
      re = std::cos(b);
      im = std::sin(b);
      return;
    }
    re = std::cos(a);
    im = std::sin(a);
  };
  L = n;
  for (int i = 0; i < plan->passes; ++i) {
    const std::size_t R = static_cast<std::size_t>(plan->radix[i]), m = L / R, stride = n / L;
    double* t = plan->tw.data() + plan->offset[i];
    for (std::size_t p = 0; p < m; ++p)
      for (std::size_t j = 1; j < R; ++j) {
        double* re = t + 2 * (p * (R - 1) + j - 1);
        double* im = re + 1;
        if (i == 0 && plan->firstVector) {
          re = t + (p / 4) * 8 * (R - 1) + 8 * (j - 1) + p % 4;
          im = re + 4;
        }
        root(p * j * stride, *re, *im);
      }
    L /= R;
  }
  return plan;
}

// The passes for any x86-64, for AVX2 with FMA and for AVX-512 (MixedBuild).
#define PV_BUILDS_FILE "lang/stdlib/fft_mixed_passes.inc"
#define PV_BUILDS_PREFIX mixed_
#include "lang/stdlib/fft_builds.inc"

bool runMixedRadix(const MixedRadixPlan& plan, double* re, double* im, double* work, MixedBuild build,
                   bool stopIfLarge) {
  switch (build) {
    case MixedBuild::avx512:
      return mixed_avx512::runPasses(plan, mixed_avx512::SplitIO{re, im}, mixed_avx512::SplitIO{re, im}, work,
                                     stopIfLarge);
    case MixedBuild::avx2:
      return mixed_avx2::runPasses(plan, mixed_avx2::SplitIO{re, im}, mixed_avx2::SplitIO{re, im}, work, stopIfLarge);
    case MixedBuild::portable:
      break;
  }
  return mixed_portable::runPasses(plan, mixed_portable::SplitIO{re, im}, mixed_portable::SplitIO{re, im}, work,
                                   stopIfLarge);
}

namespace {

template <bool Swap, bool Stream>
bool interleavedPasses(const MixedRadixPlan& plan, const double* in, double* out, double* work, MixedBuild build,
                       bool stopIfLarge) {
  switch (build) {
    case MixedBuild::avx512:
      return mixed_avx512::runPasses(plan, mixed_avx512::InterleavedIO<Swap, const double*>{in},
                                     mixed_avx512::InterleavedIO<Swap, double*, Stream>{out}, work, stopIfLarge);
    case MixedBuild::avx2:
      return mixed_avx2::runPasses(plan, mixed_avx2::InterleavedIO<Swap, const double*>{in},
                                   mixed_avx2::InterleavedIO<Swap, double*, Stream>{out}, work, stopIfLarge);
    case MixedBuild::portable:
      break;
  }
  return mixed_portable::runPasses(plan, mixed_portable::InterleavedIO<Swap, const double*>{in},
                                   mixed_portable::InterleavedIO<Swap, double*, Stream>{out}, work, stopIfLarge);
}

template <bool Swap>
bool interleavedPasses(const MixedRadixPlan& plan, const double* in, double* out, double* work, MixedBuild build,
                       bool stopIfLarge, bool stream) {
  if (!stream) return interleavedPasses<Swap, false>(plan, in, out, work, build, stopIfLarge);
  const bool done = interleavedPasses<Swap, true>(plan, in, out, work, build, stopIfLarge);
  _mm_sfence();  // the streamed stores ordered before whatever the caller does next
  return done;
}

}  // namespace

bool runMixedRadixInterleaved(const MixedRadixPlan& plan, const double* in, double* out, bool inverse, double* work,
                              MixedBuild build, bool stopIfLarge, bool outputUnread) {
  // Only the blocked passes write whole cache lines (two of them for every kBlockLanes values),
  // and only out of place: stored past the caches, lines the first pass has just read would be
  // thrown out of them.
  const bool stream = outputUnread && plan.blockFrom > 0 && in != out &&
                      reinterpret_cast<std::uintptr_t>(out) % 64 == 0;
  if (inverse) return interleavedPasses<true>(plan, in, out, work, build, stopIfLarge, stream);
  return interleavedPasses<false>(plan, in, out, work, build, stopIfLarge, stream);
}

}  // namespace pravella::fft
