#include "lang/stdlib/fft_engine.h"

#include "lang/stdlib/fft_mixed.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace pravella::fft {
namespace {

// Values of one block that stay in a core's cache (split: 16 bytes a value) while the levels
// below it run.
constexpr std::size_t kCacheBlock = std::size_t{1} << 14;
// Split arrays up to this length take the self-sorting passes, which need no permutation but
// twice the memory; longer ones the in-place levels and one permutation, whose blocks stay in
// the cache. (Interleaved arrays take the self-sorting passes at every length: they need a
// copy either way.)
constexpr std::size_t kSelfSortingMax = std::size_t{1} << 16;
// Up to this length the self-sorting plans keep their first pass's roots divided by n as well
// (14 bytes a value), so that a forward transform divided by n scales as it goes instead of in
// a product for every value of its last pass; beyond it the transform waits on memory, and
// the product costs next to nothing.
constexpr std::size_t kScaledFirstMax = std::size_t{1} << 16;
// The self-sorting passes' second work array starts this many doubles past the 2n of the
// first: half a page, so that from 256 values on the two lie half a page apart in the low
// twelve bits of their addresses (workPlacedFor says why), and never at the same cache sets.
constexpr std::size_t kSelfSortingApart = 256;
constexpr std::size_t kPageDoubles = 4096 / sizeof(double);
// Tables kept for lengths used before; the least recently used go first beyond this. A length
// of 2^20 alone keeps 16 MiB for its split levels, 15 MiB for its self-sorting passes and 24 MiB
// for a chirp-z length that uses it; this holds those of a few such lengths, so that work
// alternating between them does not make them again on every call.
constexpr std::size_t kCacheBytes = std::size_t{128} << 20;
// A thread's work array is given back after a call that needed more than this: it is kept up to
// the 32 MiB of a 2^20-point interleaved transform (four doubles a value, the half page that
// sets its two arrays apart and the page within which they are placed), so that repeated calls
// do not fault fresh pages in every time.
constexpr std::size_t kKeptScratchDoubles = (std::size_t{1} << 22) + kSelfSortingApart + kPageDoubles;

int log2Of(std::size_t n) {
  int k = 0;
  while ((std::size_t{1} << k) < n) ++k;
  return k;
}

// cos and sin of 2 pi k / n for a power of two n, from the first octant by symmetry, so that
// quarter turns are exact and every value is as accurate as one cos or sin of a small angle.
struct Roots {
  std::size_t n;
  std::vector<double> c, s;  // k = 0 .. n / 8

  explicit Roots(std::size_t count) : n(count) {
    const std::size_t eighth = n / 8;
    c.resize(eighth + 1);
    s.resize(eighth + 1);
    for (std::size_t k = 0; k <= eighth; ++k) {
      const double angle = std::numbers::pi * static_cast<double>(2 * k) / static_cast<double>(n);
      c[k] = std::cos(angle);
      s[k] = std::sin(angle);
    }
  }

  // e^(-2 pi i k / n): (cos, -sin).
  void forward(std::size_t k, double& re, double& im) const {
    k %= n;
    double cv, sv;
    if (2 * k > n) {  // the lower half turn mirrored: sin changes sign
      cosSin(n - k, cv, sv);
      sv = -sv;
    } else {
      cosSin(k, cv, sv);
    }
    re = cv;
    im = -sv;
  }

 private:
  // k in [0, n / 2].
  void cosSin(std::size_t k, double& cv, double& sv) const {
    if (4 * k > n) {  // pi - angle
      quarter(n / 2 - k, cv, sv);
      cv = -cv;
    } else {
      quarter(k, cv, sv);
    }
  }
  // k in [0, n / 4].
  void quarter(std::size_t k, double& cv, double& sv) const {
    if (8 * k > n) {  // pi / 2 - angle
      cv = s[n / 4 - k];
      sv = c[n / 4 - k];
    } else {
      cv = c[k];
      sv = s[k];
    }
  }
};

}  // namespace

// The tables of one power-of-two length: for each radix-4 level of `len` >= 16 values, the
// forward roots w^p, w^2p, w^3p (w = e^(-2 pi i / len), p < len / 4) as six arrays; the roots
// of the radix-2 level of 8; and, below 16 values, every root for the scalar path.
struct Radix4Plan {
  std::size_t n = 0;
  int log2n = 0;
  PageArray tw;
  std::size_t offset[64] = {};
  double w8r[4] = {1, 1, 1, 1};
  double w8i[4] = {0, 0, 0, 0};
  std::vector<double> rootRe, rootIm;

  const double* level(std::size_t len) const { return tw.data() + offset[log2Of(len)]; }
  std::size_t bytes() const { return (tw.size() + rootRe.size() + rootIm.size()) * sizeof(double); }
};

namespace {

std::shared_ptr<Radix4Plan> makeRadix4Plan(std::size_t n) {
  auto plan = std::make_shared<Radix4Plan>();
  plan->n = n;
  plan->log2n = log2Of(n);
  const Roots roots(n);
  if (n < 16) {
    plan->rootRe.resize(n);
    plan->rootIm.resize(n);
    for (std::size_t k = 0; k < n; ++k) roots.forward(k, plan->rootRe[k], plan->rootIm[k]);
    return plan;
  }
  std::size_t total = 0;
  for (std::size_t len = n; len >= 16; len /= 4) total += 6 * (len / 4);
  plan->tw.assign(total, 0.0, 16);
  std::size_t at = 0;
  for (std::size_t len = n; len >= 16; len /= 4) {
    const std::size_t m = len / 4, stride = n / len;
    plan->offset[log2Of(len)] = at;
    double* t = plan->tw.data() + at;
    for (std::size_t p = 0; p < m; ++p) {
      roots.forward(p * stride, t[p], t[m + p]);
      roots.forward(2 * p * stride, t[2 * m + p], t[3 * m + p]);
      roots.forward(3 * p * stride, t[4 * m + p], t[5 * m + p]);
    }
    at += 6 * m;
  }
  for (std::size_t p = 0; p < 4; ++p) roots.forward(p * (n / 8), plan->w8r[p], plan->w8i[p]);
  return plan;
}

}  // namespace

// The passes of the self-sorting transform of one power-of-two length n >= 16 and their roots:
// passes of radix 8 and none, one or two of radix 4 (n = 8^a, 8^a 4 or 8^a 16), or, for the
// kernels built for AVX-512 on Intel's processors, a first pass of 16 (and up to 2,048 points
// a last one) in their place; the first
// pass's roots as vectors in the order of its lanes, the others' as pairs, every one taken
// from the first octant. Up to kScaledFirstMax values the first pass's roots are kept a
// second time divided by n, for the forward transforms that divide by n.
struct SelfSortingPlan {
  std::size_t n = 0;
  bool sixteens = false;  // passes of 16 where they pay (AVX-512 kernels on Intel's processors)
  int passes = 0;
  int radix[32] = {};
  std::size_t offset[32] = {};
  double scaledBy = 1.0;  // the factor of the second copy (1: none kept)
  std::size_t scaledOffset = 0;
  PageArray tw;

