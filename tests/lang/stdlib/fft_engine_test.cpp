// The transform engine under both Fourier engines: every size class (1 and 2, powers of two
// below and above the vector path and with every mix of its passes, primes, products of small
// primes) in every kernel set against a direct DFT, interleaved arrays at every placement
// against vector boundaries, the circular convolution against its direct sum, the mixed-radix
// passes and the chirp-z path over their lengths; kept tables against fresh ones and against
// tables other calls made first; and overlapping runs sharing the kept tables.

#include "lang/stdlib/fft_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "lang/stdlib/czt.h"
#include "lang/stdlib/fft.h"
#include "lang/stdlib/fft_mixed.h"
#include "lang/stdlib/random_signal.h"

namespace {

using cd = std::complex<double>;

// The direct transform with exponent sign s, from a table of the n roots.
std::vector<cd> dft(const std::vector<cd>& x, int s) {
  const std::size_t n = x.size();
  std::vector<cd> root(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double a = 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n);
    root[j] = cd(std::cos(a), s * std::sin(a));
  }
  std::vector<cd> X(n);
  for (std::size_t k = 0; k < n; ++k) {
    cd sum = 0;
    for (std::size_t j = 0; j < n; ++j) sum += x[j] * root[(j * k) % n];
    X[k] = sum;
  }
  return X;
}

double maxError(const std::vector<cd>& a, const std::vector<cd>& b) {
  double e = 0;
  for (std::size_t i = 0; i < a.size(); ++i) e = std::max(e, std::abs(a[i] - b[i]));
  return e;
}

// fft_czt in either direction on split copies of x.
std::vector<cd> viaFftCzt(const std::vector<cd>& x, int flag) {
  std::vector<double> re, im;
  for (const cd& c : x) {
    re.push_back(c.real());
    im.push_back(c.imag());
  }
  EXPECT_EQ(fft_czt(re.data(), im.data(), static_cast<int>(x.size()), flag), 0);
  std::vector<cd> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = {re[i], im[i]};
  return out;
}

// DoFFT in either direction on an interleaved copy of x (a power of two).
std::vector<cd> viaDoFFT(const std::vector<cd>& x, double sign) {
  std::vector<double> in, out(2 * x.size());
  for (const cd& c : x) {
    in.push_back(c.real());
    in.push_back(c.imag());
  }
  int log2n = 0;
  while ((std::size_t{1} << log2n) < x.size()) ++log2n;
  EXPECT_EQ(DoFFT(static_cast<int>(x.size()), log2n, in.data(), out.data(), sign), 1);
  std::vector<cd> X(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) X[i] = {out[2 * i], out[2 * i + 1]};
  return X;
}

using pravella::fft::KernelSet;

// Each build of the kernels: the best the processor takes (AVX-512 where it has it), AVX2 and
// the portable one.
class KernelSets : public testing::TestWithParam<KernelSet> {
 protected:
  void SetUp() override { pravella::fft::useKernels(GetParam()); }
  void TearDown() override { pravella::fft::useKernels(KernelSet::best); }
};

TEST_P(KernelSets, EverySizeClassMatchesTheDirectTransform) {
  // 1 and 2; powers of two on the scalar path (< 16), the vector path with an even and an odd
  // number of levels and every mix of its passes (those of 16 with the AVX-512 kernels), and
  // past one cache block (2^14); primes and products of small primes through the chirp-z path.
  for (std::size_t n : {1,    2,    4,    8,    16,   32, 64, 128, 256, 512,  1024, 2048, 4096, 8192, 32768, 3,  5,
                        7,    13,   17,   31,   97,   257, 1021, 2053, 6, 12, 60, 100, 360, 1000, 1536, 3000}) {
    const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n));
    const bool pow2 = (n & (n - 1)) == 0;
    // The direct transform of 32768 points takes too long; its transform is checked by the
    // round trip and by a few bins.
    const bool direct = n <= 4096;
    const double tol = 1e-13 * std::sqrt(static_cast<double>(n)) * (1 + std::log2(static_cast<double>(n)));
    const std::vector<cd> forward = viaFftCzt(x, 1);
    const std::vector<cd> inverse = viaFftCzt(x, 0);
    if (direct) {
      const std::vector<cd> wantF = dft(x, -1), wantI = dft(x, 1);
      std::vector<cd> scaledF = wantF, scaledI = wantI;
      for (cd& c : scaledF) c /= static_cast<double>(n);
      for (cd& c : scaledI) c /= static_cast<double>(n);
      EXPECT_LT(maxError(forward, wantF), tol) << n;
      EXPECT_LT(maxError(inverse, scaledI), tol / static_cast<double>(n)) << n;
      if (pow2) {
        EXPECT_LT(maxError(viaDoFFT(x, -1.0), scaledF), tol / static_cast<double>(n)) << n;
        EXPECT_LT(maxError(viaDoFFT(x, 1.0), wantI), tol) << n;
      }
    } else {
      for (std::size_t k : {std::size_t{0}, std::size_t{1}, n / 3, n - 1}) {
        cd want = 0;
        for (std::size_t j = 0; j < n; ++j)
          want += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((j * k) % n) /
                                             static_cast<double>(n));
        EXPECT_LT(std::abs(forward[k] - want), tol) << n << " bin " << k;
      }
    }
    EXPECT_LT(maxError(viaFftCzt(forward, 0), x), tol / std::sqrt(static_cast<double>(n))) << n;
  }
}

