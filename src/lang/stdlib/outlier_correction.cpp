#include "lang/stdlib/outlier_correction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/stdlib/exact_sums.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/spread.h"
#include "platform/available_memory.h"
#include "platform/cformat.h"
#include "platform/progress_bar.h"

// Each pass judges every pixel by the mean m and deviation s of its window, shifted to stay
// inside the image, and moves a pixel farther than t = f s from m to the mean of the window's
// values within t of m. The sums behind m, s and that mean are exact (exact_sums.h), each
// rounded once where the formula asks for a double: m = first + (sum of (v - first)) / n, with
// first the window's first value, and s = sqrt((sum of (v - m)^2 - (sum of (v - m))^2 / n) / n),
// in values scaled by a power of two where they lie past 2^+-400, as the spread of a set is
// taken everywhere else; the inliers' mean is their sum, rounded once, over their count.
// Being exact, the sums can be running sums, gathered down the columns and then along the
// rows, so that a window's m and s cost the same whatever its width. The inliers' sums are
// taken either window by window or for all windows at once from the pixels in the order of
// their values, in a two-dimensional Fenwick tree. Where the values need many limbs, a window's
// inliers' sum is its sum as judged less its outliers, found at the two ends of its columns
// kept sorted as the windows move down (the tree would be filled again every pass: which
// values it holds when a window asks follows that pass's bounds). A pass judges again only
// the windows in which the last pass moved a pixel, and where the values need many limbs, only
// those whose pixels rounded sums cannot show to lie well within the bound. A window holding a value that is not
// finite has no deviation (not a number): none of its pixels moves.

namespace pravella::numerics {
namespace {

std::size_t at(int r, int c, int cols) { return static_cast<std::size_t>(r) * cols + c; }

bool brokenOff() {
  if (!vkBreakHeld()) return false;
  error_disp(kVkBreakMessage);
  return true;
}

// The windows: hR x hC values, the first row and column of each a pixel's r - k and c - k moved
// into the image; a window wider than the image is the whole of it that way.
struct Windows {
  int rows = 0, cols = 0, k = 0, hR = 0, hC = 0, across = 0, down = 0;

  Windows(int rows_, int cols_, int k_) : rows(rows_), cols(cols_), k(k_) {
    const int side = 2 * k + 1;
    hR = std::min(side, rows);
    hC = std::min(side, cols);
    down = rows - hR + 1;
    across = cols - hC + 1;
  }
  int firstRow(int r) const { return std::clamp(r - k, 0, rows - hR); }
  int firstCol(int c) const { return std::clamp(c - k, 0, cols - hC); }
  std::size_t count() const { return static_cast<std::size_t>(down) * across; }
  std::size_t of(int a, int b) const { return static_cast<std::size_t>(a) * across + b; }
  std::uint32_t values() const { return static_cast<std::uint32_t>(hR) * static_cast<std::uint32_t>(hC); }
};

// What a pass keeps of each window (a large image has about as many windows as pixels).
struct WindowStats {
  double mean = 0, bound = 0;  // m and t = f s
  // The inliers' mean where a pixel of the window was found an outlier (and the window has not
  // changed since); 0 with no inliers.
  double inlierMean = 0;
  std::uint32_t inliers = 0;
  bool moves = false;  // every value finite and s above 1e-12: its outliers move
  bool inliersKnown = false;
};

bool inlier(double v, const WindowStats& w) { return std::fabs(v - w.mean) <= w.bound; }

// Where the image's values need many limbs: the top limbs of a window's sum as judged, from
// which its inliers' sum is its sum less its outliers (few, where the values spread far).
struct WindowHead {
  static constexpr int kLimbs = 5;
  std::array<std::int64_t, kLimbs> limbs{};
  int cut = 0;         // the limb limbs[0] is
  bool whole = false;  // nothing below the cut: the limbs are the whole sum
};

// Whether some value is so large or small that a window's spread may be taken scaled (see
// spreadScale); only then is each window's largest magnitude needed.
bool needsScales(const double* image, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(image[i]) || image[i] == 0) continue;
    if (spreadScale(std::fabs(image[i])) != 1) return true;
  }
  return false;
}

// The maxima of in(i) .. in(i + width - 1) for i = 0 .. n - width, given to out(i, maximum).
// `best` is room for the positions, kept from call to call.
template <typename In, typename Out>
void slidingMax(In in, int n, int width, std::vector<int>& best, Out out) {
  best.resize(static_cast<std::size_t>(n));
  int front = 0, back = 0;  // best[front .. back): positions of decreasing values
  for (int i = 0; i < n; ++i) {
    while (back > front && in(best[static_cast<std::size_t>(back - 1)]) <= in(i)) --back;
    best[static_cast<std::size_t>(back++)] = i;
    if (best[static_cast<std::size_t>(front)] <= i - width) ++front;
    if (i >= width - 1) out(i - width + 1, in(best[static_cast<std::size_t>(front)]));
  }
}

// The largest magnitude among the finite values of each window, down the columns, then along
// the rows.
std::vector<double> windowLargest(const double* image, const Windows& w) {
  std::vector<double> columns(static_cast<std::size_t>(w.down) * w.cols), largest(w.count());
  auto magnitude = [image](std::size_t i) { return std::isfinite(image[i]) ? std::fabs(image[i]) : 0.0; };
  std::vector<int> best;
  for (int c = 0; c < w.cols; ++c)
    slidingMax([&](int r) { return magnitude(at(r, c, w.cols)); }, w.rows, w.hR, best,
               [&](int a, double v) { columns[at(a, c, w.cols)] = v; });
  for (int a = 0; a < w.down; ++a)
    slidingMax([&](int c) { return columns[at(a, c, w.cols)]; }, w.cols, w.hC, best,
               [&](int b, double v) { largest[w.of(a, b)] = v; });
  return largest;
}

// A window's rounded sums of its values, their magnitudes and their squares times scale^2.
struct RoughTerms {
  double sum = 0, magnitudes = 0, squares = 0;
  RoughTerms operator+(const RoughTerms& o) const {
    return {sum + o.sum, magnitudes + o.magnitudes, squares + o.squares};
  }
};

// The sums of in(i) .. in(i + width - 1) for i = 0 .. n - width, given to out(i, sum), each
// added from at most width + 1 terms with no subtraction (blocks of `width`, summed from both
// ends), so that each keeps its relative error whatever its terms span.
template <typename In, typename Out>
void slidingSum(In in, int n, int width, std::vector<RoughTerms>& before, std::vector<RoughTerms>& after,
                Out out) {
  before.resize(static_cast<std::size_t>(n));
  after.resize(static_cast<std::size_t>(n));
  for (int start = 0; start < n; start += width) {
    const int end = std::min(start + width, n);
    RoughTerms sum;
    for (int i = start; i < end; ++i) before[static_cast<std::size_t>(i)] = sum = sum + in(i);
    sum = RoughTerms();
    for (int i = end - 1; i >= start; --i) after[static_cast<std::size_t>(i)] = sum = sum + in(i);
  }
  for (int i = 0; i + width <= n; ++i)
    out(i, i % width == 0 ? after[static_cast<std::size_t>(i)]
                          : after[static_cast<std::size_t>(i)] + before[static_cast<std::size_t>(i + width - 1)]);
}

// Rounded sums of every window's values, magnitudes and squares (these times scale^2, a power
// of two that keeps them finite), down the columns, then along the rows: each sum's error is
// below (hR + hC + 2) 2^-53 of the sum of its terms' magnitudes. From them some pixels are
// found plainly within their window's bound without its exact sums. Kept from pass to pass for
// their room.
struct RoughSums {
  std::vector<RoughTerms> windows, columns, before, after;
  double scale = 0;  // 0: none taken (no finite value but 0)

  void take(const double* image, const Windows& w) {
    double top = 0;
    for (std::size_t i = 0, n = at(w.rows, 0, w.cols); i < n; ++i)
      if (std::isfinite(image[i])) top = std::max(top, std::fabs(image[i]));
    scale = 0;
    if (!(top >= 0x1p-900)) return;
    const double s = std::ldexp(1.0, 400 - std::ilogb(top));
    columns.resize(static_cast<std::size_t>(w.down) * w.cols);
    windows.resize(w.count());
    for (int c = 0; c < w.cols; ++c)
      slidingSum(
          [&](int r) {
            const double v = image[at(r, c, w.cols)];
            return RoughTerms{v, std::fabs(v), (v * s) * (v * s)};
          },
          w.rows, w.hR, before, after, [&](int a, const RoughTerms& t) { columns[at(a, c, w.cols)] = t; });
    for (int a = 0; a < w.down; ++a)
      slidingSum([&](int c) { return columns[at(a, c, w.cols)]; }, w.cols, w.hC, before, after,
                 [&](int b, const RoughTerms& t) { windows[w.of(a, b)] = t; });
    scale = s;
  }

  // Whether v is certainly within t of m in window `id` (n values, the largest magnitude
  // `largest`). The rough sums give m within e = 2e-9 A / n (A the magnitudes' sum) and
  // n s^2 = Q - S^2 / n from below; the margins, parts in a billion, hold every rounding of m,
  // s and t as judged (a few units in the last place of the window's largest or of s) and of
  // this test. Windows whose values lie near the ends of the doubles' range, whose deviation is
  // far below their largest (its square, as judged, could leave the normal doubles) or whose
  // values nearly cancel are left to be judged.
  bool certainlyInlier(double v, std::size_t id, double largest, std::uint32_t n, double f) const {
    if (scale == 0 || !(largest >= 0x1p-900 && largest <= 0x1p+1020) || !(largest * scale >= 0x1p-200))
      return false;
    const RoughTerms& t = windows[id];
    const double count = static_cast<double>(n);
    const double mean = t.sum / count, error = 2e-9 * t.magnitudes / count;
    const double sumHigh = (std::fabs(t.sum) + 2e-9 * t.magnitudes) * scale * (1 + 1e-9);
    const double centred = t.squares * (1 - 2e-9) - sumHigh * sumHigh / count * (1 + 1e-9);
    if (!(centred > 0)) return false;
    const double deviation = std::sqrt(centred / count) * (1 - 1e-9) / scale;
    if (!(deviation >= largest * 0x1p-60)) return false;
    const double lhs = (std::fabs(v - mean) + error + 1e-9 * largest) * (1 + 1e-9);
    const double rhs = f * deviation * (1 - 1e-9);
    return lhs <= rhs && std::isfinite(rhs);
  }
};