  const double* roots(int pass) const { return tw.data() + offset[pass]; }
  const double* scaledRoots() const { return tw.data() + scaledOffset; }
  std::size_t bytes() const { return tw.size() * sizeof(double); }
};

namespace {

std::shared_ptr<SelfSortingPlan> makeSelfSortingPlan(std::size_t n, bool sixteens) {
  auto plan = std::make_shared<SelfSortingPlan>();
  plan->n = n;
  plan->sixteens = sixteens;
  // The last pass takes no roots, so a pass of 8 there spares the products that it would take
  // anywhere else: the passes of 4 come second (8, 4, 4, 8 at 1,024 points, 8, 4, 8, 8 at
  // 2,048, where 8, 8, 4, 4 and 8, 8, 8, 4 took 3 to 8 per cent longer). With the 32 vector
  // registers of AVX-512 on Intel's processors (`sixteens`, selfSortingPlan), where that leaves
  // passes of 4, a first pass of 16 takes their levels in one pass fewer over the memory:
  // 16, 8, 8 at 1,024 points, 16, 8, 16 at 2,048 and 16, 16 at 256 took 1 to 2 per cent less
  // time than those, 16, 8, 8, 8 at 8,192 9 per cent less (Xeon of family 6, model 167). A
  // middle pass of 16 took longer (16, 16, 16 at 4,096 a seventh more than four of 8), and so
  // did a last one past 2,048 points (16, 8, 8, 16 at 16,384); with the 16 registers of AVX2
  // the values of 16 spill, and every pass of 16 took longer (a tenth and more at 256 to 2,048
  // points).
  const int levels = log2Of(n);
  if (sixteens && levels >= 7 && (levels % 3 == 1 || (levels % 3 == 2 && levels <= 11))) {
    const bool lastSixteen = levels % 3 == 2;
    plan->radix[plan->passes++] = 16;
    for (int eights = (levels - (lastSixteen ? 8 : 4)) / 3; eights > 0; --eights) plan->radix[plan->passes++] = 8;
    if (lastSixteen) plan->radix[plan->passes++] = 16;
  } else {
    int fours = levels % 3 == 0 ? 0 : levels % 3 == 2 ? 1 : 2;
    int eights = (levels - 2 * fours) / 3;
    if (eights >= 2) {
      plan->radix[plan->passes++] = 8;
      --eights;
    }
    for (; fours > 0; --fours) plan->radix[plan->passes++] = 4;
    for (; eights > 0; --eights) plan->radix[plan->passes++] = 8;
  }
  // Sizes first: the first pass keeps 2 (R - 1) doubles for each p, a middle pass of length L
  // 2 (R - 1) for each of its L / R values of p, the last none.
  std::size_t total = 0, L = n;
  for (int i = 0; i + 1 < plan->passes; ++i) {
    plan->offset[i] = total;
    total += 2 * (plan->radix[i] - 1) * (L / plan->radix[i]);
    L /= plan->radix[i];
  }
  const std::size_t firstSize = 2 * (plan->radix[0] - 1) * (n / plan->radix[0]);
  if (n <= kScaledFirstMax) {
    plan->scaledBy = 1.0 / static_cast<double>(n);
    plan->scaledOffset = total;
    total += firstSize;
  }
  plan->tw.assign(total, 0.0, 16);
  const Roots roots(n);
  constexpr std::size_t kLaneOrder[4] = {0, 2, 1, 3};
  L = n;
  for (int i = 0; i + 1 < plan->passes; ++i) {
    const std::size_t R = plan->radix[i], m = L / R, stride = n / L;
    double* t = plan->tw.data() + plan->offset[i];
    for (std::size_t p = 0; p < m; ++p)
      for (std::size_t k = 1; k < R; ++k) {
        double re, im;
        roots.forward(p * k * stride, re, im);
        if (i == 0) {
          double* v = t + ((p / 4) * (R - 1) + (k - 1)) * 8;
          const std::size_t lane = kLaneOrder[p % 4];
          v[lane] = re;
          v[4 + lane] = im;
        } else {
          t[(p * (R - 1) + (k - 1)) * 2] = re;
          t[(p * (R - 1) + (k - 1)) * 2 + 1] = im;
        }
      }
    L /= R;
  }
  if (plan->scaledBy != 1.0) {
    double* scaled = plan->tw.data() + plan->scaledOffset;
    const double* first = plan->roots(0);
    for (std::size_t k = 0; k < firstSize; ++k) scaled[k] = first[k] * plan->scaledBy;
  }
  return plan;
}

}  // namespace

// The tables of Bluestein's algorithm for one length and direction: the chirp
// w[k] = e^(-+ i pi k^2 / n) and the forward transform of the filter (the conjugate chirp wrapped
// around m points). Over a power of two m (`radix`) the filter is kept in the bit-reversed order
// that the forward levels leave; over another length with factors 2, 3 and 5 (`mixed`) in the
// natural order.
struct ChirpPlan {
  std::size_t n = 0, m = 0;
  PageArray wr, wi, hr, hi;
  std::shared_ptr<const Radix4Plan> radix;
  std::shared_ptr<const MixedRadixPlan> mixed;

  std::size_t bytes() const { return (wr.size() + wi.size() + hr.size() + hi.size()) * sizeof(double); }
};

// The tables of Rader's algorithm for a prime n whose n - 1 has factors 2, 3 and 5 only: the
// values g^q mod n that the convolution reads (g a primitive root), the bins g^-r mod n it
// gives, and the forward transform over n - 1 points of the roots w^(g^-q), divided by n - 1, in
// the order the forward passes leave (bit-reversed over a power of two, natural otherwise).
// The transform becomes one cyclic convolution of n - 1 points, where the chirp-z algorithm
// needs one of at least 2n - 1 (65,537 points: 65,536 against 131,220).
struct RaderPlan {
  std::size_t n = 0;
  std::vector<std::uint32_t> reads, bins;
  PageArray hr, hi;
  std::shared_ptr<const Radix4Plan> radix;
  std::shared_ptr<const MixedRadixPlan> mixed;

  std::size_t bytes() const {
    return (reads.size() + bins.size()) * sizeof(std::uint32_t) + (hr.size() + hi.size()) * sizeof(double);
  }
};

// ------------------------------------------------------------------------------------------
// The vector kernels, once for any x86-64, once for AVX2 with fused multiply-add and once more
// for AVX-512 (the same code with twice the registers: a radix-8 pass holds its values and
// roots without spilling them to the stack, a tenth or more off 1,024 and 2,048 points).
#define PV_BUILDS_FILE "lang/stdlib/fft_kernels.inc"
#define PV_BUILDS_PREFIX
#include "lang/stdlib/fft_builds.inc"

