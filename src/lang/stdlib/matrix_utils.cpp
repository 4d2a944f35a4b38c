#include "lang/stdlib/matrix_utils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/set_moments.h"
#include "lang/stdlib/spread.h"
#include "lang/values.h"
#include "platform/cformat.h"

namespace {

bool withinTNumber(long long elements) { return elements <= TNumber; }

// Truncation toward zero to an index; values outside the int range never land in a grid.
long long truncIndex(double v) {
  if (!(std::fabs(v) < 9e18)) return v < 0 ? -1 : (1LL << 62);
  return static_cast<long long>(v);
}

}  // namespace

int DoHankel(const double* x, int n, int m, int* outRows, int* outCols, double* out) {
  const long long rows = static_cast<long long>(n) - m + 1;
  if (rows < 1 || m < 1 || !withinTNumber(rows * m)) return 0;
  for (long long i = 0; i < rows; ++i)
    for (int j = 0; j < m; ++j) out[i * m + j] = x[i + j];
  *outRows = static_cast<int>(rows);
  *outCols = m;
  return 1;
}

int DoConvolutionMatrix(const double* x, int n, int m, double* out) {
  if (m < 1 || n < m || !withinTNumber(static_cast<long long>(n) * m)) return 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) out[static_cast<std::size_t>(i) * m + j] = i >= j ? x[i - j] : 0.0;
  return 1;
}

int DoRotate(const double* in, int rows, int cols, int k, double* out) {
  if (std::abs(static_cast<long long>(k)) > rows) {
    error_disp("invalid rotation number");
    return 0;
  }
  for (int i = 0; i < rows; ++i) {
    const int from = ((i + k) % rows + rows) % rows;
    std::copy(in + static_cast<std::size_t>(from) * cols, in + static_cast<std::size_t>(from + 1) * cols,
              out + static_cast<std::size_t>(i) * cols);
  }
  return 1;
}

namespace {

// The cell, counted from 0 of n, of place v between lo and hi: (v - lo) (n - 1) / (hi - lo),
// truncated. Where a span passes the largest double, both sides are halved (exact but below
// the normal doubles, where a unit lost is far below the span's rounding); where the product
// does, both sides are divided by 2^64 before it. Neither changes the quotient's rounding.
long long cellOf(double v, double lo, double hi, int n) {
  const double half = std::isfinite(hi - lo) ? 1.0 : 0.5;
  double d = v * half - lo * half, span = hi * half - lo * half;
  double q = d * (n - 1);
  if (!std::isfinite(q)) {
    const double down = std::ldexp(1.0, -64);
    d *= down;
    span *= down;
    q = d * (n - 1);
  }
  return truncIndex(q / span);
}

}  // namespace

int DoValuePattern(const double* points, int k, int rows, int cols, double* out) {
  if (rows < 2 || cols < 2 || !withinTNumber(2LL * rows * cols)) {
    error_disp("invalid matrix size");
    return 0;
  }
  // A place that is not finite has no cell, and leaves the others no span to be placed in.
  for (long long i = 0; i < 3LL * k; ++i)
    if (i % 3 != 2 && !std::isfinite(points[i]))
      return pravella::refuseElement("Invalid valuePattern points", i, k, 3, pravella::notFiniteName(points[i]),
                                     "a number with no place in the grid");
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (int p = 0; p < k; ++p) {
    const double x = points[p * 3], y = points[p * 3 + 1];
    if (p == 0 || x < xmin) xmin = x;
    if (p == 0 || x > xmax) xmax = x;
    if (p == 0 || y < ymin) ymin = y;
    if (p == 0 || y > ymax) ymax = y;
  }
  // Points on one line span no grid: the value they share is named.
  if (xmax == xmin || ymax == ymin) {
    const bool sameX = xmax == xmin;
    error_disp(pravella::cformat("invalid range: every point's %s is %s.", sameX ? "x" : "y",
                                 pravella::numberName(sameX ? xmin : ymin).c_str()));
    return 0;
  }
  const std::size_t cells = static_cast<std::size_t>(rows) * cols;
  // Each cell's mean from the exact sum of its values, rounded once (a sum past the largest
  // double has a mean that is not): the points taken cell by cell, in the order of their cells.
  std::vector<double> values;
  std::vector<std::pair<std::size_t, int>> placed;  // (cell, point)
  try {
    values.resize(static_cast<std::size_t>(k));
    placed.reserve(static_cast<std::size_t>(k));
  } catch (const std::bad_alloc&) {
    error_disp("Can not allocate memory");
    return 0;
  }
  for (int p = 0; p < k; ++p) {
    values[static_cast<std::size_t>(p)] = points[p * 3 + 2];
    const long long c = cellOf(points[p * 3], xmin, xmax, cols);
    const long long r = cellOf(points[p * 3 + 1], ymin, ymax, rows);
    if (r < 0 || r >= rows || c < 0 || c >= cols) continue;
    placed.emplace_back(static_cast<std::size_t>(r * cols + c), p);
  }
  std::sort(placed.begin(), placed.end());
  std::fill(out, out + cells, 0.0);
  pravella::numerics::SetMoments sums(pravella::numerics::FixedPoint::of(values.data(), values.size()));
  for (std::size_t i = 0; i < placed.size();) {
    const std::size_t cell = placed[i].first;
    sums.clear();
    for (; i < placed.size() && placed[i].first == cell; ++i)
      sums.add(values[static_cast<std::size_t>(placed[i].second)]);
    out[cell] = sums.mean();
  }
  return 1;
}

