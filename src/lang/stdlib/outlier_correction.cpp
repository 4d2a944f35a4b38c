#include "lang/stdlib/outlier_correction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <new>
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
// their values, in a two-dimensional Fenwick tree. A pass judges again only the windows in
// which the last pass moved a pixel. A window holding a value that is not finite has no
// deviation (not a number): none of its pixels moves.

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
template <typename In, typename Out>
void slidingMax(In in, int n, int width, Out out) {
  std::deque<int> best;  // positions of decreasing values
  for (int i = 0; i < n; ++i) {
    while (!best.empty() && in(best.back()) <= in(i)) best.pop_back();
    best.push_back(i);
    if (best.front() <= i - width) best.pop_front();
    if (i >= width - 1) out(i - width + 1, in(best.front()));
  }
}

// The largest magnitude among the finite values of each window, down the columns, then along
// the rows.
std::vector<double> windowLargest(const double* image, const Windows& w) {
  std::vector<double> columns(static_cast<std::size_t>(w.down) * w.cols), largest(w.count());
  auto magnitude = [image](std::size_t i) { return std::isfinite(image[i]) ? std::fabs(image[i]) : 0.0; };
  for (int c = 0; c < w.cols; ++c)
    slidingMax([&](int r) { return magnitude(at(r, c, w.cols)); }, w.rows, w.hR,
               [&](int a, double v) { columns[at(a, c, w.cols)] = v; });
  for (int a = 0; a < w.down; ++a)
    slidingMax([&](int c) { return columns[at(a, c, w.cols)]; }, w.cols, w.hC,
               [&](int b, double v) { largest[w.of(a, b)] = v; });
  return largest;
}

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