namespace {

std::atomic<KernelSet> chosenKernels{KernelSet::best};

struct Kernels {
  void (*dif)(const Radix4Plan&, double*, double*, bool);
  void (*dit)(const Radix4Plan&, double*, double*, bool);
  void (*multiply)(double*, double*, const double*, const double*, std::size_t);
  bool (*selfSortingSplit)(const SelfSortingPlan&, double*, double*, double*, bool, double, bool);
  bool (*selfSortingInterleaved)(const SelfSortingPlan&, const double*, double*, double*, bool, double, bool);
  bool (*anyPast)(const double*, std::size_t, double);
};

const Kernels& kernels() {
  static const bool fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  static const bool wide = fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  static const Kernels widest{avx512::runDif,   avx512::runDit,         avx512::runMultiply,
                              avx512::runSplit, avx512::runInterleaved, avx512::runAnyPast};
  static const Kernels fast{avx2::runDif,   avx2::runDit,         avx2::runMultiply,
                            avx2::runSplit, avx2::runInterleaved, avx2::runAnyPast};
  static const Kernels plain{portable::runDif,   portable::runDit,         portable::runMultiply,
                             portable::runSplit, portable::runInterleaved, portable::runAnyPast};
  switch (chosenKernels.load(std::memory_order_relaxed)) {
    case KernelSet::best:
      return wide ? widest : fma ? fast : plain;
    case KernelSet::avx2:
      return fma ? fast : plain;
    case KernelSet::portable:
      break;
  }
  return plain;
}

// ------------------------------------------------------------------------------------------
// Below 16 values: radix-2 levels one value at a time.

void complexProduct(double& xr, double& xi, double wr, double wi, bool inverse) {
  if (inverse) wi = -wi;
  const double r = xr * wr - xi * wi;
  xi = xr * wi + xi * wr;
  xr = r;
}

void scalarDif(const Radix4Plan& plan, double* re, double* im, bool inverse) {
  const std::size_t n = plan.n;
  for (std::size_t h = n / 2; h >= 1; h /= 2) {
    const std::size_t stride = n / (2 * h);
    for (std::size_t base = 0; base < n; base += 2 * h)
      for (std::size_t p = 0; p < h; ++p) {
        const std::size_t a = base + p, b = a + h;
        double xr = re[a] - re[b], xi = im[a] - im[b];
        re[a] += re[b];
        im[a] += im[b];
        complexProduct(xr, xi, plan.rootRe[p * stride], plan.rootIm[p * stride], inverse);
        re[b] = xr;
        im[b] = xi;
      }
  }
}

void scalarDit(const Radix4Plan& plan, double* re, double* im, bool inverse) {
  const std::size_t n = plan.n;
  for (std::size_t h = 1; h < n; h *= 2) {
    const std::size_t stride = n / (2 * h);
    for (std::size_t base = 0; base < n; base += 2 * h)
      for (std::size_t p = 0; p < h; ++p) {
        const std::size_t a = base + p, b = a + h;
        double tr = re[b], ti = im[b];
        complexProduct(tr, ti, plan.rootRe[p * stride], plan.rootIm[p * stride], inverse);
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
  }
}

void forwardLevels(const Radix4Plan& plan, double* re, double* im, bool inverse) {
  if (plan.n < 16)
    scalarDif(plan, re, im, inverse);
  else
    kernels().dif(plan, re, im, inverse);
}

void backwardLevels(const Radix4Plan& plan, double* re, double* im, bool inverse) {
  if (plan.n < 16)
    scalarDit(plan, re, im, inverse);
  else
    kernels().dit(plan, re, im, inverse);
}

void multiply(double* ar, double* ai, const double* br, const double* bi, std::size_t n) {
  if (n % 4 == 0) {
    kernels().multiply(ar, ai, br, bi, n);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) complexProduct(ar[k], ai[k], br[k], bi[k], false);
}

// ------------------------------------------------------------------------------------------
// The bit-reversal permutation, tile by tile: an index is (a, b, c) with a and c of q bits
// each, and a whole q x q tile of values sharing the middle bits b is read before any is
// written, so that memory is touched in runs instead of one scattered value at a time.
// load(i) gives value i, store(i, re, im) writes the value that belongs at i. In place, value i
// and value reverse(i) are exchanged; otherwise every value is moved once.

std::size_t reverseBits(std::size_t v, int bits) {
  std::size_t r = 0;
  for (int b = 0; b < bits; ++b) {
    r = (r << 1) | (v & 1);
    v >>= 1;
  }
  return r;
}

struct Pair {
  double re, im;
};

template <typename Load, typename Store>
void permute(int log2n, bool inPlace, Load load, Store store) {
  if (log2n < 2) {  // 1 or 2 values: the permutation is the identity
    for (std::size_t i = 0; i < (std::size_t{1} << log2n); ++i) {
      const Pair v = load(i);
      store(i, v);
    }
    return;
  }
  const int q = std::min(log2n / 2, 5);
  const int mid = log2n - 2 * q;
  const std::size_t T = std::size_t{1} << q;
  const int highShift = log2n - q;
  std::size_t revq[32];
  for (std::size_t a = 0; a < T; ++a) revq[a] = reverseBits(a, q);
  Pair t1[32 * 32], t2[32 * 32];
  auto gather = [&](std::size_t b, Pair* t) {
    for (std::size_t a = 0; a < T; ++a)
      for (std::size_t c = 0; c < T; ++c) t[revq[a] * T + c] = load((a << highShift) | (b << q) | c);
  };
  auto scatter = [&](std::size_t b, const Pair* t) {
    for (std::size_t c = 0; c < T; ++c)
      for (std::size_t a = 0; a < T; ++a) store((revq[c] << highShift) | (b << q) | a, t[a * T + c]);
  };
  const std::size_t B = std::size_t{1} << mid;
  for (std::size_t b = 0; b < B; ++b) {
    const std::size_t b2 = reverseBits(b, mid);
    if (!inPlace) {
      gather(b, t1);
      scatter(b2, t1);
      continue;
    }
    if (b2 < b) continue;  // that pair of tiles was exchanged already
    gather(b, t1);
    if (b2 != b) gather(b2, t2);
    scatter(b2, t1);
    if (b2 != b) scatter(b, t2);
  }
}

// ------------------------------------------------------------------------------------------
// Kept tables, shared by every thread under one lock; each plan is immutable once made.

class PlanCache {
 public:
  // The plan of (kind, n, inverse), made by make() when not kept; null when memory is short.
  template <typename Plan, typename Make>
  std::shared_ptr<const Plan> get(int kind, std::size_t n, bool inverse, Make make) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (Entry& e : entries_)
        if (e.kind == kind && e.n == n && e.inverse == inverse) {
          e.used = ++clock_;
          return std::static_pointer_cast<const Plan>(e.plan);
        }
    }
    std::shared_ptr<const Plan> plan;
    try {
      plan = make();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    if (!plan) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& e : entries_)  // made meanwhile by another run
      if (e.kind == kind && e.n == n && e.inverse == inverse)
        return std::static_pointer_cast<const Plan>(e.plan);
    const std::size_t bytes = plan->bytes();
    if (bytes > kCacheBytes) return plan;  // used once, never kept
    try {
      entries_.push_back(Entry{kind, n, inverse, plan, bytes, ++clock_});
    } catch (const std::bad_alloc&) {
      return plan;
    }
    total_ += bytes;
    while (total_ > kCacheBytes) {
      auto oldest = std::min_element(entries_.begin(), entries_.end() - 1,
                                     [](const Entry& a, const Entry& b) { return a.used < b.used; });
      total_ -= oldest->bytes;
      entries_.erase(oldest);
    }
    return plan;
  }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    total_ = 0;
  }

 private:
  struct Entry {
    int kind;
    std::size_t n;
    bool inverse;
    std::shared_ptr<const void> plan;
    std::size_t bytes;
    std::uint64_t used;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::size_t total_ = 0;
  std::uint64_t clock_ = 0;
};

