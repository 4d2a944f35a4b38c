#include "graphics/contour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/axis_range.h"
#include "graphics/color_table.h"
#include "graphics/offscreen.h"
#include "graphics/offscreen_world.h"
#include "graphics/triangle_cut.h"
#include "lang/report.h"
#include "lang/run_state.h"
#include "platform/cformat.h"

int32_t topoHwin = 200;
int32_t topoVwin = 200;

void resetTopoWindowSize() { topoHwin = topoVwin = 200; }

namespace {

using pravella::OffScreenWorld;
using pravella::Picture;

// More levels than this cannot be told apart and would only stall the run.
constexpr double kMaxLevels = 10000;
// The level walk's bound; the step is shortened a little, which adds a level at most.
constexpr long long kLevelLimit = static_cast<long long>(kMaxLevels) + 3;

struct Levels {
  double max, min, step, reference;
  bool middle = false;  // the reference is the middle of min..max
  int scale = 0;        // heights and levels are cut at 2^scale times their values
};

// The power of two that brings a step too fine for its shortening (below 2^-960: at subnormal
// levels step x 0.9999999999 rounds back to the step, and levels land on heights they pass at
// every other scale) near 1, bounded so that the levels' ends stay below 2^1000. Scaling by it
// is exact, so the picture is the one of the same values at 1.
int levelScale(const Levels& lv) {
  if (!(lv.step > 0) || lv.step >= 0x1p-960) return 0;
  int k = -std::ilogb(lv.step);
  for (double v : {lv.max, lv.min, lv.reference})
    if (v != 0 && std::isfinite(v)) k = std::min(k, 1000 - std::ilogb(v));
  return std::max(k, 0);
}

// v at the levels' scale; heights whose scaled value would pass the largest double (far beyond
// every level beside a step this fine) stay at its edge.
double scaled(double v, int scale) {
  if (scale == 0) return v;
  const double s = std::ldexp(v, scale);
  return std::isfinite(s) ? s : std::copysign(std::numeric_limits<double>::max(), v);
}

int invalidParameters() {
  error_disp("Invalid contourPlot parameters.");
  return 0;
}

// The given levels, or the data's in 15 steps.
int chooseLevels(const double* heights, long long n, long long stride, double max, double min, double step,
                 double reference, Levels* out) {
  if (max != min && max > min && step != 0) {
    if (!(step > 0)) {
      error_disp(
          pravella::cformat("Invalid contourPlot parameters: the level step %.15g is not above 0.", step));
      return 0;
    }
    if (!std::isfinite(max) || !std::isfinite(min)) return invalidParameters();
    const std::string tooMany = tooManyLevels(max, min, step, kMaxLevels);
    if (!tooMany.empty()) {
      error_disp("Invalid contourPlot parameters: " + tooMany + ".");
      return 0;
    }
    *out = Levels{max, min, step, reference};
    out->scale = levelScale(*out);
    return 1;
  }
  double hi = heights[0], lo = heights[0];
  for (long long i = 0; i < n; ++i) {
    const double v = heights[i * stride];
    if (!std::isfinite(v)) {
      error_disp("Invalid contourPlot parameters: a height is not a finite number.");
      return 0;
    }
    if (v > hi) hi = v;
    if (v < lo) lo = v;
  }
  if (hi == lo) {
    error_disp(pravella::cformat(
        "Invalid contourPlot parameters: every height is %.15g, which has no levels to draw.", hi));
    return 0;
  }
  // Heights of either sign near the largest double: their span passes it, their levels do not.
  *out = Levels{hi, lo, rangeStep(hi, lo, 15), rangeMiddle(hi, lo), true};
  out->scale = levelScale(*out);
  return 1;
}

// Cuts the triangle at every level and draws the segments.
void contourTriangle(OffScreenWorld& w, const double a0[3], const double b0[3], const double c0[3],
                     const Levels& lv) {
  const int k = lv.scale;
  const double a[3] = {a0[0], a0[1], scaled(a0[2], k)}, b[3] = {b0[0], b0[1], scaled(b0[2], k)},
               c[3] = {c0[0], c0[1], scaled(c0[2], k)};
  const double min = scaled(lv.min, k), max = scaled(lv.max, k), reference = scaled(lv.reference, k);
  const pravella::LevelWalk walk{min, max, scaled(lv.step, k) * 0.9999999999, kLevelLimit};
  pravella::cutAtLevels(a, b, c, walk, [&](double v, bool half, double x1, double y1, double x2, double y2) {
    // The drawing system's blue and red, colour numbers 4 and 2.
    w.setForeColor(colorForReference(pravella::referenceAbove(reference, lv.middle, min, max, half) > v ? 4 : 2));
    pravella::line(w, x1, y1, x2, y2);
  });
}

// The contours of a grid whose node (i, j) is drawn at position(i, j); the cell diagonals
// mirror about the grid's centre lines. False when the break stopped it (between cells: a
// cell may cut thousands of levels).
template <typename Position>
bool contourGrid(OffScreenWorld& w, const double* z, int rows, int cols, const Levels& lv,
                 Position position) {
  auto node = [&](int i, int j, double out[3]) {
    position(i, j, &out[0], &out[1]);
    out[2] = z[static_cast<std::size_t>(i) * cols + j];
  };
  for (int i = 0; i + 1 < rows; ++i) {
    for (int j = 0; j + 1 < cols; ++j) {
      if (vkBreakHeld()) return false;
      double p00[3], p01[3], p10[3], p11[3];
      node(i, j, p00);
      node(i, j + 1, p01);
      node(i + 1, j, p10);
      node(i + 1, j + 1, p11);
      const bool antiDiagonal = (i < rows / 2 && j < cols / 2) || (i >= rows / 2 && j >= cols / 2);
      if (antiDiagonal) {
        contourTriangle(w, p00, p10, p01, lv);
        contourTriangle(w, p11, p10, p01, lv);
      } else {
        contourTriangle(w, p00, p01, p11, lv);
        contourTriangle(w, p00, p10, p11, lv);
      }
    }
  }
  return true;
}

// The picture that draw(world) records; draw returns false when the break stopped it, and
// the plot then fails with the break's message and no picture.
template <typename Draw>
int record(int width, int height, Picture& out, Draw&& draw) {
  auto world = pravella::newPictureWorld(width, height);
  if (!world) return 0;
  bool whole = true;
  out = pravella::recordCommands(*world, [&](OffScreenWorld& w) {
    w.setBackColor(Qt::white);
    whole = draw(w);
  });
  if (!whole) {
    out = Picture();
    error_disp(kVkBreakMessage);
    return 0;
  }
  return out.isEmpty() ? 0 : 1;
}

}  // namespace