// Lazy limbs with the span outside which every limb is zero. Values of one size fill a few
// limbs wherever the image's other values put the unit, so a sum's work is the span its own
// values take, not the whole range of the image's values.
struct LimbSpan {
  int low = 0, high = 0;  // limbs [low, high) may be nonzero

  bool empty() const { return low >= high; }
  void cover(int from, int to) {
    if (empty()) {
      low = from;
      high = to;
    } else {
      low = std::min(low, from);
      high = std::max(high, to);
    }
  }
  // Moves the ends in past limbs that came back to zero.
  void shrink(const std::int64_t* limbs) {
    while (low < high && limbs[low] == 0) ++low;
    while (high > low && limbs[high - 1] == 0) --high;
  }
  void clear(std::int64_t* limbs) {
    if (!empty()) std::fill(limbs + low, limbs + high, 0);
    low = high = 0;
  }
};

// Sums of values that need at most this many limbs are kept whole, as the spans would save
// little.
constexpr int kFewLimbs = 6;

// The first limb of the squares' limbs that addSquare touches for v (v not zero).
int squareLimb(double v, const FixedPoint& point) {
  OnPoint p;
  onPoint(v, point, p);
  return (2 * p.position) >> 5;
}

// Where a window's sum spans more limbs than this, its mean and deviation are first taken from
// the top limbs alone, with a bound on what the rest can add.
constexpr int kHeadLimbs = 5;

using Wide = unsigned __int128;

// The lazy limbs limbs[0 .. count) carried: the magnitude's 32-bit digits, least first (at most
// count + 2), their number without zeros on top, and the sign.
int carriedDigits(const std::int64_t* limbs, int count, std::uint32_t* digits, bool& negative) {
  __int128 carry = 0;
  int len = 0;
  for (int i = 0; i < count; ++i) {
    const __int128 t = static_cast<__int128>(limbs[i]) + carry;
    digits[len++] = static_cast<std::uint32_t>(static_cast<Wide>(t));
    carry = t >> 32;  // arithmetic: a negative sum carries -1s up
  }
  while (carry != 0 && carry != -1) {
    digits[len++] = static_cast<std::uint32_t>(static_cast<Wide>(carry));
    carry >>= 32;
  }
  negative = carry == -1;
  if (negative) {
    std::uint64_t add = 1;
    for (int j = 0; j < len; ++j) {
      const std::uint64_t t = static_cast<std::uint64_t>(~digits[j]) + add;
      digits[j] = static_cast<std::uint32_t>(t);
      add = t >> 32;
    }
    if (add != 0) digits[len++] = static_cast<std::uint32_t>(add);
  }
  while (len > 0 && digits[len - 1] == 0) --len;
  return len;
}

int bitLength(const std::uint32_t* digits, int len) {
  return len == 0 ? 0 : 32 * (len - 1) + static_cast<int>(std::bit_width(digits[len - 1]));
}

// The digits' value / 2^k rounded down (below 2^128).
Wide bitsFrom(const std::uint32_t* digits, int len, int k) {
  const int whole = k >> 5, part = k & 31;
  Wide out = 0;
  for (int i = whole; i < len; ++i) {
    const int at = 32 * (i - whole) - part;
    if (at >= 128) break;
    out |= at >= 0 ? static_cast<Wide>(digits[i]) << at : static_cast<Wide>(digits[i]) >> -at;
  }
  return out;
}

// The digits' value / 2^k rounded down, k = the bits past the top `keep` (keep below 128).
Wide topBits(const std::uint32_t* digits, int len, int keep, int& k) {
  k = std::max(bitLength(digits, len) - keep, 0);
  return bitsFrom(digits, len, k);
}

// x / 2^by rounded down, and rounded up.
Wide shiftedDown(Wide x, int by) { return by >= 128 ? 0 : x >> by; }
Wide shiftedUp(Wide x, int by) {
  if (by == 0) return x;
  if (by >= 128) return x != 0 ? 1 : 0;
  return (x >> by) + ((x & ((Wide{1} << by) - 1)) != 0 ? 1 : 0);
}

// x / n rounded down and its remainder, n not zero: the processor's own division of 128 by
// 64 bits where it has one (the high half's remainder keeps its quotient within 64 bits), else
// 64-bit divisions of 32-bit digits; a 128-bit division is a call taking several times as long.
Wide dividedBySmall(Wide x, std::uint32_t n, std::uint32_t& remainder) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  const auto high = static_cast<std::uint64_t>(x >> 64);
  std::uint64_t low = static_cast<std::uint64_t>(x), r = high % n;
  const std::uint64_t qHigh = high / n;
  __asm__("divq %[n]" : "+a"(low), "+d"(r) : [n] "r"(static_cast<std::uint64_t>(n)) : "cc");
  remainder = static_cast<std::uint32_t>(r);
  return static_cast<Wide>(qHigh) << 64 | low;
#else
  std::uint64_t r = 0;
  Wide q = 0;
  for (int shift = 96; shift >= 0; shift -= 32) {
    const std::uint64_t t = (r << 32) | static_cast<std::uint32_t>(x >> shift);
    q = (q << 32) | (t / n);
    r = t % n;
  }
  remainder = static_cast<std::uint32_t>(r);
  return q;
#endif
}

// ceil(n / 2^k): what n units of the lowest kept limb are in units of 2^k of them.
Wide slackOf(std::uint32_t n, int k) { return k >= 32 ? 1 : shiftedUp(n, k); }

// (-1)^negative x x 2^exponent rounded once.
double roundedWide(Wide x, bool negative, long long exponent) {
  if (x == 0) return negative ? -0.0 : 0.0;
  const auto high = static_cast<std::uint64_t>(x >> 64);
  const int length =
      high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
  const long long lead = exponent + length - 1;  // the exponent of the top bit
  if (lead >= -1022 && lead < 1023) {
    // A normal double: its bits made directly from the top 64 and whether any below is set.
    const bool sticky = length > 64 && (x & ((Wide{1} << (length - 64)) - 1)) != 0;
    const std::uint64_t top = length > 64 ? static_cast<std::uint64_t>(x >> (length - 64))
                                          : static_cast<std::uint64_t>(x) << (64 - length);
    std::uint64_t kept = top >> 11;
    const std::uint64_t rest = top & 0x7ff;
    long long e = lead;
    if (rest > 0x400 || (rest == 0x400 && (sticky || (kept & 1) != 0))) ++kept;
    if ((kept >> 53) != 0) {
      kept >>= 1;
      ++e;
    }
    return std::bit_cast<double>((static_cast<std::uint64_t>(negative) << 63) |
                                 (static_cast<std::uint64_t>(e + 1023) << 52) |
                                 (kept & ((std::uint64_t{1} << 52) - 1)));
  }
  const std::array<std::uint32_t, 4> digits{
      static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x >> 32), static_cast<std::uint32_t>(x >> 64),
      static_cast<std::uint32_t>(x >> 96)};
  return roundedToDouble(digits.data(), 4, negative, exponent, false);
}
double roundedSigned(__int128 x, long long exponent) {
  return x < 0 ? roundedWide(-static_cast<Wide>(x), true, exponent)
               : roundedWide(static_cast<Wide>(x), false, exponent);
}