// A pointer `offset` doubles past a 64-byte boundary inside v.
double* placed(std::vector<double>& v, std::size_t offset) {
  const auto at = reinterpret_cast<std::uintptr_t>(v.data());
  return v.data() + (64 - at % 64) % 64 / sizeof(double) + offset;
}

TEST_P(KernelSets, InterleavedArraysAtEveryPlacementMatchTheDirectTransform) {
  // Every mix of passes (4 4, 4 8, 8 8, 4 4 8, 8 4 8, 8 8 8, 8 4 4 8, 8 4 8 8; with the AVX-512
  // kernels 16 8, 16 16, 16 8 8 and 16 8 16 in place of some), with input and
  // output on a 32-byte boundary, 16 bytes past one (the shifted path) or 8 past one, apart or
  // the same array, scaled by 1/2 and by 1/n (which the first pass's kept roots apply); the
  // values around the output stay as they were.
  constexpr double kGuard = 12345.0;
  constexpr std::size_t kInPlace = 99;
  for (std::size_t n : {16, 32, 64, 128, 256, 512, 1024, 2048}) {
    const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n) + 7);
    const std::vector<cd> wantF = dft(x, -1), wantI = dft(x, 1);
    const double tol = 1e-13 * std::sqrt(static_cast<double>(n)) * (1 + std::log2(static_cast<double>(n)));
    for (std::size_t inAt : {std::size_t{0}, std::size_t{2}, std::size_t{1}})
      for (std::size_t outAt : {std::size_t{0}, std::size_t{2}, std::size_t{1}, kInPlace})
        for (bool inverse : {false, true})
          for (double scale : {0.5, 1.0 / static_cast<double>(n)}) {
            std::vector<double> inBuf(2 * n + 16), outBuf(2 * n + 16, kGuard);
            double* in = placed(inBuf, inAt);
            const bool inPlace = outAt == kInPlace;
            double* out = inPlace ? in : placed(outBuf, outAt);
            for (std::size_t k = 0; k < n; ++k) {
              in[2 * k] = x[k].real();
              in[2 * k + 1] = x[k].imag();
            }
            ASSERT_TRUE(pravella::fft::transformInterleaved(in, out, n, inverse, scale));
            std::vector<cd> got(n);
            for (std::size_t k = 0; k < n; ++k) got[k] = {out[2 * k] / scale, out[2 * k + 1] / scale};
            EXPECT_LT(maxError(got, inverse ? wantI : wantF), tol)
                << n << " in at " << inAt << " out at " << outAt << (inverse ? " inverse" : "") << " scale "
                << scale;
            if (inPlace) continue;
            const double* first = outBuf.data();
            const double* end = outBuf.data() + outBuf.size();
            for (const double* g = first; g < out; ++g) EXPECT_EQ(*g, kGuard) << n << " before the output";
            for (const double* g = out + 2 * n; g < end; ++g)
              EXPECT_EQ(*g, kGuard) << n << " after the output";
          }
  }
}

TEST_P(KernelSets, DividingByNGivesTheUndividedResultTimesOneOverNExactly) {
  // Up to 2^16 points the first pass divides with roots kept divided by n, beyond it the last
  // pass divides: either way each value is the undivided one times 1/n, to the last bit.
  for (std::size_t n : {16, 32, 64, 128, 1024, 2048, 65536, 131072})
    for (bool inverse : {false, true}) {
      const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n) + 3);
      std::vector<double> in, whole(2 * n), divided(2 * n);
      for (const cd& c : x) {
        in.push_back(c.real());
        in.push_back(c.imag());
      }
      const double scale = 1.0 / static_cast<double>(n);
      ASSERT_TRUE(pravella::fft::transformInterleaved(in.data(), whole.data(), n, inverse, 1.0));
      ASSERT_TRUE(pravella::fft::transformInterleaved(in.data(), divided.data(), n, inverse, scale));
      std::size_t differing = 0;
      for (std::size_t k = 0; k < 2 * n; ++k) differing += divided[k] != whole[k] * scale;
      EXPECT_EQ(differing, 0u) << n << (inverse ? " inverse" : "");
    }
}