PlanCache& cache() {
  static PlanCache c;
  return c;
}

enum PlanKind { kRadix4 = 0, kChirp = 1, kSelfSorting = 2, kMixed = 3, kRader = 4, kSelfSortingSixteens = 5 };

std::shared_ptr<const Radix4Plan> radix4Plan(std::size_t n) {
  return cache().get<Radix4Plan>(kRadix4, n, false, [n] { return makeRadix4Plan(n); });
}

// The self-sorting plan a thread used last, held by the thread: a run of transforms of one
// length (a loop over short signals) takes it without the cache's lock and search, which cost
// a few per cent at 1,024 points. Plans never change once made, so one held here after the
// cache dropped it is still sound.
thread_local std::shared_ptr<const SelfSortingPlan> lastSelfSorting;

const SelfSortingPlan* selfSortingPlan(std::size_t n) {
  // Passes of 16 with the AVX-512 kernels on Intel's processors only: on AMD's Zen 5 they took
  // 5 to 20 per cent longer than 8, 4, 8, 8 at 2,048 points (docs/developers.md).
  static const bool intel = __builtin_cpu_is("intel");
  const bool sixteens = intel && kernels().selfSortingSplit == avx512::runSplit;
  if (!lastSelfSorting || lastSelfSorting->n != n || lastSelfSorting->sixteens != sixteens)
    lastSelfSorting = cache().get<SelfSortingPlan>(sixteens ? kSelfSortingSixteens : kSelfSorting, n, false,
                                                   [n, sixteens] { return makeSelfSortingPlan(n, sixteens); });
  return lastSelfSorting.get();
}

std::shared_ptr<const MixedRadixPlan> mixedPlan(std::size_t n) {
  return cache().get<MixedRadixPlan>(kMixed, n, false, [n] { return makeMixedRadixPlan(n); });
}

// The build of the mixed-radix passes that matches the kernels in use.
MixedBuild mixedBuild() {
  const auto dif = kernels().dif;
  return dif == avx512::runDif ? MixedBuild::avx512 : dif == avx2::runDif ? MixedBuild::avx2 : MixedBuild::portable;
}

// The forward (or, with the arrays exchanged, inverse) mixed-radix transform in place; false
// where it stopped at a large input (runMixedRadix).
bool mixedTransform(const MixedRadixPlan& plan, double* re, double* im, double* work, bool inverse,
                    bool stopIfLarge = false) {
  if (inverse) return runMixedRadix(plan, im, re, work, mixedBuild(), stopIfLarge);
  return runMixedRadix(plan, re, im, work, mixedBuild(), stopIfLarge);
}

// The convolution length of the chirp-z algorithm for n points: of the lengths from 2n - 1 to
// the next power of two with factors 2, 3 and 5 only and a factor 4 (so that the passes run
// four values at a time), the one whose passes are estimated to take least time; not always
// the shortest, since a length whose passes run short vectors costs more a value. Below 16
// points the power of two.
std::size_t chirpLength(std::size_t n) {
  std::size_t pow2 = 1;
  while (pow2 < 2 * n) pow2 *= 2;
  if (n < 16) return pow2;
  std::size_t best = pow2;
  double bestCost = mixedRadixCost(pow2);
  for (std::size_t five = 1; five <= pow2; five *= 5)
    for (std::size_t three = five; three <= pow2; three *= 3)
      for (std::size_t m = three * 4; m <= pow2; m *= 2) {
        if (m < 2 * n - 1) continue;
        const double cost = mixedRadixCost(m);
        if (cost < bestCost) {
          best = m;
          bestCost = cost;
        }
      }
  return best;
}

// The passes of a convolution over len points: the radix-4 levels over a power of two, the
// mixed-radix passes over another length with factors 2, 3 and 5; false when memory is short.
template <typename Plan>
bool takePasses(Plan& plan, std::size_t len) {
  if (len & (len - 1))
    plan.mixed = mixedPlan(len);
  else
    plan.radix = radix4Plan(len);
  return plan.mixed || plan.radix;
}

// A plan's filter (hr, hi) replaced by its forward transform, in the order its passes leave.
template <typename Plan>
void transformFilter(Plan& plan) {
  if (plan.mixed) {
    PageArray work;
    work.reserve(mixedWorkDoubles(plan.hr.size()));
    mixedTransform(*plan.mixed, plan.hr.data(), plan.hi.data(), work.data(), false);
  } else {
    forwardLevels(*plan.radix, plan.hr.data(), plan.hi.data(), false);
  }
}

std::shared_ptr<ChirpPlan> makeChirpPlan(std::size_t n, bool inverse) {
  const std::size_t m = chirpLength(n);
  auto plan = std::make_shared<ChirpPlan>();
  plan->n = n;
  plan->m = m;
  if (!takePasses(*plan, m)) return nullptr;
  plan->wr.assign(n, 0.0, 4);
  plan->wi.assign(n, 0.0, 8);
  plan->hr.assign(m, 0.0, 12);
  plan->hi.assign(m, 0.0, 20);
  const double angle = (inverse ? std::numbers::pi : -std::numbers::pi) / static_cast<double>(n);
  const std::uint64_t period = 2 * static_cast<std::uint64_t>(n);
  for (std::size_t k = 0; k < n; ++k) {
    // The chirp repeats when k^2 grows by 2n; reducing k^2 first keeps the angle small, so
    // cos and sin stay accurate for large n.
    const double phi = static_cast<double>((static_cast<std::uint64_t>(k) * k) % period) * angle;
    plan->wr[k] = std::cos(phi);
    plan->wi[k] = std::sin(phi);
    plan->hr[k] = plan->wr[k];
    plan->hi[k] = -plan->wi[k];
  }
  for (std::size_t j = 1; j < n; ++j) {
    plan->hr[m - j] = plan->hr[j];
    plan->hi[m - j] = plan->hi[j];
  }
  transformFilter(*plan);
  return plan;
}