bool sameBits(double x, double y) {
  return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

// A 256-bit unsigned integer, enough for the square of a 120-bit sum: 64-bit words, least first.
struct Wide256 {
  std::array<std::uint64_t, 4> w{};

  static Wide256 of(Wide x) {
    return {{static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(x >> 64), 0, 0}};
  }
  static Wide256 product(Wide a, Wide b) {
    Wide256 out;
    const std::array<std::uint64_t, 2> x{static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(a >> 64)},
        y{static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(b >> 64)};
    for (int i = 0; i < 2; ++i) {
      Wide carry = 0;
      for (int j = 0; j < 2; ++j) {
        const Wide t = static_cast<Wide>(x[i]) * y[j] + out.w[i + j] + carry;
        out.w[i + j] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
      }
      out.w[i + 2] = static_cast<std::uint64_t>(carry);
    }
    return out;
  }
  Wide256 times(std::uint32_t n) const {
    Wide256 out;
    Wide carry = 0;
    for (int i = 0; i < 4; ++i) {
      const Wide t = static_cast<Wide>(w[i]) * n + carry;
      out.w[i] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
    return out;
  }
  int bitLength() const {
    for (int i = 3; i >= 0; --i)
      if (w[i] != 0) return 64 * i + static_cast<int>(std::bit_width(w[i]));
    return 0;
  }
  Wide low128() const { return static_cast<Wide>(w[1]) << 64 | w[0]; }
  Wide256 plus(const Wide256& o) const {
    Wide256 out;
    Wide carry = 0;
    for (int i = 0; i < 4; ++i) {
      const Wide t = static_cast<Wide>(w[i]) + o.w[i] + carry;
      out.w[i] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
    return out;
  }
  Wide256 minus(const Wide256& o) const {  // o <= this
    Wide256 out;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint64_t t = w[i] - o.w[i] - borrow;
      borrow = (w[i] < o.w[i] || (w[i] == o.w[i] && borrow != 0)) ? 1 : 0;
      out.w[i] = t;
    }
    return out;
  }
  bool less(const Wide256& o) const {
    for (int i = 3; i >= 0; --i)
      if (w[i] != o.w[i]) return w[i] < o.w[i];
    return false;
  }
  // this / 2^by rounded down, or up.
  Wide256 shifted(int by, bool up) const {
    if (by <= 0) return *this;
    Wide256 out;
    bool lost = false;
    const int words = by / 64, bits = by % 64;
    for (int i = 0; i < 4; ++i) {
      if (i < words) lost |= w[i] != 0;
      if (i == words && bits > 0) lost |= (w[i] & ((std::uint64_t{1} << bits) - 1)) != 0;
    }
    for (int i = 0; i < 4; ++i) {
      const int from = i + words;
      if (from >= 4) break;
      std::uint64_t v = w[from] >> bits;
      if (bits > 0 && from + 1 < 4) v |= w[from + 1] << (64 - bits);
      out.w[i] = v;
    }
    return up && lost ? out.plus(of(1)) : out;
  }
};

// As topBits, the top `keep` bits (keep up to 224) into 256 bits.
Wide256 topBits256(const std::uint32_t* digits, int len, int keep, int& k) {
  const int length = len == 0 ? 0 : 32 * (len - 1) + static_cast<int>(std::bit_width(digits[len - 1]));
  k = std::max(length - keep, 0);
  std::array<std::uint32_t, 9> taken{};
  const int whole = k >> 5, part = k & 31;
  for (int i = whole, j = 0; i < len && j < 9; ++i, ++j) {
    taken[static_cast<std::size_t>(j)] = digits[i] >> part;
    if (part > 0 && i + 1 < len) taken[static_cast<std::size_t>(j)] |= digits[i + 1] << (32 - part);
  }
  Wide256 out;
  for (int i = 0; i < 4; ++i)
    out.w[static_cast<std::size_t>(i)] =
        taken[static_cast<std::size_t>(2 * i)] |
        static_cast<std::uint64_t>(taken[static_cast<std::size_t>(2 * i + 1)]) << 32;
  return out;
}

// round(x 2^exponent) for every x within `slack` of the integer whose magnitude has the digits
// given, where all of them round alike.
bool settledDigits(const std::uint32_t* digits, int len, bool negative, std::uint32_t slack,
                   long long exponent, double& out) {
  if (slack == 0) {
    out = roundedToDouble(digits, len, negative, exponent, false);
    return true;
  }
  int k = 0;
  const Wide top = topBits(digits, len, 120, k), by = slackOf(slack, k);
  if (top <= by) return false;
  out = roundedWide(top - by, negative, exponent + k);
  return sameBits(out, roundedWide(top + 1 + by, negative, exponent + k));
}

// The mean and the centred sum of judge below from the top limbs of a wide window's sums: the
// n values put at most n (2^32 - 1) into a lazy limb, so the limbs below the top ones add less
// than n of the lowest kept. The sums are then known to lie in a range, taken from their top
// bits in 128-bit integers with each end rounded outwards; rounding keeps the order, so where
// the ends of a result's range round alike, the exact result rounds to the same. False where
// they do not (values nearly equal, a tie, a sum that nearly cancels): the whole sums decide.
bool judgeFromTopLimbs(const std::int64_t* sum, LimbSpan sumSpan, const std::int64_t* squares,
                       LimbSpan squareSpan, const FixedPoint& point, double first, int shift, std::uint32_t n,
                       double& offsets, double& centred) {
  const int cut = sumSpan.high - kHeadLimbs, squareCut = 2 * cut;
  constexpr int kMostSquareLimbs = 2 * kHeadLimbs + 8;
  if (squareSpan.high - squareCut > kMostSquareLimbs || squareSpan.high <= squareCut) return false;
  std::array<std::uint32_t, kHeadLimbs + 2> s{};
  std::array<std::uint32_t, kMostSquareLimbs + 2> q{};
  bool sNegative = false, qNegative = false;
  const int sLen = carriedDigits(sum + cut, kHeadLimbs, s.data(), sNegative);
  const int qLen = carriedDigits(squares + squareCut, squareSpan.high - squareCut, q.data(), qNegative);
  if (qNegative) return false;
  // |S| / 2^k and n first / 2^k, S the sum in units of the lowest kept limb, k such that each
  // has 120 bits at most.
  const Dyadic d = dyadicOf(first);
  const Wide nf = static_cast<Wide>(d.m) * n;
  const auto nfHigh = static_cast<std::uint64_t>(nf >> 64);
  const int nfBits =
      nfHigh != 0 ? 64 + std::bit_width(nfHigh) : std::bit_width(static_cast<std::uint64_t>(nf));
  const long long firstBits = first == 0 ? 0 : d.q - (point.unit + 32LL * cut) + nfBits;
  const int k = static_cast<int>(std::max<long long>({bitLength(s.data(), sLen) - 120, firstBits - 120, 0}));
  const Wide top = bitsFrom(s.data(), sLen, k), slack = slackOf(n, k);
  if (top <= slack) return false;
  const Wide sLow = top - slack, sHigh = top + 1 + slack;
  const long long e = point.unit + 32LL * cut + k;
  Wide fLow = 0, fHigh = 0;
  if (first != 0) {
    if (d.q >= e) {
      fLow = fHigh = nf << (d.q - e);
    } else {
      fLow = shiftedDown(nf, static_cast<int>(std::min<long long>(e - d.q, 128)));
      fHigh = fLow + 1;
    }
  }
  auto signedOf = [](Wide x, bool negative) {
    return negative ? -static_cast<__int128>(x) : static_cast<__int128>(x);
  };
  // S - n first lies from its lowest S less its highest n first to the other way round.
  const __int128 dLow =
      signedOf(sNegative ? sHigh : sLow, sNegative) - signedOf(first < 0 ? fLow : fHigh, first < 0);
  const __int128 dHigh =
      signedOf(sNegative ? sLow : sHigh, sNegative) - signedOf(first < 0 ? fHigh : fLow, first < 0);
  offsets = roundedSigned(dLow, e + shift);
  if (!sameBits(offsets, roundedSigned(dHigh, e + shift))) return false;
  // n sum v^2 - (sum v)^2 from the top 120 bits of |S| and the top 220 of the squares' sum Q,
  // in units of 2^c of the squares' lowest kept limb: enough for values nearly equal too.
  int ks = 0, kq = 0;
  const Wide st = topBits(s.data(), sLen, 120, ks), sSlack = slackOf(n, ks);
  const Wide256 qt = topBits256(q.data(), qLen, 220, kq), qSlack = Wide256::of(slackOf(n, kq));
  const Wide256 squareLow = st > sSlack ? Wide256::product(st - sSlack, st - sSlack) : Wide256(),
                squareHigh = Wide256::product(st + 1 + sSlack, st + 1 + sSlack);
  const Wide256 weightedLow = (qSlack.less(qt) ? qt.minus(qSlack) : Wide256()).times(n),
                weightedHigh = qt.plus(qSlack).plus(Wide256::of(1)).times(n);
  const int c = std::max(2 * ks, kq);
  const Wide256 lowWeighted = weightedLow.shifted(c - kq, false),
                highSquare = squareHigh.shifted(c - 2 * ks, true);
  if (lowWeighted.less(highSquare)) return false;
  const Wide256 lowX = lowWeighted.minus(highSquare),
                highX = weightedHigh.shifted(c - kq, true).minus(squareLow.shifted(c - 2 * ks, false));
  // Divided by n from their top 126 bits, the lower cut down and the higher up: two 128-bit
  // divisions, and the quotients still hold some 95 bits.
  const int by = std::max(highX.bitLength() - 126, 0);
  const Wide lowTop = lowX.shifted(by, false).low128(), highTop = highX.shifted(by, true).low128();
  const long long exponent = 2LL * (point.unit + shift) + 64LL * cut + c + by;
  std::uint32_t remainder = 0;
  centred = roundedWide(dividedBySmall(lowTop, n, remainder), false, exponent);
  const Wide highQuotient = dividedBySmall(highTop, n, remainder);
  return sameBits(centred, roundedWide(highQuotient + (remainder != 0 ? 1 : 0), false, exponent));
}

// The mean, deviation and bound of a window from its exact sums. They are taken in the
// window's own unit, the image's moved up by whole limbs below which the sums and `first` are
// zero: the same numbers scaled by a power of two, rounded once to the same doubles.
void judgeExactly(WindowStats& s, const std::int64_t* sum, LimbSpan sumSpan, const std::int64_t* squares,
                  LimbSpan squareSpan, const FixedPoint& point, double first, double scale, int shift,
                  std::uint32_t n, double f);

// A window's exact sums read from its values, with the spans of their limbs.
void readWindowSums(const double* image, const Windows& w, const FixedPoint& point, int a, int b,
                    std::vector<std::int64_t>& sum, LimbSpan& sumSpan, std::vector<std::int64_t>& squares,
                    LimbSpan& squareSpan) {
  sum.assign(static_cast<std::size_t>(point.sumLimbs()), 0);
  squares.assign(static_cast<std::size_t>(point.squareLimbs()), 0);
  sumSpan = squareSpan = LimbSpan();
  for (int r = a; r < a + w.hR; ++r)
    for (std::size_t i = at(r, b, w.cols), end = i + w.hC; i < end; ++i) {
      if (image[i] == 0) continue;
      const ValuePieces pieces = piecesOf(image[i], point);
      addPieces(sum.data(), pieces);
      addSquare(squares.data(), image[i], point, 1);
      const int q = squareLimb(image[i], point);
      sumSpan.cover(pieces.at, pieces.at + 3);
      squareSpan.cover(q, q + 5);
    }
  sumSpan.shrink(sum.data());
  squareSpan.shrink(squares.data());
}

// The window (a, b) judged from its running sums, whose limbs below `floor` (0 or more) were
// not kept: from their top limbs where those are kept, else from sums read again.
void judge(WindowStats& s, const std::int64_t* sum, LimbSpan sumSpan, const std::int64_t* squares,
           LimbSpan squareSpan, int floor, const double* image, const Windows& w, int a, int b,
           const FixedPoint& point, double largest, double f, WindowHead* head) {
  const double first = image[at(a, b, w.cols)];
  const std::uint32_t n = w.values();
  const int cut = sumSpan.high - kHeadLimbs;
  if (head) {
    head->cut = std::clamp(cut, 0, point.sumLimbs() - WindowHead::kLimbs);
    head->whole = floor == 0 && (sumSpan.empty() || head->cut <= sumSpan.low);
    std::copy(sum + head->cut, sum + head->cut + WindowHead::kLimbs, head->limbs.begin());
    if (head->cut < floor) head->cut = -1;  // limbs it would need were not kept
  }
  const double scale = spreadScale(largest);
  const int shift = scale == 1 ? 0 : std::ilogb(scale);
  const double count = static_cast<double>(n);
  double offsets = 0, centred = 0;
  const bool kept = floor > 0 ? cut >= floor : sumSpan.high - sumSpan.low > kHeadLimbs;
  if (kept &&
      judgeFromTopLimbs(sum, sumSpan, squares, squareSpan, point, first, shift, n, offsets, centred)) {
    const double mean = first * scale + offsets / count;
    s.mean = scale == 1 ? mean : mean / scale;
    const double deviation = std::sqrt(centred / count) / scale;
    s.bound = f * deviation;
    s.moves = deviation > 1e-12;
    return;
  }
  if (floor > 0) {
    std::vector<std::int64_t> wholeSum, wholeSquares;
    LimbSpan wholeSumSpan, wholeSquareSpan;
    readWindowSums(image, w, point, a, b, wholeSum, wholeSumSpan, wholeSquares, wholeSquareSpan);
    judgeExactly(s, wholeSum.data(), wholeSumSpan, wholeSquares.data(), wholeSquareSpan, point, first, scale,
                 shift, n, f);
    return;
  }
  judgeExactly(s, sum, sumSpan, squares, squareSpan, point, first, scale, shift, n, f);
}

void judgeExactly(WindowStats& s, const std::int64_t* sum, LimbSpan sumSpan, const std::int64_t* squares,
                  LimbSpan squareSpan, const FixedPoint& point, double first, double scale, int shift,
                  std::uint32_t n, double f) {
  const double count = static_cast<double>(n);
  int low = std::numeric_limits<int>::max();
  if (!sumSpan.empty()) low = sumSpan.low;
  if (!squareSpan.empty()) low = std::min(low, squareSpan.low / 2);
  if (first != 0) low = std::min(low, piecesOf(first, point).at);
  if (low == std::numeric_limits<int>::max()) low = 0;
  FixedPoint local = point;
  local.unit += 32 * low;
  const WideInteger total = WideInteger::fromLimbs(sum + low, std::max(sumSpan.high - low, 0));
  const double mean =
      first * scale +
      total.minus(WideInteger::ofValue(first, local).times(n)).toDouble(local.unit + shift) / count;
  s.mean = scale == 1 ? mean : mean / scale;
  const WideInteger weighted =
      WideInteger::fromLimbs(squares + 2 * low, std::max(squareSpan.high - 2 * low, 0)).times(n);
  const double centred = centredSum(total, weighted, n, 2LL * (local.unit + shift));
  const double deviation = std::sqrt(centred / count) / scale;
  s.bound = f * deviation;
  s.moves = deviation > 1e-12;
}

// m, s and t of every window marked `changed`; false when the break ends the work.
bool judgeWindows(const double* image, const Windows& w, const FixedPoint& point, double f,
                  const std::vector<char>& changed, std::vector<WindowStats>& stats, WindowHead* heads,
                  std::vector<double> largest) {
  const int l1 = point.sumLimbs(), l2 = point.squareLimbs();
  // Where the image's values need few limbs the spans are all of them, and not kept.
  const bool spans = l1 > kFewLimbs;
  if (largest.empty() && (spans || needsScales(image, at(w.rows, 0, w.cols)))) largest = windowLargest(image, w);
  // The columns' parts of the windows of one row of windows, moved down a row at a time.
  std::vector<std::int64_t> colSum(static_cast<std::size_t>(w.cols) * l1),
      colSquares(static_cast<std::size_t>(w.cols) * l2);
  const LimbSpan allSums{0, l1}, allSquares{0, l2};
  std::vector<LimbSpan> colSumSpan(w.cols, spans ? LimbSpan() : allSums),
      colSquareSpan(w.cols, spans ? LimbSpan() : allSquares);
  std::vector<int> colBad(w.cols);
  auto take = [&](int r, int sign) {
    for (int c = 0; c < w.cols; ++c) {
      const std::size_t i = at(r, c, w.cols);
      const double v = image[i];
      if (!std::isfinite(v)) {
        colBad[c] += sign;
        continue;
      }
      if (v == 0) continue;
      std::int64_t* sum = &colSum[static_cast<std::size_t>(c) * l1];
      std::int64_t* squares = &colSquares[static_cast<std::size_t>(c) * l2];
      const ValuePieces pieces = piecesOf(v, point);
      if (spans) {
        const int q = squareLimb(v, point);
        colSumSpan[c].cover(pieces.at, pieces.at + 3);
        colSquareSpan[c].cover(q, q + 5);
      }
      if (sign > 0) {
        addPieces(sum, pieces);
      } else {
        subtractPieces(sum, pieces);
      }
      addSquare(squares, v, point, sign);
      if (spans && sign < 0) {
        colSumSpan[c].shrink(sum);
        colSquareSpan[c].shrink(squares);
      }
    }
  };
  std::vector<std::int64_t> sum(l1), squares(l2);
  LimbSpan sumSpan, squareSpan;
  for (int a = 0; a < w.down; ++a) {
    if (brokenOff()) return false;
    if (a == 0) {
      for (int r = 0; r < w.hR; ++r) take(r, 1);
    } else {
      take(a - 1, -1);
      take(a + w.hR - 1, 1);
    }
    // A row none of whose windows is to be judged needs only its columns moved down.
    if (std::none_of(changed.begin() + static_cast<std::ptrdiff_t>(w.of(a, 0)),
                     changed.begin() + static_cast<std::ptrdiff_t>(w.of(a, 0) + w.across), [](char c) { return c != 0; }))
      continue;
    sumSpan.clear(sum.data());
    squareSpan.clear(squares.data());
    if (!spans) {
      sumSpan = allSums;
      squareSpan = allSquares;
    }
    // The windows of this row judge from their top limbs: none needs the limbs of its sums
    // below kHeadLimbs - 1 under its largest value's (unless its sum cancels there), so the
    // row's running sums keep those from the lowest such limb of the row up (the columns' keep
    // all of them). Lazy limbs do not carry: the limbs kept are exact.
    int floor = 0;
    if (spans) {
      int lowest = std::numeric_limits<int>::max();
      for (int b = 0; b < w.across; ++b)
        if (const double x = largest[w.of(a, b)]; x > 0)
          lowest = std::min(lowest, (std::ilogb(x) - point.unit) >> 5);
      if (lowest != std::numeric_limits<int>::max()) floor = std::max(lowest - (kHeadLimbs - 1), 0);
    }
    int bad = 0;
    auto column = [&](int c, int sign) {
      const std::int64_t* s = &colSum[static_cast<std::size_t>(c) * l1];
      const std::int64_t* q = &colSquares[static_cast<std::size_t>(c) * l2];
      const LimbSpan cs{std::max(colSumSpan[c].low, floor), colSumSpan[c].high},
          qs{std::max(colSquareSpan[c].low, 2 * floor), colSquareSpan[c].high};
      if (!cs.empty()) {
        for (int i = cs.low; i < cs.high; ++i) sum[i] += sign * s[i];
        sumSpan.cover(cs.low, cs.high);
        if (spans && sign < 0) sumSpan.shrink(sum.data());
      }
      if (!qs.empty()) {
        for (int i = qs.low; i < qs.high; ++i) squares[i] += sign * q[i];
        squareSpan.cover(qs.low, qs.high);
        if (spans && sign < 0) squareSpan.shrink(squares.data());
      }
      bad += sign * colBad[c];
    };
    for (int c = 0; c < w.hC; ++c) column(c, 1);
    for (int b = 0; b < w.across; ++b) {
      if (b > 0) {
        column(b - 1, -1);
        column(b + w.hC - 1, 1);
      }
      const std::size_t id = w.of(a, b);
      if (!changed[id]) continue;
      WindowStats& s = stats[id];
      s = WindowStats();
      if (bad > 0) continue;
      judge(s, sum.data(), sumSpan, squares.data(), squareSpan, floor, image, w, a, b, point,
            largest.empty() ? 0.0 : largest[id], f, heads ? &heads[id] : nullptr);
    }
  }
  return true;
}

// Inliers of one window by reading its values.
void inliersOfWindow(const double* image, const Windows& w, const FixedPoint& point, int a, int b,
                     std::vector<std::int64_t>& limbs, WindowStats& s) {
  std::fill(limbs.begin(), limbs.end(), 0);
  long long inliers = 0;
  for (int r = a; r < a + w.hR; ++r)
    for (std::size_t i = at(r, b, w.cols), end = i + w.hC; i < end; ++i) {
      // Without a branch: about as many values are in as out.
      const std::int64_t in = -static_cast<std::int64_t>(inlier(image[i], s));
      const ValuePieces p = piecesOf(image[i], point);
      for (int j = 0; j < 3; ++j) limbs[p.at + j] += p.pieces[j] & in;
      inliers -= in;
    }
  const double count = static_cast<double>(inliers);
  s.inliers = static_cast<std::uint32_t>(inliers);
  s.inlierMean =
      count > 0 ? WideInteger::fromLimbs(limbs.data(), point.sumLimbs()).toDouble(point.unit) / count : 0;
  s.inliersKnown = true;
}

// What a window's outliers take from its sum as judged: the top limbs of the inliers' sum,
// their count and how many of the outliers put something below the cut. False where an
// outlier reaches above the head (a sum that cancelled there): the window is then read.
class OutlierTally {
 public:
  OutlierTally(const FixedPoint& point, const WindowHead& head)
      : point_(point),
        cut_(head.cut),
        whole_(head.whole),
        small_(std::ldexp(1.0, point.unit + 32 * head.cut)),
        limbs_(head.limbs) {}

  // Whether what the outliers put below the cut is needed (else groups may be taken whole).
  bool whole() const { return whole_; }

  bool value(double v) {
    ++out_;
    // Outliers below `small_` put nothing at or above the cut: they are only counted.
    if (std::fabs(v) < small_) {
      below_ += v != 0;
      return true;
    }
    const ValuePieces p = piecesOf(v, point_);
    bool cut = false;
    for (int j = 0; j < 3; ++j) {
      const std::int64_t piece = p.pieces[static_cast<std::size_t>(j)];
      const int l = p.at + j - cut_;
      if (l >= WindowHead::kLimbs && piece != 0) return false;
      if (l >= 0 && l < WindowHead::kLimbs) limbs_[static_cast<std::size_t>(l)] -= piece;
      cut |= l < 0 && piece != 0;
    }
    below_ += cut;
    return true;
  }

  // `count` outliers whose pieces summed are `sums`, limbs base .. base + kGroupLimbs - 1, what
  // they put below base left out; only where the head is not whole. The limbs above the head
  // must sum to zero: the inliers' limbs there are then zero as the window's are.
  static constexpr int kGroupLimbs = 6;
  bool group(std::uint32_t count, const std::int64_t* sums, int base) {
    if (base > cut_) return false;
    out_ += count;
    // sums[l] is limb base + l: the head's limbs from sums[cut - base] up, nothing above them.
    const int from = cut_ - base;
    for (int l = from + WindowHead::kLimbs; l < kGroupLimbs; ++l)
      if (sums[l] != 0) return false;
    for (int l = from; l < std::min(from + WindowHead::kLimbs, kGroupLimbs); ++l)
      limbs_[static_cast<std::size_t>(l - from)] -= sums[l];
    return true;
  }

  // The inliers' mean into s; false where the top limbs do not settle their sum's rounding.
  bool settle(const Windows& w, WindowStats& s) const {
    const std::uint32_t inliers = w.values() - out_;
    // What the inliers put below the cut: less than one of its unit each, and where the whole
    // sum has nothing there, the outliers' part of it with the sign turned.
    const std::uint32_t slack = whole_ ? std::min(below_, inliers) : inliers;
    double sum = 0;
    if (inliers > 0) {
      std::array<std::uint32_t, WindowHead::kLimbs + 2> digits{};
      bool negative = false;
      const int len = carriedDigits(limbs_.data(), WindowHead::kLimbs, digits.data(), negative);
      if (!settledDigits(digits.data(), len, negative, slack, point_.unit + 32LL * cut_, sum)) return false;
    }
    s.inliers = inliers;
    s.inlierMean = inliers > 0 ? sum / static_cast<double>(inliers) : 0;
    s.inliersKnown = true;
    return true;
  }

 private:
  const FixedPoint& point_;
  int cut_;
  bool whole_;
  double small_;
  std::array<std::int64_t, WindowHead::kLimbs> limbs_;
  std::uint32_t out_ = 0, below_ = 0;
};

// Inliers of one window from its sum as judged less its outliers, which are few where the
// values spread far; false where that does not settle (the window is then read). The inliers'
// limbs below the cut add less than one of the lowest kept each. `outliers(tally)` gives the
// tally every value of the window that is not an inlier, ending false as soon as it does.
template <typename Outliers>
bool inliersFromHead(const Windows& w, const FixedPoint& point, const WindowHead& head, Outliers outliers,
                     WindowStats& s) {
  if (head.cut < 0) return false;
  OutlierTally tally(point, head);
  return outliers(tally) && tally.settle(w, s);
}

// The outliers of the window (a, b), its values read one by one.
auto outliersRead(const double* image, const Windows& w, int a, int b, const WindowStats& s) {
  return [=, &w, &s](OutlierTally& tally) {
    for (int r = a; r < a + w.hR; ++r)
      for (std::size_t i = at(r, b, w.cols), end = i + w.hC; i < end; ++i)
        if (!inlier(image[i], s) && !tally.value(image[i])) return false;
    return true;
  };
}

// Each column's part of one row of windows in the order of its values, moved down a row by
// taking one value out and putting one in: a window's outliers are then the ends of its
// columns (its inliers are one interval of values), and those at the top end are taken from
// sums of each column's values from the top down, made as far down as a window asks. Values
// are kept as keys whose unsigned order is that of the doubles (-0 below +0, which every
// window judges alike).
class SortedColumns {
 public:
  SortedColumns(const Windows& w, const FixedPoint& point)
      : w_(w),
        point_(point),
        keys_(static_cast<std::size_t>(w.cols) * w.hR),
        sums_(static_cast<std::size_t>(w.cols) * (w.hR + 1) * kLimbs),
        made_(static_cast<std::size_t>(w.cols)),
        base_(static_cast<std::size_t>(w.cols)),
        near_(static_cast<std::size_t>(w.cols)) {}

  // Makes the columns those of the windows of row a: slid down from the row they hold where
  // that is near, else sorted afresh.
  void moveTo(const double* image, int a) {
    if (row_ >= 0 && a >= row_ && a - row_ <= slideRows()) {
      for (; row_ < a; ++row_)
        for (int c = 0; c < w_.cols; ++c)
          replace(c, keyOf(image[at(row_, c, w_.cols)]), keyOf(image[at(row_ + w_.hR, c, w_.cols)]));
      return;
    }
    for (int c = 0; c < w_.cols; ++c) {
      std::uint64_t* column = &keys_[static_cast<std::size_t>(c) * w_.hR];
      for (int r = 0; r < w_.hR; ++r) column[r] = keyOf(image[at(a + r, c, w_.cols)]);
      std::sort(column, column + w_.hR);
    }
    std::fill(made_.begin(), made_.end(), w_.hR + 1);  // no sums made yet
    row_ = a;
  }

  // What moving to row a costs, in about the units of a value read.
  double costTo(int a) const {
    if (row_ >= 0 && a >= row_ && a - row_ <= slideRows()) return (a - row_) * slideCost(w_);
    return sortCost(w_);
  }
  static double sortCost(const Windows& w) {
    return static_cast<double>(w.cols) * w.hR * std::bit_width(static_cast<unsigned>(w.hR));
  }
  static long long bytes(const Windows& w) {
    return static_cast<long long>(w.cols) *
           (static_cast<long long>(w.hR) * sizeof(std::uint64_t) +
            static_cast<long long>(w.hR + 1) * kLimbs * sizeof(std::int64_t) + 3 * sizeof(int));
  }
  // Sliding down a row shifts half of each column, a few values to a value read; a window
  // looks at both ends of each of its columns.
  static double slideCost(const Windows& w) { return static_cast<double>(w.cols) * w.hR / 8; }
  static double windowCost(const Windows& w) { return 4.0 * w.hC; }

  // The outliers of the window in column b of the row held, its inliers the values from
  // `first` to `last` (lastInlier's ends).
  auto outliers(int b, double first, double last) {
    // Zeros of either sign are inliers together.
    const std::uint64_t lowKey = keyOf(first == 0 ? -0.0 : first), highKey = keyOf(last == 0 ? 0.0 : last);
    return [this, b, lowKey, highKey](OutlierTally& tally) {
      for (int c = b; c < b + w_.hC; ++c) {
        const std::uint64_t* column = &keys_[static_cast<std::size_t>(c) * w_.hR];
        // Outliers below the inliers are rare where the values spread: most columns show so
        // at their first value.
        const int under = column[0] >= lowKey ? 0 : firstAbove(column, lowKey - 1);
        const int over = firstAboveNear(c, highKey);
        for (int i = 0; i < under; ++i)
          if (!tally.value(valueOf(column[i]))) return false;
        if (over == w_.hR) continue;
        if (!tally.whole() && madeDownTo(c, over)) {
          const std::int64_t* sums = &sums_[(static_cast<std::size_t>(c) * (w_.hR + 1) + over) * kLimbs];
          if (!tally.group(static_cast<std::uint32_t>(w_.hR - over), sums, base_[c])) return false;
          continue;
        }
        for (int i = over; i < w_.hR; ++i)
          if (!tally.value(valueOf(column[i]))) return false;
      }
      return true;
    };
  }

 private:
  static constexpr int kLimbs = OutlierTally::kGroupLimbs;

  // Past this many rows, sorting afresh costs less than sliding.
  int slideRows() const { return 8 * std::bit_width(static_cast<unsigned>(w_.hR)); }

  // The first index of the column whose key is above `key` (hR where none is), without
  // branches on the keys: about half the steps of a search go either way.
  int firstAbove(const std::uint64_t* column, std::uint64_t key) const {
    const std::uint64_t* base = column;
    int n = w_.hR;
    while (n > 1) {
      const int half = n / 2;
      base = base[half - 1] <= key ? base + half : base;
      n -= half;
    }
    return static_cast<int>(base - column) + (*base <= key ? 1 : 0);
  }

  // As firstAbove, walking from where the column's last search ended: neighbouring windows'
  // ends lie close together.
  int firstAboveNear(int c, std::uint64_t key) {
    const std::uint64_t* column = &keys_[static_cast<std::size_t>(c) * w_.hR];
    int i = std::min(near_[static_cast<std::size_t>(c)], w_.hR);
    while (i > 0 && column[i - 1] > key) --i;
    while (i < w_.hR && column[i] <= key) ++i;
    near_[static_cast<std::size_t>(c)] = i;
    return i;
  }

  static std::uint64_t keyOf(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  }
  static double valueOf(std::uint64_t key) {
    return std::bit_cast<double>((key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
  }

  // Makes the sums of column c's values from index i up; false where a value there reaches
  // above the limbs kept (the values are then taken one by one). The limbs kept are those up
  // to the highest the column's largest value touches; each value's pieces below them are
  // left out.
  bool madeDownTo(int c, int i) {
    int& made = made_[static_cast<std::size_t>(c)];
    if (made <= i) return true;
    const std::uint64_t* column = &keys_[static_cast<std::size_t>(c) * w_.hR];
    std::int64_t* sums = &sums_[static_cast<std::size_t>(c) * (w_.hR + 1) * kLimbs];
    int& base = base_[static_cast<std::size_t>(c)];
    if (made > w_.hR) {
      std::fill(sums + static_cast<std::size_t>(w_.hR) * kLimbs,
                sums + static_cast<std::size_t>(w_.hR + 1) * kLimbs, 0);
      made = w_.hR;
      base = std::max(topLimb(valueOf(column[w_.hR - 1])) + 1 - kLimbs, 0);
    }
    for (; made > i; --made) {
      const int j = made - 1;
      const double v = valueOf(column[j]);
      std::int64_t* into = sums + static_cast<std::size_t>(j) * kLimbs;
      std::copy(into + kLimbs, into + 2 * kLimbs, into);
      if (v == 0) continue;
      if (topLimb(v) >= base + kLimbs) return false;
      const ValuePieces p = piecesOf(v, point_);
      for (int k = 0; k < 3; ++k) {
        const int l = p.at + k - base;
        if (l >= 0 && l < kLimbs) into[l] += p.pieces[static_cast<std::size_t>(k)];
      }
    }
    return true;
  }

  // The highest limb a nonzero value's pieces touch.
  int topLimb(double v) const {
    if (v == 0) return 0;
    const ValuePieces p = piecesOf(v, point_);
    return p.pieces[2] != 0 ? p.at + 2 : p.pieces[1] != 0 ? p.at + 1 : p.at;
  }

  // Column c with `gone` taken out and `come` put in, in order. The sums made from the top
  // down stay where both lie below them.
  void replace(int c, std::uint64_t gone, std::uint64_t come) {
    std::uint64_t* column = &keys_[static_cast<std::size_t>(c) * w_.hR];
    std::uint64_t* end = column + w_.hR;
    std::uint64_t* from = std::lower_bound(column, end, gone);
    std::uint64_t* highest = from;  // the highest place that changes
    if (come >= gone) {
      // The values after `gone` up to `come` move down one.
      std::uint64_t* to = std::lower_bound(from + 1, end, come);
      std::move(from + 1, to, from);
      *(to - 1) = come;
      highest = to - 1;
    } else {
      std::uint64_t* to = std::upper_bound(column, from, come);
      std::move_backward(to, from, from + 1);
      *to = come;
    }
    int& made = made_[static_cast<std::size_t>(c)];
    if (highest - column >= made) made = w_.hR + 1;
  }

  const Windows& w_;
  const FixedPoint& point_;
  std::vector<std::uint64_t> keys_;
  // Per column, hR + 1 entries of kLimbs limbs: entry i the sum of the values from index i up.
  std::vector<std::int64_t> sums_;
  std::vector<int> made_, base_, near_;  // the lowest entry made (hR + 1: none), the limb entries start at
  int row_ = -1;
};

// The values v with |v - m| <= t form one interval of doubles (v - m rounds monotonically in
// v): its ends, found from m +- t and moved by single steps to where the test changes.
double lastInlier(const WindowStats& s, double direction) {
  double v = s.mean + direction * s.bound;
  if (inlier(v, s)) {
    for (double next = std::nextafter(v, direction * HUGE_VAL); std::isfinite(next) && inlier(next, s);
         next = std::nextafter(v, direction * HUGE_VAL))
      v = next;
  } else {
    while (!inlier(v, s)) v = std::nextafter(v, -direction * HUGE_VAL);
  }
  return v;
}

// Sums of the values at or below a bound over rectangles of pixels, the pixels put in in the
// order of their values: a two-dimensional Fenwick tree of counts and lazy limbs. Where the
// image's values need few limbs, each node keeps all of them and the sums are exact. Else each
// node keeps the kKept limbs up to the highest its values touch, and drops what its values put
// below them: a rectangle is asked for only the limbs from a cut at or above every such lowest
// kept limb (each value put in lies within the bound its window's cut is taken from), so that
// what it gives there is exact, and the tree's size is that of a few limbs a node whatever the
// range of the image's values.
class ValueOrderSums {
 public:
  static constexpr int kKept = 6;

  // The tree's storage, kept from pass to pass by its owner: a pass then refills memory it has
  // already touched.
  struct Storage {
    std::vector<std::int64_t> nodes;
  };

  ValueOrderSums(int rows, int cols, int limbs, Storage& storage)
      : rows_(rows),
        cols_(cols),
        limbs_(limbs),
        dense_(limbs <= kKept),
        stride_(dense_ ? limbs + 1 : kKept + 2),
        nodes_(storage.nodes) {
    nodes_.assign(at(rows, 0, cols) * stride_, 0);
  }

  static std::size_t nodeBytes(int limbs) {
    return (limbs <= kKept ? limbs + 1 : kKept + 2) * sizeof(std::int64_t);
  }

  bool dense() const { return dense_; }

  // The lowest limb a node keeps, or a rectangle is asked for, where the highest set is `top`.
  int cutBelow(int top) const { return std::clamp(top + 1 - kKept, 0, limbs_ - kKept); }

  void insert(int r, int c, const ValuePieces& v) {
    if (dense_) {
      for (int i = r + 1; i <= rows_; i += i & -i)
        for (int j = c + 1; j <= cols_; j += j & -j) {
          std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
          ++node[0];
          addPieces(node + 1, v);
        }
      return;
    }
    const int top = v.pieces[2] != 0 ? v.at + 2 : v.pieces[1] != 0 ? v.at + 1 : v.pieces[0] != 0 ? v.at : -1;
    const int from = top < 0 ? 0 : cutBelow(top);
    for (int i = r + 1; i <= rows_; i += i & -i)
      for (int j = c + 1; j <= cols_; j += j & -j) {
        std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
        ++node[0];
        if (top >= 0) add(node, v, from);
      }
  }

  // The count and exact sum of the values put in within rows [r0, r1) and columns [c0, c1),
  // into `count` and the limbs `sum` (all the image's limbs, zero on entry), the tree dense.
  // Each prefix holds fewer than 2^31 pixels, and so does the rectangle: the limbs are summed
  // wrapping, and the rectangle's own fit 63 bits.
  void rectangle(int r0, int c0, int r1, int c1, std::int64_t* count, std::uint64_t* sum) const {
    std::array<std::uint64_t, kKept + 1> total{};
    auto prefix = [&](int r, int c, std::uint64_t sign) {
      std::array<std::uint64_t, kKept + 1> prefix{};
      for (int i = r; i > 0; i -= i & -i)
        for (int j = c; j > 0; j -= j & -j) {
          const std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
          for (int l = 0; l < stride_; ++l) prefix[l] += static_cast<std::uint64_t>(node[l]);
        }
      for (int l = 0; l < stride_; ++l) total[l] += sign * prefix[l];
    };
    prefix(r1, c1, 1);
    prefix(r0, c1, ~std::uint64_t{0});
    prefix(r1, c0, ~std::uint64_t{0});
    prefix(r0, c0, 1);
    *count = static_cast<std::int64_t>(total[0]);
    for (int l = 0; l < limbs_; ++l) sum[l] = total[l + 1];
  }

  // As rectangle, the tree not dense: the count added to `count` and the limbs cut .. cut +
  // kKept - 1 of the sum to `head`, each times `sign` (1 or -1), wrapping.
  void rectangleHead(int r0, int c0, int r1, int c1, int cut, std::uint64_t sign, std::int64_t* count,
                     std::uint64_t* head) const {
    std::uint64_t n = 0;
    auto prefix = [&](int r, int c, std::uint64_t by) {
      for (int i = r; i > 0; i -= i & -i)
        for (int j = c; j > 0; j -= j & -j) {
          const std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
          n += by * static_cast<std::uint64_t>(node[0]);
          const std::int64_t from = node[1];
          assert(from <= cut);
          for (int l = cut; l < from + kKept; ++l)
            head[l - cut] += by * static_cast<std::uint64_t>(node[2 + l - from]);
        }
    };
    const std::uint64_t minus = ~std::uint64_t{0} * sign;
    prefix(r1, c1, sign);
    prefix(r0, c1, minus);
    prefix(r1, c0, minus);
    prefix(r0, c0, sign);
    *count += static_cast<std::int64_t>(n);
  }

 private:
  // Adds v, whose highest limb keeps the limbs from `from`, to a node that is not dense: its
  // second entry is the lowest limb it keeps (0 while it is empty, which any value moves up).
  static void add(std::int64_t* node, const ValuePieces& v, int from) {
    std::int64_t& kept = node[1];
    std::int64_t* limbs = node + 2;
    if (from > kept) {
      // A value higher than the node's others: its limbs move down, the lowest dropped.
      const int by = static_cast<int>(from - kept);
      for (int l = 0; l < kKept; ++l) limbs[l] = l + by < kKept ? limbs[l + by] : 0;
      kept = from;
    }
    const int base = static_cast<int>(kept);
    for (int j = 0; j < 3; ++j) {
      const int l = v.at + j - base;
      if (l >= 0) limbs[l] += v.pieces[j];
    }
  }

  int rows_, cols_, limbs_;
  bool dense_;
  int stride_;
  std::vector<std::int64_t>& nodes_;
};

// The finite pixels in the order of their values, kept from pass to pass: only the pixels a
// pass moved are sorted again and merged in.
class ValueOrder {
 public:
  struct Pixel {
    double v;
    std::uint32_t at;
  };

  const std::vector<Pixel>& of(const double* image, std::size_t n) {
    if (!ready_) {
      pixels_.clear();
      for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(image[i])) pixels_.push_back({image[i], static_cast<std::uint32_t>(i)});
      std::sort(pixels_.begin(), pixels_.end(), byValue);
      ready_ = true;
    }
    return pixels_;
  }

  // The order is made again when next asked for; the tree's storage goes too.
  void forget() {
    ready_ = false;
    pixels_ = {};
    tree_ = {};
  }

  ValueOrderSums::Storage& treeStorage() { return tree_; }

  // The pixels `moved` (each once) now hold the values in `image`.
  void update(const double* image, std::size_t n, const std::vector<std::uint32_t>& moved) {
    if (!ready_) return;
    ready_ = false;  // until it is whole again
    movedMark_.resize(n);
    for (const std::uint32_t i : moved) movedMark_[i] = 1;
    std::vector<Pixel> stayed, now;
    stayed.reserve(pixels_.size());
    for (const Pixel& p : pixels_)
      if (!movedMark_[p.at]) stayed.push_back(p);
    for (const std::uint32_t i : moved) {
      movedMark_[i] = 0;
      if (std::isfinite(image[i])) now.push_back({image[i], i});
    }
    std::sort(now.begin(), now.end(), byValue);
    pixels_.clear();
    std::merge(stayed.begin(), stayed.end(), now.begin(), now.end(), std::back_inserter(pixels_), byValue);
    ready_ = true;
  }

 private:
  static bool byValue(const Pixel& x, const Pixel& y) { return x.v < y.v; }

  bool ready_ = false;
  std::vector<Pixel> pixels_;
  std::vector<char> movedMark_;
  ValueOrderSums::Storage tree_;
};

// Puts into `tree` the pixels from `next` on that lie below the probe's value (or at it, for a
// probe of the last inlier); false when the break ends the work.
template <typename Probe>
bool insertUpTo(const Probe& probe, const std::vector<ValueOrder::Pixel>& pixels, const Windows& w,
                const FixedPoint& point, std::size_t& next, ValueOrderSums& tree) {
  constexpr std::size_t kBreakEvery = 4096;
  while (next < pixels.size() && (probe.below ? pixels[next].v < probe.v : pixels[next].v <= probe.v)) {
    if (next % kBreakEvery == 0 && brokenOff()) return false;
    const int r = static_cast<int>(pixels[next].at / static_cast<std::uint32_t>(w.cols));
    const int c = static_cast<int>(pixels[next].at % static_cast<std::uint32_t>(w.cols));
    tree.insert(r, c, piecesOf(pixels[next].v, point));
    ++next;
  }
  return true;
}

// Inliers of the windows `wanted` at once, from the top limbs of their sums (the image's values
// need more limbs than a node keeps in place); false when the break ends the work. The probes
// are taken in order, each window's below its last inlier first.
template <typename Probe>
bool inliersFromTopLimbs(const double* image, const Windows& w, const FixedPoint& point,
                         const std::vector<std::size_t>& wanted, const std::vector<ValueOrder::Pixel>& pixels,
                         const std::vector<Probe>& probes, ValueOrderSums& tree,
                         std::vector<WindowStats>& stats) {
  constexpr int kKept = ValueOrderSums::kKept;
  const int limbs = point.sumLimbs();
  // Every value a window's probes meet lies between the image's smallest and its last inlier,
  // so no limb above that of the larger magnitude of the two is set, in the window's sums or
  // in any node read for it: the window is asked for the kKept limbs up to that one, at or
  // above every node's lowest kept limb. The inliers' limbs below those add less than one of
  // the lowest kept per inlier (each value puts less than 2^32 into a limb and nothing above
  // its own top), and where the two ends of that range round alike, so does the sum.
  // Elsewhere the window is read.
  const double smallest = pixels.empty() ? 0.0 : std::fabs(pixels.front().v);
  std::vector<int> cuts(wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const double largest = std::max(std::fabs(lastInlier(stats[wanted[i]], 1)), smallest);
    const int topBit = largest > 0 ? std::ilogb(largest) - point.unit : 0;
    cuts[i] = tree.cutBelow(std::clamp(topBit, 0, 32 * limbs - 1) >> 5);
  }
  const std::size_t stride = kKept + 1;  // the count, then the limbs
  std::vector<std::uint64_t> sums(wanted.size() * stride);
  std::size_t next = 0;
  constexpr std::size_t kBreakEvery = 4096;
  for (std::size_t p = 0; p < probes.size(); ++p) {
    const Probe& probe = probes[p];
    if (!insertUpTo(probe, pixels, w, point, next, tree)) return false;
    if (p % kBreakEvery == 0 && brokenOff()) return false;
    const std::size_t id = wanted[probe.window];
    const int a = static_cast<int>(id / static_cast<std::size_t>(w.across));
    const int b = static_cast<int>(id % static_cast<std::size_t>(w.across));
    std::uint64_t* into = &sums[probe.window * stride];
    std::int64_t count = 0;
    tree.rectangleHead(a, b, a + w.hR, b + w.hC, cuts[probe.window], probe.below ? ~std::uint64_t{0} : 1,
                       &count, into + 1);
    into[0] += static_cast<std::uint64_t>(count);
  }
  std::array<std::int64_t, kKept> head{};
  std::array<std::uint32_t, kKept + 2> digits{};
  std::vector<std::int64_t> whole;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    WindowStats& s = stats[wanted[i]];
    const std::uint64_t* into = &sums[i * stride];
    const auto count = static_cast<std::int64_t>(into[0]);
    for (int l = 0; l < kKept; ++l)
      head[static_cast<std::size_t>(l)] = static_cast<std::int64_t>(into[1 + l]);
    double sum = 0;
    bool negative = false;
    const int len = count > 0 ? carriedDigits(head.data(), kKept, digits.data(), negative) : 0;
    if (count > 0 &&
        !settledDigits(digits.data(), len, negative, cuts[i] > 0 ? static_cast<std::uint32_t>(count) : 0,
                       point.unit + 32LL * cuts[i], sum)) {
      if (whole.empty()) whole.resize(static_cast<std::size_t>(limbs));
      const int a = static_cast<int>(wanted[i] / static_cast<std::size_t>(w.across));
      const int b = static_cast<int>(wanted[i] % static_cast<std::size_t>(w.across));
      inliersOfWindow(image, w, point, a, b, whole, s);
      continue;
    }
    s.inliers = static_cast<std::uint32_t>(count);
    s.inlierMean = count > 0 ? sum / static_cast<double>(count) : 0;
    s.inliersKnown = true;
  }
  return true;
}

// Inliers of the windows `wanted` at once; false when the break ends the work.
bool inliersInValueOrder(const double* image, const Windows& w, const FixedPoint& point,
                         const std::vector<std::size_t>& wanted, ValueOrder& order,
                         std::vector<WindowStats>& stats) {
  const int limbs = point.sumLimbs();
  const std::vector<ValueOrder::Pixel>& pixels = order.of(image, at(w.rows, 0, w.cols));
  // Each window asks for the sums of its values at or below its last inlier, less those below
  // its first inlier.
  struct Probe {
    double v;
    bool below;  // values < v, else values <= v
    std::uint32_t window;
  };
  std::vector<Probe> probes;
  probes.reserve(2 * wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const WindowStats& s = stats[wanted[i]];
    probes.push_back({lastInlier(s, 1), false, static_cast<std::uint32_t>(i)});
    // No value lies below the smallest: nothing to take away.
    const double first = lastInlier(s, -1);
    if (pixels.empty() || first > pixels.front().v)
      probes.push_back({first, true, static_cast<std::uint32_t>(i)});
  }
  std::sort(probes.begin(), probes.end(),
            [](const Probe& x, const Probe& y) { return x.v < y.v || (x.v == y.v && x.below && !y.below); });
  ValueOrderSums tree(w.rows, w.cols, limbs, order.treeStorage());
  if (!tree.dense()) return inliersFromTopLimbs(image, w, point, wanted, pixels, probes, tree, stats);
  // Each window's count and sum so far; the limbs are summed wrapping: the inliers' own fit 63
  // bits.
  const std::size_t stride = static_cast<std::size_t>(limbs) + 1;
  std::vector<std::uint64_t> sums(wanted.size() * stride), rect(static_cast<std::size_t>(limbs));
  std::size_t next = 0;
  constexpr std::size_t kBreakEvery = 4096;
  for (std::size_t p = 0; p < probes.size(); ++p) {
    const Probe& probe = probes[p];
    if (!insertUpTo(probe, pixels, w, point, next, tree)) return false;
    if (p % kBreakEvery == 0 && brokenOff()) return false;
    const std::size_t id = wanted[probe.window];
    const int a = static_cast<int>(id / static_cast<std::size_t>(w.across));
    const int b = static_cast<int>(id % static_cast<std::size_t>(w.across));
    std::int64_t count = 0;
    tree.rectangle(a, b, a + w.hR, b + w.hC, &count, rect.data());
    const std::uint64_t sign = probe.below ? ~std::uint64_t{0} : 1;
    std::uint64_t* into = &sums[probe.window * stride];
    into[0] += sign * static_cast<std::uint64_t>(count);
    for (int l = 0; l < limbs; ++l) into[1 + l] += sign * rect[static_cast<std::size_t>(l)];
  }
  std::vector<std::int64_t> window(static_cast<std::size_t>(limbs));
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    WindowStats& s = stats[wanted[i]];
    const std::uint64_t* into = &sums[i * stride];
    const auto count = static_cast<std::int64_t>(into[0]);
    for (int l = 0; l < limbs; ++l)
      window[static_cast<std::size_t>(l)] = static_cast<std::int64_t>(into[1 + l]);
    s.inliers = static_cast<std::uint32_t>(count);
    s.inlierMean = count > 0 ? WideInteger::fromLimbs(window.data(), limbs).toDouble(point.unit) /
                                   static_cast<double>(count)
                             : 0;
    s.inliersKnown = true;
  }
  return true;
}

// Inliers of the windows `wanted`, the way asked or the cheaper; false on the break.
bool findInliers(const double* image, const Windows& w, const FixedPoint& point,
                 const std::vector<std::size_t>& wanted, InlierSums how, ValueOrder& order,
                 const WindowHead* heads, std::vector<WindowStats>& stats) {
  if (wanted.empty()) return true;
  // The windows in rows, for the sorted columns where the windows' sums as judged are kept.
  std::vector<std::size_t> byRow;
  if (heads) {
    byRow = wanted;
    std::sort(byRow.begin(), byRow.end());
  }
  // Where the windows are read, each row of them the cheaper way, or the way asked.
  const bool cheaperRows = how == InlierSums::Cheaper;
  if (how == InlierSums::Cheaper) {
    // Reading the windows costs their area each (with the sums as judged, a row of windows
    // costs at most the columns slid down a row and a few values a column of each); the tree
    // costs the image's pixels (sorted, then each put into about log2 rows x log2 cols nodes)
    // and eight prefix sums a window.
    const double pixels = static_cast<double>(at(w.rows, 0, w.cols));
    const double nodes = static_cast<double>(std::bit_width(static_cast<unsigned>(w.rows))) *
                         std::bit_width(static_cast<unsigned>(w.cols));
    double byWindow = static_cast<double>(wanted.size()) * w.values();
    if (heads) {
      byWindow = 0;
      for (std::size_t i = 0; i < byRow.size();) {
        const std::size_t row = byRow[i] / static_cast<std::size_t>(w.across);
        std::size_t end = i;
        while (end < byRow.size() && byRow[end] / static_cast<std::size_t>(w.across) == row) ++end;
        const double count = static_cast<double>(end - i);
        byWindow +=
            std::min(count * w.values(), SortedColumns::slideCost(w) + SortedColumns::windowCost(w) * count);
        i = end;
      }
    }
    const double inOrder = pixels * (nodes + std::log2(pixels + 1)) + 8.0 * nodes * wanted.size();
    how = byWindow <= inOrder ? InlierSums::WindowByWindow : InlierSums::InValueOrder;
  }
  // The tree and the pixels in order take memory of their own for every pixel; where the
  // system has not that much, the windows are read instead.
  const long long treeNeed =
      static_cast<long long>(at(w.rows, 0, w.cols)) *
      static_cast<long long>(ValueOrderSums::nodeBytes(point.sumLimbs()) + 2 * sizeof(ValueOrder::Pixel));
  const long long available = availableMemoryBytes();
  if (how == InlierSums::InValueOrder && available >= 0 && treeNeed > available)
    how = InlierSums::WindowByWindow;
  if (how == InlierSums::InValueOrder) {
    try {
      return inliersInValueOrder(image, w, point, wanted, order, stats);
    } catch (const std::bad_alloc&) {
      order.forget();
    }
  }
  std::vector<std::int64_t> limbs(point.sumLimbs());
  VkBreakByWork breakTest;  // a window of 9 values or of 90,000
  if (!heads) {
    for (const std::size_t id : wanted) {
      if (breakTest.held(w.values())) {
        error_disp(kVkBreakMessage);
        return false;
      }
      const int a = static_cast<int>(id / static_cast<std::size_t>(w.across));
      const int b = static_cast<int>(id % static_cast<std::size_t>(w.across));
      inliersOfWindow(image, w, point, a, b, limbs, stats[id]);
    }
    return true;
  }
  // A window's sum as judged less its outliers, found at the ends of sorted columns where a
  // row of windows has enough of them wanted to pay for the columns, else by reading. The
  // columns take memory of their own, up to some 56 bytes a pixel: without that much, the
  // windows are read.
  std::optional<SortedColumns> columns;
  const long long columnsNeed = SortedColumns::bytes(w);
  const bool columnsFit = available < 0 || columnsNeed <= available;
  for (std::size_t i = 0; i < byRow.size();) {
    const int a = static_cast<int>(byRow[i] / static_cast<std::size_t>(w.across));
    std::size_t rowEnd = i;
    while (rowEnd < byRow.size() && static_cast<int>(byRow[rowEnd] / static_cast<std::size_t>(w.across)) == a)
      ++rowEnd;
    const double reading = static_cast<double>(rowEnd - i) * w.values();
    const double moving = columns ? columns->costTo(a) : SortedColumns::sortCost(w);
    const bool sorted =
        columnsFit &&
        (cheaperRows ? moving + SortedColumns::windowCost(w) * static_cast<double>(rowEnd - i) < reading
                     : how == InlierSums::ColumnEnds);
    if (sorted) {
      if (breakTest.held(static_cast<long long>(moving))) {
        error_disp(kVkBreakMessage);
        return false;
      }
      if (!columns) columns.emplace(w, point);
      columns->moveTo(image, a);
    }
    for (; i < rowEnd; ++i) {
      const std::size_t id = byRow[i];
      if (breakTest.held(sorted ? static_cast<long long>(SortedColumns::windowCost(w)) : w.values())) {
        error_disp(kVkBreakMessage);
        return false;
      }
      const int b = static_cast<int>(id % static_cast<std::size_t>(w.across));
      WindowStats& s = stats[id];
      const bool settled = sorted
                               ? inliersFromHead(w, point, heads[id],
                                                 columns->outliers(b, lastInlier(s, -1), lastInlier(s, 1)), s)
                               : inliersFromHead(w, point, heads[id], outliersRead(image, w, a, b, s), s);
      if (!settled) inliersOfWindow(image, w, point, a, b, limbs, s);
    }
  }
  return true;
}

// Marks the windows that hold a pixel of `moved`.
void markChanged(const std::vector<std::uint32_t>& moved, const Windows& w, std::vector<char>& changed) {
  // Counts of moved pixels in the rectangles from the top left corner.
  std::vector<std::int32_t> corner(static_cast<std::size_t>(w.rows + 1) * (w.cols + 1));
  auto c = [&](int r, int col) -> std::int32_t& { return corner[at(r, col, w.cols + 1)]; };
  for (const std::uint32_t i : moved) ++c(static_cast<int>(i / w.cols) + 1, static_cast<int>(i % w.cols) + 1);
  for (int r = 1; r <= w.rows; ++r)
    for (int col = 1; col <= w.cols; ++col) c(r, col) += c(r - 1, col) + c(r, col - 1) - c(r - 1, col - 1);
  for (int a = 0; a < w.down; ++a)
    for (int b = 0; b < w.across; ++b)
      changed[w.of(a, b)] = c(a + w.hR, b + w.hC) - c(a, b + w.hC) - c(a + w.hR, b) + c(a, b) > 0;
}

}  // namespace