TEST_P(KernelSets, InterleavedPassesAgreeWithTheSplitLevelsAtLargeLengths) {
  // Too long for the direct transform: the interleaved self-sorting passes against the split
  // in-place levels, two independent ways to the same transform.
  for (std::size_t n : {std::size_t{1} << 17, std::size_t{1} << 18}) {
    const std::vector<cd> x = randomSignal(n, 5);
    std::vector<double> re, im, inter, out(2 * n);
    for (const cd& c : x) {
      re.push_back(c.real());
      im.push_back(c.imag());
      inter.push_back(c.real());
      inter.push_back(c.imag());
    }
    ASSERT_TRUE(pravella::fft::transformSplit(re.data(), im.data(), n, false, 1.0));
    ASSERT_TRUE(pravella::fft::transformInterleaved(inter.data(), out.data(), n, false, 1.0));
    double e = 0;
    for (std::size_t k = 0; k < n; ++k)
      e = std::max(e, std::abs(cd(out[2 * k], out[2 * k + 1]) - cd(re[k], im[k])));
    EXPECT_LT(e, 1e-13 * std::sqrt(static_cast<double>(n)) * (1 + std::log2(static_cast<double>(n)))) << n;
  }
}

TEST_P(KernelSets, CircularConvolutionMatchesTheDirectSum) {
  // Below the vector path and with one, two and four passes; b is left holding its transform.
  for (std::size_t n : {1, 2, 8, 16, 32, 128, 2048}) {
    const std::vector<cd> a = randomSignal(n, 11), b = randomSignal(n, 12);
    std::vector<cd> want(n);
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t j = 0; j < n; ++j) want[k] += a[j] * b[(k + n - j) % n];
    std::vector<double> ar, ai, br, bi;
    for (std::size_t k = 0; k < n; ++k) {
      ar.push_back(a[k].real());
      ai.push_back(a[k].imag());
      br.push_back(b[k].real());
      bi.push_back(b[k].imag());
    }
    ASSERT_EQ(high_speed_convolution(ar.data(), ai.data(), br.data(), bi.data(), static_cast<int>(n)), 1);
    std::vector<cd> gotA(n), gotB(n);
    for (std::size_t k = 0; k < n; ++k) {
      gotA[k] = {ar[k], ai[k]};
      gotB[k] = {br[k], bi[k]};
    }
    const double tol = 1e-13 * std::sqrt(static_cast<double>(n)) * (1 + std::log2(static_cast<double>(n)));
    EXPECT_LT(maxError(gotA, want), tol * std::sqrt(static_cast<double>(n))) << n;
    EXPECT_LT(maxError(gotB, dft(b, -1)), tol) << n;
  }
}

TEST_P(KernelSets, CircularConvolutionOfValuesNearTheLargestDoubleGivesTheResultTheyScaleTo) {
  // The transforms of a and b grow their values by up to 2n, their product and the inverse's
  // sums to 2 n^3 times the two largest: signals times 2^pa and 2^pb give the ordinary results
  // times 2^(pa + pb) (b's transform times 2^pb), bit for bit, where those fit, though at 2,048
  // points a sum on the way passed the largest double (a's own transform at 2^1020, the
  // inverse's sums at 2^1005 and at 2^503 and 2^502); a result past the largest double is inf,
  // not NaN. Below the vector path and on it.
  struct Split {
    std::vector<double> ar, ai, br, bi;
  };
  for (std::size_t n : {8, 2048}) {
    // Real parts about 1/2, so that bin 0 of each transform grows by n / 2.
    std::vector<cd> x = randomSignal(n, 21), y = randomSignal(n, 22);
    for (std::vector<cd>* v : {&x, &y})
      for (cd& c : *v) c = {0.5 + 0.5 * c.real(), 0.5 * c.imag()};
    const auto convolved = [&](int pa, int pb) {
      Split s;
      for (std::size_t k = 0; k < n; ++k) {
        s.ar.push_back(std::ldexp(x[k].real(), pa));
        s.ai.push_back(std::ldexp(x[k].imag(), pa));
        s.br.push_back(std::ldexp(y[k].real(), pb));
        s.bi.push_back(std::ldexp(y[k].imag(), pb));
      }
      EXPECT_EQ(high_speed_convolution(s.ar.data(), s.ai.data(), s.br.data(), s.bi.data(), static_cast<int>(n)), 1);
      return s;
    };
    const Split plain = convolved(0, 0);
    for (const auto& [pa, pb] : {std::pair{1005, 0}, {1020, -15}, {503, 502}, {-600, 600}}) {
      const Split big = convolved(pa, pb);
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_EQ(big.ar[k], std::ldexp(plain.ar[k], pa + pb)) << n << " 2^" << pa << " 2^" << pb << " at " << k;
        ASSERT_EQ(big.ai[k], std::ldexp(plain.ai[k], pa + pb)) << n << " 2^" << pa << " 2^" << pb << " at " << k;
        ASSERT_EQ(big.br[k], std::ldexp(plain.br[k], pb)) << n << " 2^" << pa << " 2^" << pb << " b at " << k;
        ASSERT_EQ(big.bi[k], std::ldexp(plain.bi[k], pb)) << n << " 2^" << pa << " 2^" << pb << " b at " << k;
      }
    }
    const Split past = convolved(1000, 1000);
    for (std::size_t k = 0; k < n; ++k) {
      ASSERT_TRUE(std::isinf(past.ar[k]) && std::isinf(past.ai[k])) << n << " at " << k;
      ASSERT_EQ(std::signbit(past.ar[k]), std::signbit(plain.ar[k])) << n << " at " << k;
    }
  }
}

