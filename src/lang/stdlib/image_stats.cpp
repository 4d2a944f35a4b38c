#include "lang/stdlib/image_stats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/stdlib/set_moments.h"

namespace {

std::size_t at(int r, int c, int cols) { return static_cast<std::size_t>(r) * cols + c; }

// A half-width past the image's longer side reaches no further than that side does, so it is
// cut there: r + k and 2k + 1 then stay far inside int for any k a program gives.
int windowReach(int rows, int cols, int k) { return std::clamp(k, 0, std::max(rows, cols)); }

// A wide window over a large image takes long; the held button ends the work with its message.
bool brokenOff() {
  if (!vkBreakHeld()) return false;
  error_disp(kVkBreakMessage);
  return true;
}

// Every clipped window's set, from exact sums (set_moments.h): each column's part of the
// window moved down a row at a time, and the window moved along the row a column at a time,
// adding what comes in and taking away what goes out. Being exact, the running sums never
// drift, and a wide window costs no more than a narrow one.
class Windows {
 public:
  Windows(int rows, int cols, int k) : rows_(rows), cols_(cols), k_(windowReach(rows, cols, k)) {}

  // For every pixel p, out[p] = result(the window of p), where `add(sums, pixel, sign)` puts a
  // pixel into (1) or takes it out of (-1) the sums `empty` starts as.
  template <typename Add, typename Result>
  bool each(const pravella::numerics::SetMoments& empty, Add add, Result result, double* out) {
    std::vector<pravella::numerics::SetMoments> columns(static_cast<std::size_t>(cols_), empty);
    pravella::numerics::SetMoments window = empty;
    auto row = [&](int r, int sign) {
      for (int c = 0; c < cols_; ++c) add(columns[static_cast<std::size_t>(c)], at(r, c, cols_), sign);
    };
    for (int r = 0; r <= std::min(k_ - 1, rows_ - 1); ++r) row(r, 1);
    for (int r = 0; r < rows_; ++r) {
      if (brokenOff()) return false;
      if (r + k_ < rows_) row(r + k_, 1);
      if (r - k_ - 1 >= 0) row(r - k_ - 1, -1);
      window.clear();
      int last = -1;  // the last column put into the window
      for (int c = 0; c < cols_; ++c) {
        for (const int c1 = std::min(cols_ - 1, c + k_); last < c1;)
          window.add(columns[static_cast<std::size_t>(++last)], 1);
        if (c - k_ - 1 >= 0) window.add(columns[static_cast<std::size_t>(c - k_ - 1)], -1);
        out[at(r, c, cols_)] = result(window);
      }
    }
    return true;
  }

 private:
  int rows_, cols_, k_;
};

std::size_t pixels(int rows, int cols) { return at(rows, 0, cols); }

}  // namespace

int doImageMean(const double* image, int rows, int cols, int k, double* out) {
  using pravella::numerics::FixedPoint;
  using pravella::numerics::SetMoments;
  Windows w(rows, cols, std::max(k, 0));
  return w.each(
             SetMoments(FixedPoint::of(image, pixels(rows, cols))),
             [image](SetMoments& s, std::size_t i, int sign) { s.add(image[i], sign); },
             [](const SetMoments& s) { return s.mean(); }, out)
             ? 1
             : 0;
}

int doImageSD(const double* image, int rows, int cols, int k, double* out) {
  using pravella::numerics::FixedPoint;
  using pravella::numerics::SetMoments;
  Windows w(rows, cols, std::max(k, 0));
  return w.each(
             SetMoments(FixedPoint::of(image, pixels(rows, cols)), true),
             [image](SetMoments& s, std::size_t i, int sign) { s.add(image[i], sign); },
             [](const SetMoments& s) { return s.deviation(); }, out)
             ? 1
             : 0;
}

int doImageCorrelationAB(const double* a, const double* b, int rows, int cols, int k, double* out) {
  using pravella::numerics::FixedPoint;
  using pravella::numerics::SetMoments;
  Windows w(rows, cols, std::max(k, 0));
  // The sums of (a - ma)(b - mb), (a - ma)^2 and (b - mb)^2 over the window, exact, give
  // (1/N) sum ((a - ma)/da)((b - mb)/db). A window where either image is flat has none.
  return w.each(
             SetMoments(FixedPoint::of(a, pixels(rows, cols)), FixedPoint::of(b, pixels(rows, cols))),
             [a, b](SetMoments& s, std::size_t i, int sign) { s.add(a[i], b[i], sign); },
             [](const SetMoments& s) { return s.correlation(); }, out)
             ? 1
             : 0;
}

int DoLaplace(const double* image, int rows, int cols, double* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (r == 0 || c == 0 || r == rows - 1 || c == cols - 1) {
        out[at(r, c, cols)] = 0.0;
        continue;
      }
      const double around = image[at(r - 1, c, cols)] + image[at(r + 1, c, cols)] +
                            image[at(r, c - 1, cols)] + image[at(r, c + 1, cols)];
      out[at(r, c, cols)] = image[at(r, c, cols)] - 0.25 * around;
    }
  return 1;
}

int DoGraphProcessNumMatrix(const double* image, int rows, int cols, const double* kernel, int k,
                            double* out) {
  const int h = k / 2;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      double s = 0;
      for (int i = -h; i <= h; ++i) {
        if (r + i < 0 || r + i >= rows) continue;
        for (int j = -h; j <= h; ++j) {
          if (c + j < 0 || c + j >= cols) continue;
          s += image[at(r + i, c + j, cols)] * kernel[at(i + h, j + h, k)];
        }
      }
      out[at(r, c, cols)] = s;
    }
  return 1;
}