namespace {

// The source position of output element (r, c): the row vector (c, r, 1) times H.
void warpSource(const double* h, int r, int c, double* xs, double* ys) {
  const double w = c * h[2] + r * h[5] + h[8];
  *xs = (c * h[0] + r * h[3] + h[6]) / w;
  *ys = (c * h[1] + r * h[4] + h[7]) / w;
}

}  // namespace

int DoConvXY(const double* image, int rows, int cols, const double* h, double* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      double xs = 0, ys = 0;
      warpSource(h, r, c, &xs, &ys);
      const long long ix = truncIndex(xs), iy = truncIndex(ys);
      double v = 0.0;
      if (iy >= 0 && iy < rows - 1 && ix >= 0 && ix < cols - 1) {
        const double fx = xs - ix, fy = ys - iy;
        const double* p = image + iy * cols + ix;
        v = (1 - fx) * (1 - fy) * p[0] + fx * (1 - fy) * p[1] + (1 - fx) * fy * p[cols] +
            fx * fy * p[cols + 1];
      }
      out[static_cast<std::size_t>(r) * cols + c] = v;
    }
  return 1;
}

int DoConvXY_old(const double* image, int rows, int cols, const double* h, double* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      double xs = 0, ys = 0;
      warpSource(h, r, c, &xs, &ys);
      const long long ix = truncIndex(xs), iy = truncIndex(ys);
      out[static_cast<std::size_t>(r) * cols + c] =
          (iy >= 0 && iy < rows && ix >= 0 && ix < cols) ? image[iy * cols + ix] : 0.0;
    }
  return 1;
}

int DoChangeXY(const double* matrix, int rows, int cols, double* out, int* outRows, int* outCols) {
  long long count = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double v = matrix[static_cast<std::size_t>(r) * cols + c];
      if (v == 0.0) continue;  // NaN compares unequal and is listed
      if (!withinTNumber(3 * (count + 1))) {
        error_disp("too many data!");
        return 0;
      }
      out[count * 3] = r + 1;
      out[count * 3 + 1] = c + 1;
      out[count * 3 + 2] = v;
      ++count;
    }
  *outRows = static_cast<int>(count);
  *outCols = 3;
  return 1;
}

int DoMulti3(const double* a, const double* b, double* out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += a[r * 3 + k] * b[k * 3 + c];
      out[r * 3 + c] = sum;
    }
  return 1;
}

int DecToHex(unsigned long long value, std::string& out, int width) {
  // Widths 1 to 8 pad with zeros; any other gives the digits alone.
  out = width >= 1 && width <= 8 ? pravella::cformat("%0*llX", width, value) : pravella::cformat("%llX", value);
  return 1;
}

int DoSmoothMatrix(const double* in, double* out, int rows, int cols) {
  // The mean of the 3 x 3 window clipped to the matrix: the windowed mean of images.
  return doImageMean(in, rows, cols, 1, out);
}

namespace {

// The cells from (r0, c0) to (r1, c1), or none, that the (2r + 1)-square around (iy, ix) covers
// in the grid.
struct Square {
  long long r0, r1, c0, c1;
  long long cells() const { return std::max(0LL, r1 - r0 + 1) * std::max(0LL, c1 - c0 + 1); }
};
Square squareAround(long long iy, long long ix, int r, int gridRows, int gridCols) {
  return {std::max(iy - r, 0LL), std::min(iy + r, static_cast<long long>(gridRows) - 1), std::max(ix - r, 0LL),
          std::min(ix + r, static_cast<long long>(gridCols) - 1)};
}

// Adds `value` (and a count of 1) to every cell within r of (iy, ix) inside the grid. Returns
// the number of cells it touched.
long long spread(long long iy, long long ix, int r, int gridRows, int gridCols, double value, double* sums,
                 std::vector<int>* counts) {
  if (r < 0) return 0;
  const Square sq = squareAround(iy, ix, r, gridRows, gridCols);
  for (long long row = sq.r0; row <= sq.r1; ++row)
    for (long long col = sq.c0; col <= sq.c1; ++col) {
      sums[row * gridCols + col] += value;
      if (counts) ++(*counts)[row * gridCols + col];
    }
  return sq.cells();
}

// A radius as wide as the grid makes every point touch every cell: many points over a large
// grid take minutes, so the break is looked at as the cells touched add up.
int broken() {
  error_disp(kVkBreakMessage);
  return 0;
}

}  // namespace