TEST_P(KernelSets, MixedRadixAndShortChirpLengthsMatchTheDirectTransform) {
  // Lengths with factors 2, 3 and 5 take the mixed-radix passes directly (every radix, alone and
  // mixed: 6 = 2 3, 15 = 3 5, 45 = 3 3 5, 80 = 4 4 5, 96 = 8 4 3, 360 = 8 3 3 5, 1000 = 8 5 5 5,
  // 62500 = 4 5^6, 100000 = 8 4 5^5 with the last five by blocks); the primes 99991 the chirp-z
  // algorithm over a length with factors 2, 3 and 5, 4099 over a power of two; the primes whose
  // n - 1 has factors 2, 3 and 5 only Rader's algorithm over n - 1 points (7, 11 and 2161 mixed,
  // 17 and 65537 a power of two). Up to 4099
  // every bin against the direct transform, beyond it a spread of bins, both directions and the
  // round trip.
  for (std::size_t n : {6, 15, 45, 80, 96, 360, 1000, 4099, 62500, 100000, 65537, 99991, 7, 11, 17, 2161}) {
    const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n) + 1);
    const double tol = 1e-13 * std::sqrt(static_cast<double>(n)) * (1 + std::log2(static_cast<double>(n)));
    const std::vector<cd> forward = viaFftCzt(x, 1);
    const std::vector<cd> inverse = viaFftCzt(x, 0);
    if (n <= 4099) {
      std::vector<cd> scaledI = dft(x, 1);
      for (cd& c : scaledI) c /= static_cast<double>(n);
      EXPECT_LT(maxError(forward, dft(x, -1)), tol) << n;
      EXPECT_LT(maxError(inverse, scaledI), tol / static_cast<double>(n)) << n;
    } else {
      for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, n / 5, n / 3, n / 2, n / 2 + 1,
                            2 * n / 3, n - 2, n - 1}) {
        cd want = 0, wantI = 0;
        for (std::size_t j = 0; j < n; ++j) {
          const cd w = std::polar(
              1.0, 2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / static_cast<double>(n));
          want += x[j] * std::conj(w);
          wantI += x[j] * w;
        }
        EXPECT_LT(std::abs(forward[k] - want), tol) << n << " bin " << k;
        EXPECT_LT(std::abs(inverse[k] - wantI / static_cast<double>(n)), tol / static_cast<double>(n))
            << n << " inverse bin " << k;
      }
    }
    EXPECT_LT(maxError(viaFftCzt(forward, 0), x), tol / std::sqrt(static_cast<double>(n))) << n;
  }
}

// fft_czt_pairs in either direction on a copy of x, in place or out of place.
std::vector<cd> viaPairs(const std::vector<cd>& x, int flag, bool inPlace) {
  std::vector<double> in, out(2 * x.size());
  for (const cd& c : x) {
    in.push_back(c.real());
    in.push_back(c.imag());
  }
  const int n = static_cast<int>(x.size());
  EXPECT_EQ(inPlace ? fft_czt_pairs(in.data(), n, flag) : fft_czt_pairs(in.data(), out.data(), n, flag), 0);
  const std::vector<double>& got = inPlace ? in : out;
  std::vector<cd> X(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) X[i] = {got[2 * i], got[2 * i + 1]};
  return X;
}

