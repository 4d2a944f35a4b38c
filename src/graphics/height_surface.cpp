/*
 * Draws a rows × cols grid of values as a filled height surface into `out`, returning 1 on success
 * and 0 on any failure. The values are clamped and scaled into heights, projected to screen points
 * and gathered into quads, which SortBehind puts in drawing order. Each quad is then filled into
 * an off-screen world, in white or in a colour-table entry chosen by its mean, and framed in
 * black. The world's pixels are then copied into the picture; doM3D and doM3Dcolor differ only in
 * the colour flag.
 */
#include "graphics/height_surface.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "graphics/axis_range.h"
#include "graphics/color_table.h"
#include "graphics/offscreen.h"
#include "graphics/offscreen_world.h"
#include "graphics/plot2d.h"
#include "graphics/surface3d.h"
#include "graphics/triangle_cut.h"
#include "lang/values.h"

namespace {

using pravella::OffScreenWorld;
using pravella::Picture;

enum { P00 = 0, P10 = 1, P01 = 2, P11 = 3 };

// The second corner coordinate becomes x and the first becomes y.
QPoint corner(const SurfaceQuad& q, int k) { return QPoint(q.corners[k][1], q.corners[k][0]); }

// The cell's whole outline P00, P10, P11, P01.
QPolygon outlineOf(const SurfaceQuad& q) {
  QPolygon polygon;
  // The order walks around the cell; P00, P10, P01, P11 would cross it diagonally and make a bow
  // tie.
  for (int k : {P00, P10, P11, P01}) polygon << corner(q, k);
  return polygon;
}

void frameCell(OffScreenWorld& w, const SurfaceQuad& q) {
  w.setForeColor(Qt::black);
  // P00 is repeated at the end so the fourth edge closes the frame.
  const int order[5] = {P00, P10, P11, P01, P00};
  for (int k = 0; k < 4; ++k) {
    const QPoint a = corner(q, order[k]), b = corner(q, order[k + 1]);
    pravella::line(w, a.x(), a.y(), b.x(), b.y());
  }
}

int heightSurface(const double* values, int rows, int cols, bool coloured, Picture& out) {
  // A grid needs at least 2 × 2 values to form one cell.
  if (rows < 2 || cols < 2) return 0;
  const double W = std::trunc(view3d::hwin * magView3D);
  const double cx = view3d::hwin / 2, cy = view3d::vwin / 2;
  const std::size_t n = static_cast<std::size_t>(rows) * cols;
  std::vector<double> sx, sy, heights;
  std::vector<SurfaceQuad> quads;
  // A grid too large to allocate returns 0 rather than letting std::bad_alloc escape.
  try {
    sx.assign(n, 0.0);
    sy.assign(n, 0.0);
    heights.assign(n, 0.0);
    quads.assign(n, SurfaceQuad{});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ViewRotation r;
  CalcAngle(&r, viewX, viewY);
  limitData(rows, cols, values, heights.data(), Dmax, Dmin, Dhight);
  Calc3Dto2D(rows, cols, sx.data(), sy.data(), heights.data(), r, cx, cy, W, viewZ);
  int count = 0;
  CalcBehind(rows, cols, quads.data(), heights.data(), sx.data(), values, sy.data(), viewZ, r, &count);
  // Quads are painted in the order SortBehind leaves them, each one over those before it.
  if (!SortBehind(quads.data(), count)) return 0;

  auto world = pravella::newPictureWorld(view3d::hwin, view3d::vwin);
  if (!world) return 0;
  // Restores the previous current port on every return, including the early ones below.
  pravella::PortSaver saver;
  if (!BeginDrawInToOffScreen(world.get())) return 0;
  world->penNormal();
  world->eraseAll();

  uint8_t table[768];
  // The range is scanned only for colour; uncoloured drawing never reads max or min.
  double max = values[0], min = values[0];
  if (coloured) {
    if (!GetCheckedRGBColorTable(table)) return 0;
    for (std::size_t i = 1; i < n; ++i) {
      max = std::max(max, values[i]);
      min = std::min(min, values[i]);
    }
  }
  // Maps the data range onto 0..254; for min 0 and max 10, scale is 25.4 and a mean of 5 gives
  // 127. Flat data gives scale 0, so every cell gets entry 0.
  const double scale = max != min ? 254 / (max - min) : 0;
  for (int c = 0; c < count; ++c) {
    const SurfaceQuad& q = quads[static_cast<std::size_t>(c)];
    if (coloured) {
      // Values of either sign near the largest double: their span passes it.
      const double part = (q.mean - min) * scale;
      int k = vkClampToInt(
          std::isfinite(part) && std::isfinite(max - min) ? part : partOfRange(q.mean, min, max, 254));
      // Keeps 3k + 2 at most 764, inside the 768-byte table.
      k = std::clamp(k, 0, 254);
      world->setForeColor(QColor(table[3 * k], table[3 * k + 1], table[3 * k + 2]));
    } else {
      world->setForeColor(Qt::white);
    }
    world->paintPolygon(outlineOf(q));
    // Uncoloured cells are always framed; coloured cells are framed only while DrawLineStatus is
    // non-zero.
    if (!coloured || DrawLineStatus != 0) frameCell(*world, q);
  }
  CopyOffScreen(out, *world);
  EndDrawInToOffScreen(world.get());
  return out.isEmpty() ? 0 : 1;
}

}  // namespace

int limitData(int rows, int cols, const double* in, double* out, double upper, double lower, double factor) {
  const long long n = static_cast<long long>(rows) * cols;
  // Clamps each value into [lower, upper] and then multiplies it; with upper 10, lower 0 and
  // factor 2, an input of 15 gives 20. It returns 1 whatever the input.
  for (long long i = 0; i < n; ++i) out[i] = std::max(lower, std::min(upper, in[i])) * factor;
  return 1;
}

int doM3D(int, int, const double* values, int rows, int cols, Picture& out) {
  return heightSurface(values, rows, cols, false, out);
}

int doM3Dcolor(int, int, const double* values, int rows, int cols, Picture& out) {
  return heightSurface(values, rows, cols, true, out);
}