// The mean, deviation and bound of a window from its exact sums. They are taken in the
// window's own unit, the image's moved up by whole limbs below which the sums and `first` are
// zero: the same numbers scaled by a power of two, rounded once to the same doubles.
void judge(WindowStats& s, const std::int64_t* sum, LimbSpan sumSpan, const std::int64_t* squares,
           LimbSpan squareSpan, const FixedPoint& point, double first, double largest, std::uint32_t n,
           double f) {
  int low = std::numeric_limits<int>::max();
  if (!sumSpan.empty()) low = sumSpan.low;
  if (!squareSpan.empty()) low = std::min(low, squareSpan.low / 2);
  if (first != 0) low = std::min(low, piecesOf(first, point).at);
  if (low == std::numeric_limits<int>::max()) low = 0;
  FixedPoint local = point;
  local.unit += 32 * low;
  const double scale = spreadScale(largest);
  const int shift = scale == 1 ? 0 : std::ilogb(scale);
  const WideInteger total = WideInteger::fromLimbs(sum + low, std::max(sumSpan.high - low, 0));
  const WideInteger offsets = total.minus(WideInteger::ofValue(first, local).times(n));
  const double count = static_cast<double>(n);
  const double mean = first * scale + offsets.toDouble(local.unit + shift) / count;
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
                  const std::vector<char>& changed, std::vector<WindowStats>& stats) {
  const int l1 = point.sumLimbs(), l2 = point.squareLimbs();
  const std::vector<double> largest =
      needsScales(image, at(w.rows, 0, w.cols)) ? windowLargest(image, w) : std::vector<double>();
  // The columns' parts of the windows of one row of windows, moved down a row at a time.
  std::vector<std::int64_t> colSum(static_cast<std::size_t>(w.cols) * l1),
      colSquares(static_cast<std::size_t>(w.cols) * l2);
  // Where the image's values need few limbs the spans are all of them, and not kept.
  const bool spans = l1 > kFewLimbs;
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
    sumSpan.clear(sum.data());
    squareSpan.clear(squares.data());
    if (!spans) {
      sumSpan = allSums;
      squareSpan = allSquares;
    }
    int bad = 0;
    auto column = [&](int c, int sign) {
      const std::int64_t* s = &colSum[static_cast<std::size_t>(c) * l1];
      const std::int64_t* q = &colSquares[static_cast<std::size_t>(c) * l2];
      const LimbSpan cs = colSumSpan[c], qs = colSquareSpan[c];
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
      judge(s, sum.data(), sumSpan, squares.data(), squareSpan, point, image[at(a, b, w.cols)],
            largest.empty() ? 0.0 : largest[id], w.values(), f);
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

// Exact sums of the values at or below a bound over rectangles of pixels, the pixels put in
// in the order of their values: a two-dimensional Fenwick tree of counts and lazy limbs. Each
// node keeps a few limbs from the lowest its values touch; the few nodes whose values lie too
// far apart for them (those holding a value far larger or smaller than the rest) keep all the
// image's limbs, so that the tree's size follows the spread of values within a node, not the
// range of the image's values.
class ValueOrderSums {
 public:
  // The tree's storage, kept from pass to pass by its owner: a pass then refills memory it has
  // already touched, where a new tree took fresh pages and grew its far limbs by copies (a
  // third of a pass where every node keeps every limb).
  struct Storage {
    std::vector<std::int64_t> nodes, wide;
  };

  ValueOrderSums(int rows, int cols, int limbs, Storage& storage)
      : rows_(rows),
        cols_(cols),
        limbs_(limbs),
        narrow_(narrowLimbs(limbs)),
        dense_(narrow_ == limbs),
        stride_(dense_ ? limbs + 1 : narrow_ + 2),
        nodes_(storage.nodes),
        wide_(storage.wide) {
    nodes_.assign(at(rows, 0, cols) * stride_, 0);
    wide_.clear();
    if (!dense_)
      for (std::size_t i = 0; i < nodes_.size(); i += stride_) nodes_[i + 1] = kNoLimbs;
  }

  // The limbs a node keeps in place: past this many the node keeps all of them apart. Where
  // the image needs no more, every node keeps all of them, in place.
  static int narrowLimbs(int limbs) { return std::min(limbs, kMaxNarrow); }
  static std::size_t nodeBytes(int limbs) {
    return (limbs <= kMaxNarrow ? limbs + 1 : kMaxNarrow + 2) * sizeof(std::int64_t);
  }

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
    const bool zero = v.pieces[0] == 0 && v.pieces[1] == 0 && v.pieces[2] == 0;
    for (int i = r + 1; i <= rows_; i += i & -i)
      for (int j = c + 1; j <= cols_; j += j & -j) {
        std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
        ++node[0];
        if (!zero) add(node, v);
      }
  }

  // The count and exact sum of the values put in within rows [r0, r1) and columns [c0, c1),
  // into `count` and the limbs `sum` (all the image's limbs, zero on entry and left zero
  // outside `span`). Each prefix holds fewer than 2^31 pixels, and so does the rectangle:
  // the limbs are summed wrapping, and the rectangle's own fit 63 bits.
  void rectangle(int r0, int c0, int r1, int c1, std::int64_t* count, std::uint64_t* sum, int* low,
                 int* high) const {
    std::uint64_t n = 0;
    int lo = limbs_, hi = 0;
    auto densePrefix = [&](int r, int c, std::uint64_t sign) {
      // The count and limbs of the prefix, then those times the sign (the nodes hold a few).
      std::array<std::uint64_t, kMaxNarrow + 1> prefix{};
      for (int i = r; i > 0; i -= i & -i)
        for (int j = c; j > 0; j -= j & -j) {
          const std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
          for (int l = 0; l < stride_; ++l) prefix[l] += static_cast<std::uint64_t>(node[l]);
        }
      n += sign * prefix[0];
      for (int l = 0; l < limbs_; ++l) sum[l] += sign * prefix[l + 1];
      lo = 0;
      hi = limbs_;
    };
    auto prefix = [&](int r, int c, std::uint64_t sign) {
      if (dense_) return densePrefix(r, c, sign);
      for (int i = r; i > 0; i -= i & -i)
        for (int j = c; j > 0; j -= j & -j) {
          const std::int64_t* node = &nodes_[at(i - 1, j - 1, cols_) * stride_];
          n += sign * static_cast<std::uint64_t>(node[0]);
          const std::int64_t meta = node[1];
          if (meta == kNoLimbs) continue;
          const std::int64_t* limbs = node + 2;
          int from = static_cast<int>(meta), kept = narrow_;
          if (meta < 0) {
            limbs = &wide_[static_cast<std::size_t>(-meta - 1)];
            from = 0;
            kept = limbs_;
          }
          for (int l = 0; l < kept; ++l) sum[from + l] += sign * static_cast<std::uint64_t>(limbs[l]);
          lo = std::min(lo, from);
          hi = std::max(hi, from + kept);
        }
    };
    prefix(r1, c1, 1);
    prefix(r0, c1, ~std::uint64_t{0});
    prefix(r1, c0, ~std::uint64_t{0});
    prefix(r0, c0, 1);
    *count = static_cast<std::int64_t>(n);
    while (lo < hi && sum[lo] == 0) ++lo;
    while (hi > lo && sum[hi - 1] == 0) --hi;
    *low = lo;
    *high = hi;
  }

 private:
  // A node's second entry: the first limb it keeps in place, kNoLimbs before its first value
  // that is not zero, or -(1 + where its limbs start in wide_).
  static constexpr std::int64_t kNoLimbs = std::numeric_limits<std::int64_t>::max();

  void add(std::int64_t* node, const ValuePieces& v) {
    std::int64_t& meta = node[1];
    if (meta == kNoLimbs) meta = std::min(v.at, limbs_ - narrow_);
    if (meta >= 0) {
      const int from = static_cast<int>(meta);
      std::int64_t* limbs = node + 2;
      if (v.at >= from && v.at + 3 <= from + narrow_) {
        for (int j = 0; j < 3; ++j) limbs[v.at - from + j] += v.pieces[j];
        return;
      }
      // The limbs in use and the new value's: moved within the node where they fit, else apart.
      int lo = narrow_, hi = 0;
      for (int l = 0; l < narrow_; ++l)
        if (limbs[l] != 0) {
          lo = std::min(lo, l);
          hi = l + 1;
        }
      const int low = std::min(lo < hi ? from + lo : v.at, v.at),
                high = std::max(lo < hi ? from + hi : 0, v.at + 3);
      if (high - low <= narrow_) {
        const int start = std::min(low, limbs_ - narrow_);
        std::array<std::int64_t, kMaxNarrow> moved{};
        for (int l = lo; l < hi; ++l) moved[static_cast<std::size_t>(from + l - start)] = limbs[l];
        std::copy(moved.begin(), moved.begin() + narrow_, limbs);
        meta = start;
        for (int j = 0; j < 3; ++j) limbs[v.at - start + j] += v.pieces[j];
        return;
      }
      const std::size_t where = wide_.size();
      wide_.resize(where + static_cast<std::size_t>(limbs_));
      for (int l = 0; l < narrow_; ++l) wide_[where + static_cast<std::size_t>(from + l)] = limbs[l];
      std::fill(limbs, limbs + narrow_, 0);
      meta = -static_cast<std::int64_t>(where) - 1;
    }
    std::int64_t* limbs = &wide_[static_cast<std::size_t>(-meta - 1)];
    for (int j = 0; j < 3; ++j) limbs[v.at + j] += v.pieces[j];
  }

  static constexpr int kMaxNarrow = 6;
  int rows_, cols_, limbs_, narrow_;
  bool dense_;
  int stride_;
  std::vector<std::int64_t>& nodes_;
  std::vector<std::int64_t>& wide_;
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
    probes.push_back({lastInlier(s, -1), true, static_cast<std::uint32_t>(i)});
  }
  std::sort(probes.begin(), probes.end(),
            [](const Probe& x, const Probe& y) { return x.v < y.v || (x.v == y.v && x.below && !y.below); });
  ValueOrderSums tree(w.rows, w.cols, limbs, order.treeStorage());
  // Each window's sum so far: its count and a few limbs from the lowest in use, or all of them
  // apart where its values lie too far apart (as in the tree). The limbs are summed wrapping:
  // the inliers' own fit 63 bits.
  const int narrow = ValueOrderSums::narrowLimbs(limbs);
  const int stride = narrow + 2;  // the count, the first limb kept or where the limbs lie apart
  constexpr std::int64_t kNoLimbs = std::numeric_limits<std::int64_t>::max();
  std::vector<std::uint64_t> sums(wanted.size() * stride);
  for (std::size_t i = 0; i < wanted.size(); ++i) sums[i * stride + 1] = static_cast<std::uint64_t>(kNoLimbs);
  std::vector<std::uint64_t> apart;
  std::vector<std::uint64_t> rect(static_cast<std::size_t>(limbs));
  auto addTo = [&](std::uint64_t* into, std::uint64_t sign, std::int64_t count, int low, int high) {
    into[0] += sign * static_cast<std::uint64_t>(count);
    if (low < high) {
      auto meta = static_cast<std::int64_t>(into[1]);
      if (meta == kNoLimbs) {
        meta = std::min(low, limbs - narrow);
        into[1] = static_cast<std::uint64_t>(meta);
      }
      if (meta >= 0 && (low < meta || high > meta + narrow)) {
        // The window's limbs so far and these do not fit a few: all of them apart.
        const std::size_t where = apart.size();
        apart.resize(where + static_cast<std::size_t>(limbs));
        for (int l = 0; l < narrow; ++l) apart[where + static_cast<std::size_t>(meta + l)] = into[2 + l];
        meta = -static_cast<std::int64_t>(where) - 1;
        into[1] = static_cast<std::uint64_t>(meta);
      }
      std::uint64_t* target = meta >= 0 ? into + 2 - meta : &apart[static_cast<std::size_t>(-meta - 1)];
      for (int l = low; l < high; ++l) target[l] += sign * rect[static_cast<std::size_t>(l)];
    }
    for (int l = low; l < high; ++l) rect[static_cast<std::size_t>(l)] = 0;
  };
  std::size_t next = 0;
  constexpr std::size_t kBreakEvery = 4096;
  for (std::size_t p = 0; p < probes.size(); ++p) {
    const Probe& probe = probes[p];
    while (next < pixels.size() && (probe.below ? pixels[next].v < probe.v : pixels[next].v <= probe.v)) {
      if (next % kBreakEvery == 0 && brokenOff()) return false;
      const int r = static_cast<int>(pixels[next].at / static_cast<std::uint32_t>(w.cols));
      const int c = static_cast<int>(pixels[next].at % static_cast<std::uint32_t>(w.cols));
      tree.insert(r, c, piecesOf(pixels[next].v, point));
      ++next;
    }
    if (p % kBreakEvery == 0 && brokenOff()) return false;
    const std::size_t id = wanted[probe.window];
    const int a = static_cast<int>(id / static_cast<std::size_t>(w.across));
    const int b = static_cast<int>(id % static_cast<std::size_t>(w.across));
    std::int64_t count = 0;
    int low = 0, high = 0;
    tree.rectangle(a, b, a + w.hR, b + w.hC, &count, rect.data(), &low, &high);
    addTo(&sums[probe.window * stride], probe.below ? ~std::uint64_t{0} : 1, count, low, high);
  }
  std::vector<std::int64_t> window(static_cast<std::size_t>(limbs));
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    WindowStats& s = stats[wanted[i]];
    const std::uint64_t* into = &sums[i * stride];
    const auto count = static_cast<std::int64_t>(into[0]);
    const auto meta = static_cast<std::int64_t>(into[1]);
    double mean = 0;
    if (count > 0 && meta != kNoLimbs) {
      const std::uint64_t* limbsOf = meta >= 0 ? into + 2 : &apart[static_cast<std::size_t>(-meta - 1)];
      const int n = meta >= 0 ? narrow : limbs;
      for (int l = 0; l < n; ++l) window[static_cast<std::size_t>(l)] = static_cast<std::int64_t>(limbsOf[l]);
      const long long unit = point.unit + 32LL * (meta >= 0 ? meta : 0);
      mean = WideInteger::fromLimbs(window.data(), n).toDouble(unit) / static_cast<double>(count);
    }
    s.inliers = static_cast<std::uint32_t>(count);
    s.inlierMean = mean;
    s.inliersKnown = true;
  }
  return true;
}