TEST_P(KernelSets, ValuesNearTheLargestDoubleGiveTheResultTheyScaleTo) {
  // The chirp-z lengths (1009 over a power of two, 65521 over a mixed length) and Rader's (97,
  // 65537) grow their values by up to the square of their length before the last division, the
  // direct ones (powers of two on the scalar path, the self-sorting passes and the split levels
  // past 2^16; 6 and 1000 on the mixed passes) by up to n: 2^600 (large enough that the
  // self-sorting passes stop to look at it, too small to be taken down), 2^1000 and 2^1020 times
  // a signal give that power times its transform, bit for bit, in both directions and by every
  // route (split, n x 2 pairs in and out of place, and the interleaved FFT at powers of two), and
  // not inf or NaN (at 2^1020 the sums of the undivided direction may pass the largest double,
  // which gives inf where the scaled transform does); a constant whose sum overflows gives inf in
  // bin 0 only (the others are 0), and its inverse the constant.
  for (std::size_t n : {97, 1009, 65521, 65537, 8, 1024, 2048, 131072, 6, 1000}) {
    const bool pow2 = (n & (n - 1)) == 0;
    const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n) + 7);
    for (int power : {600, 1000, 1020}) {
      std::vector<cd> big(n);
      for (std::size_t k = 0; k < n; ++k)
        big[k] = {std::ldexp(x[k].real(), power), std::ldexp(x[k].imag(), power)};
      const auto expectScaled = [&](const std::vector<cd>& want, const std::vector<cd>& got,
                                    const char* route) {
        for (std::size_t k = 0; k < n; ++k) {
          ASSERT_EQ(got[k].real(), std::ldexp(want[k].real(), power))
              << n << " " << route << " 2^" << power << " bin " << k;
          ASSERT_EQ(got[k].imag(), std::ldexp(want[k].imag(), power))
              << n << " " << route << " 2^" << power << " bin " << k;
        }
      };
      for (int flag : {1, 0}) {
        expectScaled(viaFftCzt(x, flag), viaFftCzt(big, flag), flag ? "split" : "split inverse");
        expectScaled(viaPairs(x, flag, false), viaPairs(big, flag, false), flag ? "pairs" : "pairs inverse");
        expectScaled(viaPairs(x, flag, true), viaPairs(big, flag, true),
                     flag ? "pairs in place" : "pairs inverse in place");
      }
      if (pow2)
        for (double sign : {-1.0, 1.0})
          expectScaled(viaDoFFT(x, sign), viaDoFFT(big, sign), sign < 0 ? "FFT" : "FFTinv");
    }
    const double value = 1e305;
    const std::vector<cd> constant(n, cd(value, -value));
    const std::vector<cd> forward = viaFftCzt(constant, 1), inverse = viaFftCzt(constant, 0);
    const double sum = value * static_cast<double>(n);
    if (std::isinf(sum)) {
      EXPECT_TRUE(std::isinf(forward[0].real()) && std::isinf(forward[0].imag())) << n;
    } else {
      EXPECT_NEAR(forward[0].real() / sum, 1.0, 1e-12) << n;
      EXPECT_NEAR(forward[0].imag() / sum, -1.0, 1e-12) << n;
    }
    EXPECT_NEAR(inverse[0].real() / value, 1.0, 1e-12) << n;
    EXPECT_NEAR(inverse[0].imag() / value, -1.0, 1e-12) << n;
    for (std::size_t k = 1; k < n; ++k) {
      ASSERT_LT(std::abs(forward[k]), value * 1e-9) << n << " bin " << k;
      ASSERT_LT(std::abs(inverse[k]), value * 1e-12) << n << " inverse bin " << k;
    }
  }
}

// How far got, taken up by 2^power, lies from want, over want's size (both as vectors).
double relativeError(const std::vector<cd>& want, const std::vector<cd>& got, int power) {
  double diff = 0, size = 0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    const cd up(std::ldexp(got[k].real(), power), std::ldexp(got[k].imag(), power));
    diff += std::norm(up - want[k]);
    size += std::norm(want[k]);
  }
  return std::sqrt(diff / size);
}