int DoSetTopoWindowSize(int32_t width, int32_t height) {
  width = std::max(width, 100);
  height = std::max(height, 100);
  if (!pravella::pictureSizeHolds(width, height)) return 0;
  topoHwin = width;
  topoVwin = height;
  return 1;
}

int DoGraphTopo(const double* z, int rows, int cols, double max, double min, double step, double reference,
                Picture& out) {
  if (rows < 2 || cols < 2) return invalidParameters();
  Levels lv;
  if (!chooseLevels(z, static_cast<long long>(rows) * cols, 1, max, min, step, reference, &lv)) return 0;
  const int W = topoHwin, H = topoVwin;
  const double w = W - 2, h = H - 2;
  const double left = W / 2 - w / 2, top = H / 2 - h / 2;
  return record(W, H, out, [&](OffScreenWorld& world) {
    return contourGrid(world, z, rows, cols, lv, [&](int i, int j, double* x, double* y) {
      *x = left + j * w / (cols - 1);
      *y = top + i * h / (rows - 1);
    });
  });
}

int DoGraphTopoXY(int32_t width, int32_t height, const double* x, const double* y, const double* z, int rows,
                  int cols, double max, double min, double step, double reference, Picture& out) {
  if (rows < 2 || cols < 2) return invalidParameters();
  Levels lv;
  if (!chooseLevels(z, static_cast<long long>(rows) * cols, 1, max, min, step, reference, &lv)) return 0;
  return record(width, height, out, [&](OffScreenWorld& world) {
    return contourGrid(world, z, rows, cols, lv, [&](int i, int j, double* px, double* py) {
      const std::size_t k = static_cast<std::size_t>(i) * cols + j;
      *px = x[k];
      *py = y[k];
    });
  });
}

int DoSankakuTopo(const double* triangles, int count, double max, double min, double step, double reference,
                  double xmin, double xmax, double ymin, double ymax, Picture& out) {
  if (count < 1) return invalidParameters();
  // Heights are the last three of each record.
  Levels lv;
  double hi = triangles[9], lo = triangles[9];
  bool finite = true;
  for (int t = 0; t < count; ++t)
    for (int k = 9; k < 12; ++k) {
      finite = finite && std::isfinite(triangles[t * 12 + k]);
      hi = std::max(hi, triangles[t * 12 + k]);
      lo = std::min(lo, triangles[t * 12 + k]);
    }
  // A height that is not finite stands for all of them, for the levels to refuse.
  const double extremes[2] = {finite ? hi : std::numeric_limits<double>::quiet_NaN(), lo};
  if (max != min && max > min && step != 0) {
    if (!chooseLevels(extremes, 2, 1, max, min, step, reference, &lv)) return 0;
  } else if (!chooseLevels(extremes, 2, 1, 0, 0, 0, 0, &lv)) {
    return 0;
  }
  if (!(xmin < xmax && ymin < ymax)) {
    xmin = xmax = triangles[3];
    ymin = ymax = triangles[4];
    for (int t = 0; t < count; ++t)
      for (int k = 0; k < 3; ++k) {
        xmin = std::min(xmin, triangles[t * 12 + 3 + 2 * k]);
        xmax = std::max(xmax, triangles[t * 12 + 3 + 2 * k]);
        ymin = std::min(ymin, triangles[t * 12 + 4 + 2 * k]);
        ymax = std::max(ymax, triangles[t * 12 + 4 + 2 * k]);
      }
  }
  const int W = topoHwin, H = topoVwin;
  return record(W, H, out, [&](OffScreenWorld& world) {
    // An empty extent leaves the picture with the titles only.
    if (!(xmin < xmax && ymin < ymax)) return true;
    for (int t = 0; t < count; ++t) {
      if (vkBreakHeld()) return false;
      const double* r = triangles + static_cast<std::size_t>(t) * 12;
      double p[3][3];
      for (int k = 0; k < 3; ++k) {
        // Spans and places far from zero are taken near 1, where their twins are drawn.
        p[k][0] = partOfRange(r[3 + 2 * k], xmin, xmax, W);
        p[k][1] = H - partOfRange(r[4 + 2 * k], ymin, ymax, H);
        p[k][2] = r[9 + k];
      }
      contourTriangle(world, p[0], p[1], p[2], lv);
    }
    return true;
  });
}