std::shared_ptr<const ChirpPlan> chirpPlan(std::size_t n, bool inverse) {
  return cache().get<ChirpPlan>(kChirp, n, inverse, [n, inverse] { return makeChirpPlan(n, inverse); });
}

std::uint64_t powMod(std::uint64_t base, std::uint64_t exp, std::uint64_t mod) {
  std::uint64_t result = 1;
  base %= mod;
  for (; exp; exp >>= 1) {
    if (exp & 1) result = result * base % mod;
    base = base * base % mod;
  }
  return result;
}

// Rader's algorithm pays where n is prime and n - 1 takes the mixed-radix passes; n < 2^32, so
// that products mod n fit in 64 bits.
bool takesRader(std::size_t n) {
  if (n < 7 || n > 0xffffffffu || !isSmooth(n - 1)) return false;
  for (std::size_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

std::shared_ptr<RaderPlan> makeRaderPlan(std::size_t n, bool inverse) {
  const std::size_t len = n - 1;
  // g is a primitive root when no g^(len / q) is 1 for the primes q of len (2, 3 and 5 only).
  std::uint64_t g = 2;
  const auto primitive = [n, len](std::uint64_t c) {
    for (std::uint64_t q : {2u, 3u, 5u})
      if (len % q == 0 && powMod(c, len / q, n) == 1) return false;
    return true;
  };
  while (!primitive(g)) ++g;
  auto plan = std::make_shared<RaderPlan>();
  plan->n = n;
  if (!takePasses(*plan, len)) return nullptr;
  plan->reads.resize(len);
  plan->bins.resize(len);
  plan->hr.assign(len, 0.0, 4);
  plan->hi.assign(len, 0.0, 12);
  const std::uint64_t gInverse = powMod(g, len - 1, n);
  const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double>(n);
  const double invLen = 1.0 / static_cast<double>(len);
  std::uint64_t up = 1, down = 1;
  for (std::size_t q = 0; q < len; ++q) {
    plan->reads[q] = static_cast<std::uint32_t>(up);
    plan->bins[q] = static_cast<std::uint32_t>(down);
    // Past a half turn the angle is taken from the other side, so that it stays small.
    const double k = static_cast<double>(down) - (2 * down > n ? static_cast<double>(n) : 0.0);
    plan->hr[q] = std::cos(k * angle) * invLen;
    plan->hi[q] = std::sin(k * angle) * invLen;
    up = up * g % n;
    down = down * gInverse % n;
  }
  transformFilter(*plan);
  return plan;
}

std::shared_ptr<const RaderPlan> raderPlan(std::size_t n, bool inverse) {
  return cache().get<RaderPlan>(kRader, n, inverse, [n, inverse] { return makeRaderPlan(n, inverse); });
}

// This thread's work array; null when memory is short. Trimmed by ~ScratchUse. Its start is on
// a page boundary, so that the streams of a transform lie alike in the caches whichever calls
// made the array.
thread_local PageArray scratchArray;
constexpr std::size_t kLineDoubles = 64 / sizeof(double);

struct ScratchUse {
  double* data = nullptr;
  explicit ScratchUse(std::size_t count) {
    try {
      if (scratchArray.capacity() < count) scratchArray.reserve(count);
      data = scratchArray.data();
    } catch (const std::bad_alloc&) {
      scratchArray.clear();
    }
  }
  ~ScratchUse() {
    if (scratchArray.capacity() > kKeptScratchDoubles) scratchArray.clear();
  }
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;
};

// Bit-reversed split values into natural order in place, each multiplied by scale.
void reorderSplit(double* re, double* im, int log2n, double scale) {
  auto load = [re, im](std::size_t i) { return Pair{re[i], im[i]}; };
  if (scale == 1.0)
    permute(log2n, true, load, [re, im](std::size_t i, Pair v) {
      re[i] = v.re;
      im[i] = v.im;
    });
  else
    permute(log2n, true, load, [re, im, scale](std::size_t i, Pair v) {
      re[i] = v.re * scale;
      im[i] = v.im * scale;
    });
}

// The convolutions of the chirp-z and Rader algorithms grow their values by up to the square of
// their length before the last division, so an input near the largest double overflowed to inf
// and NaN where the result is finite (n values of 1e300: the sum is 1e305). Such an input is
// taken down by a power of two (exact) for the convolution and its result taken back up, which
// overflows only where the result itself does. `shift` is the power; 0 leaves the values alone.
constexpr int kLargestKept = 900;

int downShift(double largest) {
  if (!(largest > std::ldexp(1.0, kLargestKept)) || !std::isfinite(largest)) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return exponent - kLargestKept;
}

void scaleDown(double* re, double* im, std::size_t n, int shift) {
  const double down = std::ldexp(1.0, -shift);
  for (std::size_t k = 0; k < n; ++k) {
    re[k] *= down;
    im[k] *= down;
  }
}

// The direct paths (powers of two and lengths with factors 2, 3 and 5) grow their values by up
// to n times on the way, so n values near the largest double gave inf where the result is
// finite (the inverse, divided by n, of n values of 1.8e+308 / n), or where one butterfly's sum
// passed the largest double though the value it ends in does not. An input past 2^kLargestKept
// is taken down by a power of two first and the result back up: bit for bit the ordinary
// result times that power, inf only where the result itself passes the largest double. The
// transforms out of place learn it afterwards from the processor's overflow flag
// (OverflowWatch), those in place from their first pass (kSquaresPast) on the self-sorting and
// mixed-radix passes, and on the scalar path below 16 values and the split levels past 2^16 from
// a vector pass over the input first.
bool pastKept(const double* x, std::size_t count) {
  return kernels().anyPast(x, count, std::ldexp(1.0, kLargestKept));
}

// The same at the other end: random values times 1e-310 through 8,192 points came back with a
// relative error of 5e-11 to 1.5e-10 where divided by n (numpy's forward transform 7.5e-13), since their products with the roots, and the scale
// of 1/n that the self-sorting passes take with the first roots, rounded to subnormals. An input
// whose largest magnitude is below 2^kSmallestKept is taken up by a power of two, to below 1,
// and the result back down, which rounds once. The transforms out of place learn it from the
// processor's underflow flag, those in place from their first pass (kSquaresBelow); an input
// where no product underflowed gives the same bits either way.
constexpr int kSmallestKept = -500;

// The power of two to take an input down by (positive) or up by (negative), from its largest
// finite magnitude; 0 leaves it alone (also an input of zeros).
int rangeShift(double largest) {
  if (const int down = downShift(largest)) return down;
  if (!(largest > 0) || !(largest < std::ldexp(1.0, kSmallestKept))) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return exponent;
}

// The largest finite magnitude (only where a check found a large one: a plain loop).
double largestOf(const double* x, std::size_t count) {
  double largest = 0;
  for (std::size_t k = 0; k < count; ++k)
    if (std::isfinite(x[k])) largest = std::max(largest, std::abs(x[k]));
  return largest;
}

void timesPowerOfTwo(double* x, std::size_t count, int power) {
  const double factor = std::ldexp(1.0, power);
  for (std::size_t k = 0; k < count; ++k) x[k] *= factor;
}

// x times 2^power with one rounding for any power, also one that no double holds (the shifts of
// a convolution add up to as much as 2,100; a subnormal input is taken up by as much as 1,074).
void byPowerOfTwo(double* x, std::size_t count, int power) {
  if (power >= -1022 && power <= 1023) {
    timesPowerOfTwo(x, count, power);
    return;
  }
  for (std::size_t k = 0; k < count; ++k) x[k] = std::ldexp(x[k], power);
}

// run(stopIfLarge) transforms (re, im) in place: nothing where it could not start (memory
// short), false where it stopped before writing them at values whose squares pass kSquaresPast
// or stay below kSquaresBelow.
// Paths that cannot stop so (`checkFirst`) have the input checked first instead. Returns false
// only where memory was short; the values are then as they were.
template <typename Run>
bool splitInRange(double* re, double* im, std::size_t n, bool checkFirst, Run run) {
  if (checkFirst) {
    if (!pastKept(re, n) && !pastKept(im, n)) return run(false).has_value();
  } else if (const std::optional<bool> whole = run(true); !whole || *whole) {
    return whole.has_value();
  }
  const int shift = rangeShift(std::max(largestOf(re, n), largestOf(im, n)));
  if (!shift) return run(false).has_value();
  byPowerOfTwo(re, n, -shift);
  byPowerOfTwo(im, n, -shift);
  const bool ok = run(false).has_value();
  // The result back or, where the run failed before it touched the values, the input.
  byPowerOfTwo(re, n, shift);
  byPowerOfTwo(im, n, shift);
  return ok;
}

// The processor's sticky overflow and underflow flags (of SSE and AVX arithmetic), cleared for
// a run and read after it: set where any product or sum of finite values passed the largest
// double, or rounded to a subnormal (or to 0). The flags set before the run are set again after
// it.
class OverflowWatch {
 public:
  static constexpr unsigned kWatched = _MM_EXCEPT_OVERFLOW | _MM_EXCEPT_UNDERFLOW;
  OverflowWatch() : saved_(_mm_getcsr()) {
    asm volatile("" ::: "memory");
    _mm_setcsr(saved_ & ~kWatched);
    asm volatile("" ::: "memory");
  }
  ~OverflowWatch() { _mm_setcsr(_mm_getcsr() | (saved_ & _MM_EXCEPT_MASK)); }
  OverflowWatch(const OverflowWatch&) = delete;
  OverflowWatch& operator=(const OverflowWatch&) = delete;
  bool raised() const {
    asm volatile("" ::: "memory");
    return (_mm_getcsr() & kWatched) != 0;
  }

 private:
  unsigned saved_;
};

// The same from n interleaved pairs `in` to `out` (which may be `in`); run(from, to,
// stopIfLarge). `in` stays as it was unless it is `out`. Out of place the input is still
// there after the whole transform, so the overflow flag tells afterwards, at no cost a value,
// whether it must run again on the input taken down (a sum of squares in the first pass cost 5
// to 10 per cent of 2,048 points).
template <typename Run>
bool interleavedInRange(const double* in, double* out, std::size_t n, bool checkFirst, Run run) {
  if (checkFirst) {
    if (!pastKept(in, 2 * n)) return run(in, out, false).has_value();
  } else if (in != out) {
    const OverflowWatch watch;
    if (!run(in, out, false)) return false;
    if (!watch.raised() || !rangeShift(largestOf(in, 2 * n))) return true;  // the ordinary result stands
  } else if (const std::optional<bool> whole = run(in, out, true); !whole || *whole) {
    return whole.has_value();
  }
  const int shift = rangeShift(largestOf(in, 2 * n));
  if (!shift) return run(in, out, false).has_value();
  // The input taken down (or up) into `out` and transformed there in place.
  if (in != out) std::copy(in, in + 2 * n, out);
  byPowerOfTwo(out, 2 * n, -shift);
  const bool ok = run(out, out, false).has_value();
  byPowerOfTwo(out, 2 * n, shift);
  return ok;
}

// The self-sorting passes' first work array in a scratch area that starts on a page and holds a
// page more than they need: half a page past `out` in the low twelve bits of the address (the
// second array is half a page further, so that it lies where `out` does). The passes load from
// one array while they store to another, and where a load's address agrees in its low twelve
// bits with a store still under way a few lines before it, Intel's processors hold the load
// back as if it read what the store writes: with `out`, which serves as a work array, 64 to
// 448 bytes past the first array's place in the page, 2,048 points took 12 per cent longer
// (Xeon of family 6, model 167), and which place a caller's array had varied between runs.
double* workPlacedFor(double* scratch, const void* out) {
  return scratch + (reinterpret_cast<std::uintptr_t>(out) + 2048) % 4096 / 64 * kLineDoubles;
}

// The self-sorting passes run from 16 values on, through two work arrays of 2n doubles each:
// nothing when memory is short, false where they stopped at a large input.
std::optional<bool> splitPasses(double* re, double* im, std::size_t n, bool inverse, double scale,
                                bool stopIfLarge) {
  if (n >= 16 && n <= kSelfSortingMax) {
    const auto plan = selfSortingPlan(n);
    if (!plan) return std::nullopt;
    ScratchUse work(4 * n + kSelfSortingApart);
    if (!work.data) return std::nullopt;
    return kernels().selfSortingSplit(*plan, re, im, work.data, inverse, scale, stopIfLarge);
  }
  const auto plan = radix4Plan(n);
  if (!plan) return std::nullopt;
  forwardLevels(*plan, re, im, inverse);
  reorderSplit(re, im, plan->log2n, scale);
  return true;
}

std::optional<bool> interleavedPasses(const double* in, double* out, std::size_t n, bool inverse,
                                      double scale, bool stopIfLarge) {
  if (n >= 16) {
    const auto plan = selfSortingPlan(n);
    if (!plan) return std::nullopt;
    ScratchUse work(4 * n + kSelfSortingApart + kPageDoubles);
    if (!work.data) return std::nullopt;
    return kernels().selfSortingInterleaved(*plan, in, out, workPlacedFor(work.data, out), inverse, scale,
                                            stopIfLarge);
  }
  const auto plan = radix4Plan(n);
  if (!plan) return std::nullopt;
  ScratchUse work(2 * n);
  if (!work.data) return std::nullopt;
  double* re = work.data;
  double* im = work.data + n;
  for (std::size_t k = 0; k < n; ++k) {
    re[k] = in[2 * k];
    im[k] = in[2 * k + 1];
  }
  forwardLevels(*plan, re, im, inverse);
  auto load = [re, im](std::size_t i) { return Pair{re[i], im[i]}; };
  permute(plan->log2n, false, load, [out, scale](std::size_t i, Pair v) {
    out[2 * i] = v.re * scale;
    out[2 * i + 1] = v.im * scale;
  });
  return true;
}

}  // namespace

bool transformSplit(double* re, double* im, std::size_t n, bool inverse, double scale) {
  if (n == 0) return true;
  return splitInRange(re, im, n, n < 16 || n > kSelfSortingMax,
                      [&](bool stop) { return splitPasses(re, im, n, inverse, scale, stop); });
}

bool transformInterleaved(const double* in, double* out, std::size_t n, bool inverse, double scale) {
  if (n == 0) return true;
  return interleavedInRange(in, out, n, n < 16, [&](const double* from, double* to, bool stop) {
    return interleavedPasses(from, to, n, inverse, scale, stop);
  });
}

namespace {

// Divides n split values, or n interleaved pairs (im null), by n.
void divideBy(double* re, double* im, std::size_t n) {
  const double count = static_cast<double>(n);
  if (!im) {
    for (std::size_t k = 0; k < 2 * n; ++k) re[k] /= count;
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    re[k] /= count;
    im[k] /= count;
  }
}

// The cyclic convolution of (re, im) with a plan's filter, whose forward transform the plan
// keeps in the order the forward passes leave: forward passes, the product, inverse passes back
// to the natural order, undivided.
template <typename Plan>
void convolveKept(const Plan& plan, double* re, double* im, double* mixedWork) {
  const std::size_t len = plan.hr.size();
  if (plan.mixed) {
    mixedTransform(*plan.mixed, re, im, mixedWork, false);
    multiply(re, im, plan.hr.data(), plan.hi.data(), len);
    mixedTransform(*plan.mixed, re, im, mixedWork, true);
  } else {
    forwardLevels(*plan.radix, re, im, false);
    multiply(re, im, plan.hr.data(), plan.hi.data(), len);
    backwardLevels(*plan.radix, re, im, true);
  }
}

// This thread's work for a convolution over len points: its real and imaginary parts, the
// imaginary ones a few lines past the real ones so that the two arrays (and the mixed passes'
// work beyond them, when `withMixed`) never sit at the same cache sets. Null when memory is short.
struct ConvolutionWork {
  static constexpr std::size_t kApart = 3 * kLineDoubles;
  ScratchUse scratch;
  double* re = nullptr;
  double* im = nullptr;
  double* mixed = nullptr;
  ConvolutionWork(std::size_t len, bool withMixed)
      : scratch(withMixed ? 2 * len + 2 * kApart + mixedWorkDoubles(len) : 2 * len + kApart) {
    if (!scratch.data) return;
    re = scratch.data;
    im = re + len + kApart;
    mixed = im + len + kApart;
  }
};

// Bluestein's algorithm on n values that load(k) gives and store(k, re, im) takes.
template <typename Load, typename Store>
bool chirpWith(std::size_t n, bool inverse, bool divideByN, Load load, Store store) {
  const auto plan = chirpPlan(n, inverse);
  if (!plan) return false;
  const std::size_t m = plan->m;
  ConvolutionWork work(m, plan->mixed != nullptr);
  if (!work.re) return false;
  double* yr = work.re;
  double* yi = work.im;
  double* mixedWork = work.mixed;
  const double* wr = plan->wr.data();
  const double* wi = plan->wi.data();
  double largest = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Pair x = load(k);
    yr[k] = x.re * wr[k] - x.im * wi[k];
    yi[k] = x.re * wi[k] + x.im * wr[k];
    largest = std::max(largest, std::max(std::abs(x.re), std::abs(x.im)));
  }
  const int shift = downShift(largest);
  if (shift) {
    // A value's product with the chirp is as large as the value's magnitude, up to the square
    // root of 2 times its larger part: past the largest double it was inf already, and the
    // result all nan. Made again from the input taken down (exact: a power of two).
    const double down = std::ldexp(1.0, -shift);
    for (std::size_t k = 0; k < n; ++k) {
      const Pair x = load(k);
      const double re = x.re * down, im = x.im * down;
      yr[k] = re * wr[k] - im * wi[k];
      yi[k] = re * wi[k] + im * wr[k];
    }
  }
  std::fill(yr + n, yr + m, 0.0);
  std::fill(yi + n, yi + m, 0.0);
  // The convolution with the filter: forward levels (bit-reversed order), the product with the
  // filter's transform kept in that order, and the inverse levels back to the natural order.
  convolveKept(*plan, yr, yi, mixedWork);
  const double invM = 1.0 / static_cast<double>(m);
  const double count = static_cast<double>(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double r = yr[k] * invM, i = yi[k] * invM;
    double outR = r * wr[k] - i * wi[k];
    double outI = r * wi[k] + i * wr[k];
    if (divideByN) {
      outR /= count;
      outI /= count;
    }
    if (shift) {
      outR = std::ldexp(outR, shift);
      outI = std::ldexp(outI, shift);
    }
    store(k, outR, outI);
  }
  return true;
}


// Rader's algorithm on a prime n that load(k) gives and store(k, re, im) takes: X[0] is the sum,
// and X[g^-r] = x[0] + the cyclic convolution of x[g^q] with w^(g^-q) at r. Every value is read
// before any is stored, so the two may be the same array.
template <typename Load, typename Store>
bool raderWith(std::size_t n, bool inverse, bool divideByN, Load load, Store store) {
  const auto plan = raderPlan(n, inverse);
  if (!plan) return false;
  const std::size_t len = n - 1;
  ConvolutionWork work(len, plan->mixed != nullptr);
  if (!work.re) return false;
  double* ar = work.re;
  double* ai = work.im;
  double* mixedWork = work.mixed;
  Pair first = load(0);
  double largest = std::max(std::abs(first.re), std::abs(first.im));
  const std::uint32_t* reads = plan->reads.data();
  for (std::size_t q = 0; q < len; ++q) {
    const Pair x = load(reads[q]);
    ar[q] = x.re;
    ai[q] = x.im;
    largest = std::max(largest, std::max(std::abs(x.re), std::abs(x.im)));
  }
  const int shift = downShift(largest);
  if (shift) {
    scaleDown(ar, ai, len, shift);
    scaleDown(&first.re, &first.im, 1, shift);
  }
  // X[0] is the plain sum of the n values: summed with each addition's rounding carried along
  // (Neumaier), as close as the convolution's outputs are; a plain sum of 65,537 values was off
  // by some thousands of units in the last place.
  double sumR = first.re, sumI = first.im, carryR = 0, carryI = 0;
  const auto add = [](double& sum, double& carry, double v) {
    const double t = sum + v;
    carry += std::abs(sum) >= std::abs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  };
  for (std::size_t q = 0; q < len; ++q) {
    add(sumR, carryR, ar[q]);
    add(sumI, carryI, ai[q]);
  }
  sumR += carryR;
  sumI += carryI;
  convolveKept(*plan, ar, ai, mixedWork);
  const double scale = divideByN ? 1.0 / static_cast<double>(n) : 1.0;
  const auto back = [scale, shift](double v) { return shift ? std::ldexp(v * scale, shift) : v * scale; };
  store(0, back(sumR), back(sumI));
  const std::uint32_t* bins = plan->bins.data();
  for (std::size_t r = 0; r < len; ++r) store(bins[r], back(first.re + ar[r]), back(first.im + ai[r]));
  return true;
}

// Rader's algorithm where it pays, the chirp-z algorithm elsewhere.
template <typename Load, typename Store>
bool primeOrChirp(std::size_t n, bool inverse, bool divideByN, Load load, Store store) {
  if (takesRader(n)) return raderWith(n, inverse, divideByN, load, store);
  return chirpWith(n, inverse, divideByN, load, store);
}

}  // namespace