TEST_P(KernelSets, SubnormalInputsKeepTheDigitsTheResultHolds) {
  // A signal times 2^-1030 (random values times 1e-310) through the self-sorting passes (the
  // forward FFT divides by n with its first roots) and the mixed passes: its products with the
  // roots rounded to subnormals, 8,192 points of the divided directions came back 1.5e-10 off
  // (numpy's forward transform, undivided, 7.5e-13). Taken up for the transform, the result has
  // the digits that its own subnormal values hold: 8,192 points divided are some 4.5e-13 in
  // size, whose last place is 1e-12 of them. Zeros and values above 2^-500, which need no
  // scaling, give the same bits as before (the larger ones times their power, exactly).
  constexpr int kPower = 1030;
  for (std::size_t n : {16, 1024, 8192, 65536, 1000, 6000}) {
    const bool pow2 = (n & (n - 1)) == 0;
    const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n) + 11);
    std::vector<cd> tiny(n), modest(n);
    for (std::size_t k = 0; k < n; ++k) {
      tiny[k] = {std::ldexp(x[k].real(), -kPower), std::ldexp(x[k].imag(), -kPower)};
      modest[k] = {std::ldexp(x[k].real(), -400), std::ldexp(x[k].imag(), -400)};
    }
    const auto expectClose = [&](const std::vector<cd>& want, const std::vector<cd>& got, const char* route) {
      EXPECT_LT(relativeError(want, got, kPower), 2e-11) << n << " " << route;
    };
    const auto expectScaled = [&](const std::vector<cd>& want, const std::vector<cd>& got, const char* route) {
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_EQ(std::ldexp(got[k].real(), 400), want[k].real()) << n << " " << route << " bin " << k;
        ASSERT_EQ(std::ldexp(got[k].imag(), 400), want[k].imag()) << n << " " << route << " bin " << k;
      }
    };
    for (int flag : {1, 0}) {
      const char* split = flag ? "split" : "split inverse";
      const char* pairs = flag ? "pairs" : "pairs inverse";
      const char* inPlace = flag ? "pairs in place" : "pairs inverse in place";
      expectClose(viaFftCzt(x, flag), viaFftCzt(tiny, flag), split);
      expectClose(viaPairs(x, flag, false), viaPairs(tiny, flag, false), pairs);
      expectClose(viaPairs(x, flag, true), viaPairs(tiny, flag, true), inPlace);
      expectScaled(viaFftCzt(x, flag), viaFftCzt(modest, flag), split);
      expectScaled(viaPairs(x, flag, false), viaPairs(modest, flag, false), pairs);
      expectScaled(viaPairs(x, flag, true), viaPairs(modest, flag, true), inPlace);
      const std::vector<cd> zeros(n);
      for (const cd& v : viaPairs(zeros, flag, true)) ASSERT_EQ(v, cd(0, 0)) << n << " zeros";
    }
    if (pow2)
      for (double sign : {-1.0, 1.0}) {
        expectClose(viaDoFFT(x, sign), viaDoFFT(tiny, sign), sign < 0 ? "FFT" : "FFTinv");
        expectScaled(viaDoFFT(x, sign), viaDoFFT(modest, sign), sign < 0 ? "FFT" : "FFTinv");
      }
  }
}