// Inliers of the windows `wanted`, the way asked or the cheaper; false on the break.
bool findInliers(const double* image, const Windows& w, const FixedPoint& point,
                 const std::vector<std::size_t>& wanted, InlierSums how, ValueOrder& order,
                 std::vector<WindowStats>& stats) {
  if (wanted.empty()) return true;
  if (how == InlierSums::Cheaper) {
    // Reading the windows costs their area each; the tree costs the image's pixels (sorted,
    // then each put into about log2 rows x log2 cols nodes) and eight prefix sums a window.
    const double pixels = static_cast<double>(at(w.rows, 0, w.cols));
    const double nodes = static_cast<double>(std::bit_width(static_cast<unsigned>(w.rows))) *
                         std::bit_width(static_cast<unsigned>(w.cols));
    const double byWindow = static_cast<double>(wanted.size()) * w.values();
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
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (breakTest.held(w.values())) {
      error_disp(kVkBreakMessage);
      return false;
    }
    const int a = static_cast<int>(wanted[i] / static_cast<std::size_t>(w.across));
    const int b = static_cast<int>(wanted[i] % static_cast<std::size_t>(w.across));
    inliersOfWindow(image, w, point, a, b, limbs, stats[wanted[i]]);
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
  // What a pass keeps of each window and of the pixels it moved, asked for before any of it is.
  const long long need =
      static_cast<long long>(w.count() * (sizeof(WindowStats) + 2) + pixels * sizeof(std::uint32_t));
  const long long available = availableMemoryBytes();
  if (available >= 0 && need > available) {
    error_disp(cformat(
        "Can not allocate memory. The correction needs %s beside the image; the system has %s available.",
        memoryAmount(need).c_str(), memoryAmount(available).c_str()));
    return 0;
  }
  std::vector<WindowStats> stats(w.count());
  std::vector<char> changed(w.count(), 1);
  std::vector<std::size_t> wanted;
  std::vector<char> listed(w.count());
  ValueOrder order;
  std::vector<std::uint32_t> moved;
  // Every pass moves outliers to their window's inlier mean, so the passes settle; the cap
  // keeps a pathological image from looping for ever.
  constexpr int kMaxPasses = 1000;
  double firstCount = -1;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const FixedPoint point = FixedPoint::of(image, pixels);
    if (!judgeWindows(image, w, point, f, changed, stats)) return 0;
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
    if (!findInliers(image, w, point, wanted, how, order, stats)) return 0;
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