bool chirpZ(double* re, double* im, std::size_t n, bool inverse, bool divideByN) {
  if (n == 0) return true;
  if (isSmooth(n) && n >= 2) {  // factors 2, 3 and 5 only: the mixed-radix passes directly
    return splitInRange(re, im, n, false, [&](bool stop) -> std::optional<bool> {
      const auto plan = mixedPlan(n);
      if (!plan) return std::nullopt;
      ScratchUse work(mixedWorkDoubles(n));
      if (!work.data) return std::nullopt;
      if (!mixedTransform(*plan, re, im, work.data, inverse, stop)) return false;
      if (divideByN) divideBy(re, im, n);
      return true;
    });
  }
  return primeOrChirp(
      n, inverse, divideByN,
      [re, im](std::size_t k) {
        return Pair{re[k], im[k]};
      },
      [re, im](std::size_t k, double r, double i) {
        re[k] = r;
        im[k] = i;
      });
}

bool transformPairs(const double* in, double* out, std::size_t n, bool inverse, bool divideByN) {
  if (n == 0) return true;
  if ((n & (n - 1)) == 0)  // a power of two: multiplying by 1/n is exactly the division
    return transformInterleaved(in, out, n, inverse, divideByN ? 1.0 / static_cast<double>(n) : 1.0);
  if (isSmooth(n)) {
    return interleavedInRange(
        in, out, n, false, [&](const double* from, double* to, bool stop) -> std::optional<bool> {
          const auto plan = mixedPlan(n);
          if (!plan) return std::nullopt;
          ScratchUse work(mixedWorkDoubles(n));
          if (!work.data) return std::nullopt;
          if (!runMixedRadixInterleaved(*plan, from, to, inverse, work.data, mixedBuild(), stop, !divideByN))
            return false;
          if (divideByN) divideBy(to, nullptr, n);
          return true;
        });
  }
  return primeOrChirp(
      n, inverse, divideByN,
      [in](std::size_t k) {
        return Pair{in[2 * k], in[2 * k + 1]};
      },
      [out](std::size_t k, double r, double i) {
        out[2 * k] = r;
        out[2 * k + 1] = i;
      });
}