TEST_P(KernelSets, PairsInAndOutOfPlaceMatchTheDirectTransform) {
  // The n x 2 matrices of CZT: every route (1, a power of two below and on the vector path, the
  // mixed passes with a vector first pass, with one whose length over its radix is not a multiple
  // of four (40 = 8 5, 1000 = 8 125, 500 = 4 125, 45 = 3 15), with a radix-2 first pass and with
  // odd lengths only, the chirp-z algorithm over short and long lengths, Rader's algorithm over a
  // mixed length and a power of two: 97, 7, 257), both directions, at a
  // placement 8 bytes past a vector boundary; the values around the matrix stay as they were.
  // Out of place the input stays as it was and the result has the same bits as in place.
  constexpr double kGuard = -777.0;
  for (std::size_t n : {1, 2, 3, 8, 64, 1000, 40, 500, 250, 45, 97, 4099, 7, 257}) {
    const std::vector<cd> x = randomSignal(n, static_cast<unsigned>(n) + 3);
    const double tol = 1e-13 * std::sqrt(static_cast<double>(n)) * (1 + std::log2(static_cast<double>(n)));
    for (int flag : {1, 0}) {
      std::vector<double> buf(2 * n + 16, kGuard), from(2 * n + 16, kGuard), to(2 * n + 16, kGuard);
      double* m = placed(buf, 1);
      double* in = placed(from, 3);
      double* out = placed(to, 1);
      for (std::size_t k = 0; k < n; ++k) {
        m[2 * k] = in[2 * k] = x[k].real();
        m[2 * k + 1] = in[2 * k + 1] = x[k].imag();
      }
      ASSERT_EQ(fft_czt_pairs(m, static_cast<int>(n), flag), 0) << n;
      ASSERT_EQ(fft_czt_pairs(in, out, static_cast<int>(n), flag), 0) << n;
      std::vector<cd> want = dft(x, flag == 1 ? -1 : 1), got(n);
      for (std::size_t k = 0; k < n; ++k) {
        got[k] = {m[2 * k], m[2 * k + 1]};
        if (flag == 0) want[k] /= static_cast<double>(n);
        EXPECT_EQ(in[2 * k], x[k].real()) << n << " input " << k;
        EXPECT_EQ(in[2 * k + 1], x[k].imag()) << n << " input " << k;
      }
      EXPECT_LT(maxError(got, want), flag == 1 ? tol : tol / static_cast<double>(n)) << n << " flag " << flag;
      EXPECT_EQ(std::memcmp(m, out, 2 * n * sizeof(double)), 0) << n << " flag " << flag << " out of place";
      for (const std::vector<double>* b : {&buf, &from, &to}) {
        const double* start = b == &buf ? m : b == &from ? in : out;
        for (const double* g = b->data(); g < start; ++g) EXPECT_EQ(*g, kGuard) << n << " before the matrix";
        for (const double* g = start + 2 * n; g < b->data() + b->size(); ++g)
          EXPECT_EQ(*g, kGuard) << n << " after the matrix";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fft, KernelSets, testing::Values(KernelSet::best, KernelSet::avx2, KernelSet::portable),
                         [](const testing::TestParamInfo<KernelSet>& info) {
                           return info.param == KernelSet::best   ? "Native"
                                  : info.param == KernelSet::avx2 ? "Avx2"
                                                                  : "Portable";
                         });

// A signal as interleaved (real, imaginary) pairs and as split arrays.
struct BothLayouts {
  std::vector<double> pairs, re, im;
};

BothLayouts bothLayouts(const std::vector<cd>& x) {
  BothLayouts b{std::vector<double>(2 * x.size()), std::vector<double>(x.size()), std::vector<double>(x.size())};
  for (std::size_t k = 0; k < x.size(); ++k) {
    b.pairs[2 * k] = b.re[k] = x[k].real();
    b.pairs[2 * k + 1] = b.im[k] = x[k].imag();
  }
  return b;
}

TEST(FftMixedPasses, PassesByBlocksGiveTheSameBitsAsPassesOverTheWholeLength) {
  // Long lengths run their later passes by blocks (fft_mixed.h): 100,000 = 8 4 5^5 from the
  // third pass on (the second writes by blocks), 61,440 = 8^4 3 5 from the third, 625,000 =
  // 8 5^7 from the fourth (one pass over the whole length between the first and the one that
  // writes by blocks). The same plan with no blocks gives the same bits, split in place and
  // interleaved out of place in both directions, in every build of the passes the processor has.
  using namespace pravella::fft;
  std::vector<MixedBuild> builds = {MixedBuild::portable};
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) builds.push_back(MixedBuild::avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) builds.push_back(MixedBuild::avx512);
  for (const auto& [n, from] : std::vector<std::pair<std::size_t, int>>{{100000, 2}, {61440, 2}, {625000, 3}}) {
    const auto blocked = makeMixedRadixPlan(n);
    ASSERT_EQ(blocked->blockFrom, from) << n;
    const auto whole = makeMixedRadixPlan(n);
    whole->blockFrom = 0;
    const auto [in, re, im] = bothLayouts(randomSignal(n, static_cast<unsigned>(n) + 5));
    std::vector<double> work(mixedWorkDoubles(n));
    for (MixedBuild build : builds) {
      std::vector<double> re1 = re, im1 = im, re2 = re, im2 = im;
      runMixedRadix(*blocked, re1.data(), im1.data(), work.data(), build, false);
      runMixedRadix(*whole, re2.data(), im2.data(), work.data(), build, false);
      EXPECT_EQ(std::memcmp(re1.data(), re2.data(), n * sizeof(double)), 0) << n << " split";
      EXPECT_EQ(std::memcmp(im1.data(), im2.data(), n * sizeof(double)), 0) << n << " split";
      for (bool inverse : {false, true}) {
        std::vector<double> out1(2 * n), out2(2 * n);
        runMixedRadixInterleaved(*blocked, in.data(), out1.data(), inverse, work.data(), build, false);
        runMixedRadixInterleaved(*whole, in.data(), out2.data(), inverse, work.data(), build, false);
        EXPECT_EQ(std::memcmp(out1.data(), out2.data(), 2 * n * sizeof(double)), 0)
            << n << (inverse ? " inverse" : " forward");
      }
    }
  }
}

TEST(FftMixedPasses, TheAvx512BuildGivesTheSameBitsAsTheAvx2Build) {
  // The AVX-512 build runs the passes whose stride is a multiple of 8 eight lanes at a time,
  // the AVX2 build four: the same operations on every value, so the same bits, over lengths
  // whose passes run at strides of 8 and more (1,000 = 8 5^3, 6,000 = 4 4 3 5^3 from the second
  // pass, 100,000 and 625,000 blocked), split in place and interleaved out of place, with the
  // output on a 64-byte boundary (streamed past the caches where long) and off it.
  using namespace pravella::fft;
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512vl") || !__builtin_cpu_supports("fma"))
    GTEST_SKIP() << "no AVX-512 here";
  for (std::size_t n : {1000, 6000, 100000, 625000}) {
    const auto plan = makeMixedRadixPlan(n);
    const auto [in, re, im] = bothLayouts(randomSignal(n, static_cast<unsigned>(n) + 9));
    std::vector<double> work(mixedWorkDoubles(n));
    std::vector<double> re4 = re, im4 = im, re8 = re, im8 = im;
    runMixedRadix(*plan, re4.data(), im4.data(), work.data(), MixedBuild::avx2, false);
    runMixedRadix(*plan, re8.data(), im8.data(), work.data(), MixedBuild::avx512, false);
    EXPECT_EQ(std::memcmp(re4.data(), re8.data(), n * sizeof(double)), 0) << n << " split";
    EXPECT_EQ(std::memcmp(im4.data(), im8.data(), n * sizeof(double)), 0) << n << " split";
    // 2n doubles on a 64-byte boundary and 2n one double past one.
    std::vector<double> room(4 * n + 16);
    double* aligned = reinterpret_cast<double*>((reinterpret_cast<std::uintptr_t>(room.data()) + 63) & ~std::uintptr_t{63});
    for (double* out8 : {aligned, aligned + 2 * n + 1})
      for (bool inverse : {false, true}) {
        std::vector<double> out4(2 * n);
        runMixedRadixInterleaved(*plan, in.data(), out4.data(), inverse, work.data(), MixedBuild::avx2, false);
        runMixedRadixInterleaved(*plan, in.data(), out8, inverse, work.data(), MixedBuild::avx512, false, true);
        EXPECT_EQ(std::memcmp(out4.data(), out8, 2 * n * sizeof(double)), 0)
            << n << (inverse ? " inverse" : " forward") << (out8 == aligned ? " aligned" : " unaligned");
      }
  }
}

TEST(FftEngine, KeptTablesGiveTheSameResultAsFreshOnes) {
  for (std::size_t n : {8, 1024, 65536, 12, 1000, 4099, 99991}) {
    const std::vector<cd> x = randomSignal(n, 3);
    pravella::fft::clearPlanCache();
    const std::vector<cd> fresh = viaFftCzt(x, 1);
    const std::vector<cd> kept = viaFftCzt(x, 1);
    ASSERT_EQ(std::memcmp(fresh.data(), kept.data(), n * sizeof(cd)), 0) << n;
    if ((n & (n - 1)) == 0) {
      pravella::fft::clearPlanCache();
      const std::vector<cd> freshI = viaDoFFT(x, -1.0);
      const std::vector<cd> keptI = viaDoFFT(x, -1.0);
      ASSERT_EQ(std::memcmp(freshI.data(), keptI.data(), n * sizeof(cd)), 0) << n;
    }
  }
}

TEST(FftEngine, AResultDoesNotDependOnWhichCallsMadeTheTables) {
  // 65537 convolves over 138240 points (factors 2, 3, 5), whose passes a direct transform of
  // 138240 points may have made first, between other lengths (131220, the shortest such length,
  // among them).
  const std::size_t n = 65537;
  const std::vector<cd> x = randomSignal(n, 9);
  pravella::fft::clearPlanCache();
  const std::vector<cd> alone = viaFftCzt(x, 1);
  pravella::fft::clearPlanCache();
  for (std::size_t other : {138240, 131220, 1000, 4099, 99991}) viaFftCzt(randomSignal(other, 1), 1);
  const std::vector<cd> after = viaFftCzt(x, 1);
  ASSERT_EQ(std::memcmp(alone.data(), after.data(), n * sizeof(cd)), 0);
}

TEST(FftEngine, OverlappingRunsShareTheKeptTables) {
  // Enough lengths that the kept tables are evicted while other threads use them.
  const std::vector<std::size_t> sizes = {4096, 1 << 17, 3001, 1 << 18, 65521, 257, 1 << 16, 200003};
  std::vector<std::vector<cd>> inputs, want;
  for (std::size_t n : sizes) {
    inputs.push_back(randomSignal(n, static_cast<unsigned>(n)));
    want.push_back(viaFftCzt(inputs.back(), 1));
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < sizes.size(); ++i) {
          const std::size_t at = (i + static_cast<std::size_t>(t)) % sizes.size();
          if (t % 2 == 1 && at % 3 == 0) pravella::fft::clearPlanCache();
          const std::vector<cd> got = viaFftCzt(inputs[at], 1);
          if (std::memcmp(got.data(), want[at].data(), got.size() * sizeof(cd)) != 0) ++mismatches[t];
        }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