namespace {

int correct(double* image, int rows, int cols, double* work, double f, int k, InlierSums how) {
  const std::size_t pixels = at(rows, 0, cols);
  // The sums' limbs hold fewer than 2^31 values (exact_sums.h).
  if (pixels >= (std::size_t{1} << 31) - 1) return 0;
  // A half-width past the image's longer side reaches no further than that side does.
  const Windows w(rows, cols, std::clamp(k, 0, std::max(rows, cols)));
  // What a pass keeps of each window and of the pixels it moved, asked for before any of it is
  // (with each window's top limbs where the values need many).
  const bool wideValues = FixedPoint::of(image, pixels).sumLimbs() > kFewLimbs;
  const long long need =
      static_cast<long long>(w.count() * (sizeof(WindowStats) + 2 + (wideValues ? sizeof(WindowHead) : 0)) +
                             pixels * sizeof(std::uint32_t));
  const long long available = availableMemoryBytes();
  if (available >= 0 && need > available) {
    error_disp(cformat(
        "Can not allocate memory. The correction needs %s beside the image; the system has %s available.",
        memoryAmount(need).c_str(), memoryAmount(available).c_str()));
    return 0;
  }
  std::vector<WindowStats> stats(w.count());
  std::vector<char> changed(w.count(), 1), judging;
  RoughSums rough;
  std::vector<std::size_t> wanted;
  std::vector<char> listed(w.count());
  ValueOrder order;
  std::vector<std::uint32_t> moved;
  std::vector<WindowHead> heads;
  // Every pass moves outliers to their window's inlier mean, so the passes settle; the cap
  // keeps a pathological image from looping for ever.
  constexpr int kMaxPasses = 1000;
  double firstCount = -1;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const FixedPoint point = FixedPoint::of(image, pixels);
    // Where the values need many limbs, the windows' sums are kept as judged (where a later
    // pass first needs them, a failure to get them is reported as any other).
    const bool wide = point.sumLimbs() > kFewLimbs;
    if (wide && heads.empty()) heads.resize(w.count());
    WindowHead* judged = wide ? heads.data() : nullptr;
    // Where the values spread far, most pixels lie plainly within their window's bound (its
    // largest values set the deviation far above them), and a window whose pixels all do is
    // not judged: none of them moves. Only windows near an outlier then cost their exact sums.
    std::vector<double> largest;
    const std::vector<char>* toJudge = &changed;
    if (wide && static_cast<long long>(w.hR) + w.hC < 1000000) {
      largest = windowLargest(image, w);
      rough.take(image, w);
      judging.assign(w.count(), 0);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          const std::size_t id = w.of(w.firstRow(r), w.firstCol(c));
          if (changed[id] && !judging[id] &&
              !rough.certainlyInlier(image[at(r, c, cols)], id, largest[id], w.values(), f))
            judging[id] = 1;
        }
      for (std::size_t id = 0; id < w.count(); ++id)
        if (changed[id] && !judging[id]) stats[id] = WindowStats();
      toJudge = &judging;
    }
    if (!judgeWindows(image, w, point, f, *toJudge, stats, judged, std::move(largest))) return 0;
    // The windows that hold an outlier and do not know their inliers yet.
    wanted.clear();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const std::size_t id = w.of(w.firstRow(r), w.firstCol(c));
        const WindowStats& s = stats[id];
        if (!s.moves || s.inliersKnown || listed[id] ||
            !(std::fabs(image[at(r, c, cols)] - s.mean) > s.bound))
          continue;
        listed[id] = 1;
        wanted.push_back(id);
      }
    for (const std::size_t id : wanted) listed[id] = 0;
    if (!findInliers(image, w, point, wanted, how, order, judged, stats)) return 0;
    long long corrected = 0;
    moved.clear();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const std::size_t i = at(r, c, cols);
        const WindowStats& s = stats[w.of(w.firstRow(r), w.firstCol(c))];
        const bool outlier = s.moves && std::fabs(image[i] - s.mean) > s.bound;
        if (outlier) ++corrected;
        work[i] = outlier && s.inliers > 0 ? s.inlierMean : image[i];
        if (std::bit_cast<std::uint64_t>(work[i]) != std::bit_cast<std::uint64_t>(image[i]))
          moved.push_back(static_cast<std::uint32_t>(i));
      }
    if (corrected == 0) break;
    markChanged(moved, w, changed);
    std::copy(work, work + pixels, image);
    order.update(image, pixels, moved);
    // The bar's scale is set by the first pass: later passes correct fewer pixels.
    if (firstCount < 0) firstCount = static_cast<double>(corrected);
    setProgressBar(0, std::log(firstCount + 1), std::log(static_cast<double>(corrected) + 1));
  }
  setProgressBar(0, 1, 0);
  return 1;
}

}  // namespace

int correctOutliers(double* image, int rows, int cols, double* work, double f, int k, InlierSums how) {
  if (rows <= 2 || cols <= 2 || !(f >= 1)) return 0;
  try {
    return correct(image, rows, cols, work, f, k, how);
  } catch (const std::bad_alloc&) {
    error_disp("Can not allocate memory");
    return 0;
  }
}

}  // namespace pravella::numerics

int gazoHosei(double* image, int rows, int cols, double* work, double f, int k) {
  return pravella::numerics::correctOutliers(image, rows, cols, work, f, k,
                                             pravella::numerics::InlierSums::Cheaper);
}