namespace {

// The powers of two by which a convolution over n = 2^log2n points takes its two signals down
// (0, 0: none) so that no sum or product on the way passes the largest double: a's and b's
// transforms grow their largest magnitudes A and B by up to 2n, their product to 2 n^2 A B and
// the inverse's sums to 2 n^3 A B, where the result, divided by n, is at most 2 n A B. Where
// any of those could pass 2^1022, both are taken down (or up) to below 1: the result and b's
// transform are then the ordinary ones times a power of two, inf only where they pass the
// largest double themselves. A vector pass over the four arrays settles the common case, no
// value past the square root of what the product allows.
std::pair<int, int> convolutionShifts(const double* ar, const double* ai, const double* br, const double* bi,
                                      std::size_t n, int log2n) {
  constexpr int kSafe = 1022;
  const double screen = std::ldexp(1.0, (kSafe - 3 - 3 * log2n) / 2);
  const auto past = [&](const double* x) { return kernels().anyPast(x, n, screen); };
  if (!past(ar) && !past(ai) && !past(br) && !past(bi)) return {0, 0};
  const auto exponent = [n](const double* re, const double* im) {
    int e = 0;
    std::frexp(std::max(largestOf(re, n), largestOf(im, n)), &e);
    return e;  // the largest magnitude lies below 2^e (0 for none)
  };
  const int ea = exponent(ar, ai), eb = exponent(br, bi);
  if (ea + log2n + 1 <= kSafe && eb + log2n + 1 <= kSafe && ea + eb + 3 * log2n + 1 <= kSafe) return {0, 0};
  return {ea, eb};
}

}  // namespace

