/*
 * Produces transformed pictures from picture values. Each routine draws the input picture into a
 * QImage, builds an off-screen world of the output size, writes its pixels row by row, then
 * `record` turns the world back into picture bytes in `out`. Flip, transpose and 3x3 smoothing
 * follow that path. DoGetPictNum instead returns weighted channel sums as integers, and
 * DoDensityPlot colours a matrix through the RGB colour table. Each returns 1 on success and 0 on
 * a failed step.
 */
#include "graphics/pixel_ops.h"

#include <cmath>
#include <limits>

#include "graphics/axis_range.h"
#include "graphics/color_table.h"
#include "graphics/graphics_hooks.h"
#include "graphics/offscreen.h"
#include "graphics/picture_draw.h"

using pravella::OffScreenWorld;
using pravella::Picture;

namespace {

// Records `world` as the result picture (pixel recording, titles stamped).
int record(OffScreenWorld& world, QByteArray& out) {
  Picture picture;
  CopyOffScreen(picture, world);
  out = picture.bytes();
  return 1;
}

}  // namespace

int DoFlipPicture(const QByteArray& picture, int flag, QByteArray& out) {
  QImage in;
  if (!pravella::drawPictureIntoWorld(picture, in)) return 0;
  auto world = pravella::newOffScreenWorld(in.width(), in.height());
  if (!world) return 0;
  QImage& o = world->pixels();
  const int w = in.width(), h = in.height();
  for (int y = 0; y < h; ++y) {
    // flag 1 copies rows in reverse order, so a vertical flip (h = 3, y = 0 reads row 2); any
    // other flag keeps rows and mirrors each one horizontally.
    const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(flag == 1 ? h - 1 - y : y));
    auto* dst = reinterpret_cast<QRgb*>(o.scanLine(y));
    for (int x = 0; x < w; ++x) dst[x] = flag == 1 ? src[x] : src[w - 1 - x];
  }
  return record(*world, out);
}

int DoTrnPicture(const QByteArray& picture, QByteArray& out) {
  QImage in;
  if (!pravella::drawPictureIntoWorld(picture, in)) return 0;
  // Width and height swap, so a 4x2 input gives a 2x4 world.
  auto world = pravella::newOffScreenWorld(in.height(), in.width());
  if (!world) return 0;
  QImage& o = world->pixels();
  for (int y = 0; y < in.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
    // Input pixel (x, y) lands at output (y, x), so each output row is filled one column per input
    // row.
    for (int x = 0; x < in.width(); ++x) reinterpret_cast<QRgb*>(o.scanLine(x))[y] = src[x];
  }
  return record(*world, out);
}

int DoSmoothGraph(const QByteArray& picture, int red, int green, int blue, QByteArray& out) {
  QImage in;
  if (!pravella::drawPictureIntoWorld(picture, in)) return 0;
  const int w = in.width(), h = in.height();
  auto world = pravella::newOffScreenWorld(w, h);
  if (!world) return 0;
  QImage& o = world->pixels();
  // Only channels with a nonzero argument are averaged.
  const bool use[3] = {red != 0, green != 0, blue != 0};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb centre = in.pixel(x, y);
      const int centreValue[3] = {qRed(centre), qGreen(centre), qBlue(centre)};
      int sum[3] = {0, 0, 0};
      int count = 0;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const int nx = x + i, ny = y + j;
          // Neighbours outside the image are skipped, so a corner averages 4 pixels and an edge
          // pixel 6; the centre is always counted, so count is never zero.
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const QRgb p = reinterpret_cast<const QRgb*>(in.constScanLine(ny))[nx];
          const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
          // A channel left out adds the centre in place of each neighbour: it keeps its value.
          for (int c = 0; c < 3; ++c) sum[c] += use[c] ? v[c] : centreValue[c];
          ++count;
        }
      }
      // Integer division truncates: channel values 10, 10, 11, 11 average to 10.
      reinterpret_cast<QRgb*>(o.scanLine(y))[x] = qRgb(sum[0] / count, sum[1] / count, sum[2] / count);
    }
  }
  return record(*world, out);
}

int DoGetPictNum(const QByteArray& picture, std::vector<std::int32_t>& out, int& rows, int& columns,
                 double w1, double w2, double w3) {
  const QRect frame = Picture(picture).frame();
  // Computed in double, four bytes per pixel, so a huge frame cannot overflow int before the
  // check.
  if (static_cast<double>(frame.width()) * frame.height() * 4 >
      static_cast<double>(pravella::graphics::pictureByteLimit())) {
    pravella::graphics::reportError("Too Big Picture");
    return 0;
  }
  QImage in;
  if (!pravella::drawPictureIntoWorld(picture, in)) return 0;
  rows = in.height();
  columns = in.width();
  out.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (int y = 0; y < rows; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
    for (int x = 0; x < columns; ++x) {
      // Weights 1, 0, 0 give the red value, for example.
      const double v = qRed(line[x]) * w1 + qGreen(line[x]) * w2 + qBlue(line[x]) * w3;
      // Weights are the caller's; keep a wild one from overflowing the integer.
      const double limit = std::numeric_limits<std::int32_t>::max();
      out[static_cast<std::size_t>(y) * columns + x] =
          std::isfinite(v) ? static_cast<std::int32_t>(std::fmax(-limit, std::fmin(limit, v))) : 0;
    }
  }
  return 1;
}

int DoDensityPlot(double* matrix, int rows, int columns, double upper, double lower, QByteArray& out) {
  if (rows <= 0 || columns <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  double min, max;
  // upper <= lower selects automatic scaling over the data's own minimum and maximum.
  if (upper <= lower) {
    min = max = matrix[0];
    for (std::size_t i = 1; i < n; ++i) {
      min = std::fmin(min, matrix[i]);
      max = std::fmax(max, matrix[i]);
    }
    // Flat data would give a zero span; widening it by 1 keeps the scaling defined.
    if (min == max) max = min + 1;
  } else {
    // The caller's matrix is clamped in place to [lower, upper].
    for (std::size_t i = 0; i < n; ++i) matrix[i] = std::fmin(upper, std::fmax(lower, matrix[i]));
    min = lower;
    max = upper;
  }
  auto world = pravella::newOffScreenWorld(columns, rows);
  if (!world) return 0;
  pravella::PortSaver saver;
  if (!BeginDrawInToOffScreen(world.get())) return 0;
  std::uint8_t table[768];
  if (!GetCheckedRGBColorTable(table)) return 0;
  QImage& o = world->pixels();
  for (int y = 0; y < rows; ++y) {
    auto* line = reinterpret_cast<QRgb*>(o.scanLine(y));
    for (int x = 0; x < columns; ++x) {
      const double s = partOfRange(matrix[static_cast<std::size_t>(y) * columns + x], min, max, 254.0);
      // A non-finite result maps to index 0; others are clamped to 0..255, one of the table's 256
      // RGB triples.
      int t = std::isfinite(s) ? static_cast<int>(std::fmax(-1.0, std::fmin(256.0, s))) : 0;
      t = t < 0 ? 0 : t > 255 ? 255 : t;
      // Each entry takes three bytes, so index t reads bytes 3t to 3t + 2.
      line[x] = qRgb(table[3 * t], table[3 * t + 1], table[3 * t + 2]);
    }
  }
  // The world is recorded before drawing into it is ended.
  const int result = record(*world, out);
  EndDrawInToOffScreen(world.get());
  return result;
}