namespace {

// A point whose place is not finite lies in no cell: refused, naming it, rather than left out.
bool placesFinite(const char* function, const double* x, const double* y, int rows, int cols) {
  const long long n = static_cast<long long>(rows) * cols;
  const char* names[2] = {"x", "y"};
  const double* places[2] = {x, y};
  for (int k = 0; k < 2; ++k)
    if (const long long i = pravella::firstNotFinite(places[k], n); i >= 0) {
      const std::string what = pravella::cformat("Invalid %s %s", function, names[k]);
      pravella::refuseElement(what.c_str(), i, rows, cols, pravella::notFiniteName(places[k][i]),
                              "a number with no place in the grid");
      return false;
    }
  return true;
}

// Each cell's mean from the exact sum of the values whose squares cover it (set_moments.h), for
// values where a plain sum is not exact: the points of each cell listed cell by cell first.
int tensyaExact(const double* x, const double* y, const double* values, std::size_t points, int gridRows,
                int gridCols, int r, double* out) {
  const std::size_t cells = static_cast<std::size_t>(gridRows) * gridCols;
  std::vector<long long> starts, next;
  std::vector<int> listed;
  VkBreakByWork breakTest;
  try {
    starts.assign(cells + 1, 0);
    long long total = 0;
    for (std::size_t p = 0; p < points; ++p) {
      const Square sq = squareAround(truncIndex(y[p] - 1), truncIndex(x[p] - 1), r, gridRows, gridCols);
      for (long long row = sq.r0; row <= sq.r1; ++row)
        for (long long col = sq.c0; col <= sq.c1; ++col) ++starts[static_cast<std::size_t>(row * gridCols + col) + 1];
      total += sq.cells();
      if (breakTest.held(1 + sq.cells())) return broken();
    }
    listed.resize(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < cells; ++i) starts[i + 1] += starts[i];
    next.assign(starts.begin(), starts.end() - 1);
  } catch (const std::bad_alloc&) {
    error_disp("memory allocation");
    return 0;
  }
  for (std::size_t p = 0; p < points; ++p) {
    const Square sq = squareAround(truncIndex(y[p] - 1), truncIndex(x[p] - 1), r, gridRows, gridCols);
    for (long long row = sq.r0; row <= sq.r1; ++row)
      for (long long col = sq.c0; col <= sq.c1; ++col)
        listed[static_cast<std::size_t>(next[static_cast<std::size_t>(row * gridCols + col)]++)] = static_cast<int>(p);
    if (breakTest.held(1 + sq.cells())) return broken();
  }
  pravella::numerics::SetMoments sums(pravella::numerics::FixedPoint::of(values, points));
  for (std::size_t i = 0; i < cells; ++i) {
    sums.clear();
    for (long long k = starts[i]; k < starts[i + 1]; ++k) sums.add(values[listed[static_cast<std::size_t>(k)]]);
    out[i] = sums.mean();
    if (breakTest.held(1 + starts[i + 1] - starts[i])) return broken();
  }
  return 1;
}

}  // namespace