bool convolveSplit(double* ar, double* ai, double* br, double* bi, std::size_t n) {
  if (n == 0) return true;
  const auto plan = radix4Plan(n);
  if (!plan) return false;
  const auto [shiftA, shiftB] = convolutionShifts(ar, ai, br, bi, n, plan->log2n);
  if (shiftA || shiftB) {
    byPowerOfTwo(ar, n, -shiftA);
    byPowerOfTwo(ai, n, -shiftA);
    byPowerOfTwo(br, n, -shiftB);
    byPowerOfTwo(bi, n, -shiftB);
  }
  forwardLevels(*plan, ar, ai, false);
  forwardLevels(*plan, br, bi, false);
  multiply(ar, ai, br, bi, n);
  backwardLevels(*plan, ar, ai, true);
  const double inv = 1.0 / static_cast<double>(n);
  for (std::size_t k = 0; k < n; ++k) {
    ar[k] *= inv;
    ai[k] *= inv;
  }
  reorderSplit(br, bi, plan->log2n, 1.0);
  if (shiftA || shiftB) {
    byPowerOfTwo(ar, n, shiftA + shiftB);
    byPowerOfTwo(ai, n, shiftA + shiftB);
    byPowerOfTwo(br, n, shiftB);
    byPowerOfTwo(bi, n, shiftB);
  }
  return true;
}

void clearPlanCache() {
  cache().clear();
  lastSelfSorting.reset();
  scratchArray.clear();
}

void useKernels(KernelSet set) { chosenKernels.store(set, std::memory_order_relaxed); }

}  // namespace pravella::fft