int DoTensya(const double* x, const double* y, double* valuesAndGrid, int rows, int cols, int gridRows,
             int gridCols, int r) {
  if (!placesFinite("tensya", x, y, rows, cols)) return 0;
  const std::size_t points = static_cast<std::size_t>(rows) * cols;
  const std::size_t cells = static_cast<std::size_t>(std::max(gridRows, 0)) * std::max(gridCols, 0);
  std::vector<double> values;
  std::vector<int> counts;
  try {
    values.assign(valuesAndGrid, valuesAndGrid + points);
  } catch (const std::bad_alloc&) {
    error_disp("memory allocation");
    return 0;
  }
  // Where every cell's plain sum is exact (the values need few enough bits in their unit, and
  // are all finite), the mean is that sum over the count, rounded once; where a 128-bit sum
  // holds them, each cell's sum is one; elsewhere (values thousands of binades apart) each is
  // taken in lazy limbs.
  using pravella::numerics::WideSum;
  const pravella::numerics::FixedPoint point = pravella::numerics::FixedPoint::of(values.data(), points);
  const bool finite = pravella::firstNotFinite(values.data(), static_cast<long long>(points)) < 0;
  const auto count = static_cast<long long>(points);
  if (!finite || !WideSum::holds(point, count))
    return tensyaExact(x, y, values.data(), points, gridRows, gridCols, r, valuesAndGrid);
  const bool plain = pravella::numerics::plainSumExact(point, count);
  std::vector<__int128> sums;
  try {
    counts.assign(cells, 0);
    if (!plain) sums.assign(cells, 0);
  } catch (const std::bad_alloc&) {
    error_disp("memory allocation");
    return 0;
  }
  std::fill(valuesAndGrid, valuesAndGrid + cells, 0.0);
  VkBreakByWork breakTest;
  for (std::size_t p = 0; p < points; ++p) {
    if (plain) {
      if (breakTest.held(1 + spread(truncIndex(y[p] - 1), truncIndex(x[p] - 1), r, gridRows, gridCols, values[p],
                                    valuesAndGrid, &counts)))
        return broken();
      continue;
    }
    const __int128 v = WideSum::of(values[p], point);
    const Square sq = squareAround(truncIndex(y[p] - 1), truncIndex(x[p] - 1), r, gridRows, gridCols);
    for (long long row = sq.r0; row <= sq.r1; ++row)
      for (long long col = sq.c0; col <= sq.c1; ++col) {
        sums[static_cast<std::size_t>(row * gridCols + col)] += v;
        ++counts[static_cast<std::size_t>(row * gridCols + col)];
      }
    if (breakTest.held(1 + sq.cells())) return broken();
  }
  for (std::size_t i = 0; i < cells; ++i)
    if (counts[i] != 0) valuesAndGrid[i] = plain ? valuesAndGrid[i] / counts[i] : WideSum::mean(sums[i], counts[i], point);
  return 1;
}

int DoTensyaCount(const double* x, const double* y, double* out, int rows, int cols, int gridRows,
                  int gridCols, int r) {
  if (!placesFinite("tensya_count", x, y, rows, cols)) return 0;
  const std::size_t points = static_cast<std::size_t>(rows) * cols;
  const std::size_t cells = static_cast<std::size_t>(std::max(gridRows, 0)) * std::max(gridCols, 0);
  std::fill(out, out + cells, 0.0);
  VkBreakByWork breakTest;
  for (std::size_t p = 0; p < points; ++p)
    if (breakTest.held(1 +
                       spread(truncIndex(y[p]), truncIndex(x[p]), r, gridRows, gridCols, 1.0, out, nullptr)))
      return broken();
  return 1;
}

namespace {

// C(n, k), or `cap` + 1 once it passes cap.
long long combinationsUpTo(int n, int k, long long cap) {
  k = std::min(k, n - k);
  long long c = 1;
  for (int i = 1; i <= k; ++i) {
    // C(n - k + i, i): exact at every step, and growing, so it stops at the cap before the
    // product of two ints could overflow.
    c = c * (n - k + i) / i;
    if (c > cap) return cap + 1;
  }
  return c;
}

}  // namespace

int vectorCombination(const double* vectors, int n, int m, int k, double* out) {
  if (n < 1 || k < 1 || m < 1 || k > n) return 0;
  // The result holds C(n, k) blocks of k x m values; when they cannot all fit, say so at once
  // rather than counting through every combination first.
  const long long perBlock = static_cast<long long>(k) * m;
  if (!withinTNumber(perBlock)) return 0;
  const long long blocks = combinationsUpTo(n, k, TNumber / perBlock);
  if (!withinTNumber(blocks * perBlock)) return 0;
  // The sets in the order of a counter whose digit 0 runs fastest, each digit above the next:
  // ascending index sets c[0] < ... < c[k - 1] in lexicographic order, block row j being input
  // row c[k - 1 - j].
  std::vector<int> c(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) c[static_cast<std::size_t>(i)] = i;
  for (long long b = 0; b < blocks; ++b) {
    double* block = out + b * perBlock;
    for (int j = 0; j < k; ++j) {
      const int row = c[static_cast<std::size_t>(k - 1 - j)];
      std::copy(vectors + static_cast<std::size_t>(row) * m, vectors + static_cast<std::size_t>(row + 1) * m,
                block + static_cast<std::size_t>(j) * m);
    }
    // The next set: raise the last index that can still rise and restart those after it.
    int i = k - 1;
    while (i >= 0 && c[static_cast<std::size_t>(i)] == n - k + i) --i;
    if (i < 0) break;
    ++c[static_cast<std::size_t>(i)];
    for (int j = i + 1; j < k; ++j) c[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j - 1)] + 1;
  }
  return static_cast<int>(blocks);
}
