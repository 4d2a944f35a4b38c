#include "graphics/triangle_spans.h"

#include <algorithm>
#include <cstdint>

namespace pravella {
namespace {

// ceil(n / d) for d > 0, exact for any n.
std::int64_t ceilDiv(std::int64_t n, std::int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

}  // namespace

bool triangleRow(const std::array<QPoint, 3>& corners, int y, int* left, int* right) {
  std::int64_t xs[3];
  int crossings = 0;
  for (int k = 0; k < 3; ++k) {
    QPoint top = corners[k], bottom = corners[(k + 1) % 3];
    if (top.y() == bottom.y()) continue;
    if (top.y() > bottom.y()) std::swap(top, bottom);
    if (y < top.y() || y >= bottom.y()) continue;
    // The region's stepping of the edge, one row at a time, lands on this whole number: the
    // step takes the smallest x not left of the true edge.
    const std::int64_t dy = bottom.y() - top.y(), dx = bottom.x() - top.x();
    xs[crossings++] = top.x() + ceilDiv(static_cast<std::int64_t>(y - top.y()) * dx, dy);
  }
  // A closed outline crosses a row an even number of times; a triangle's convexity makes it two.
  if (crossings != 2) return false;
  const std::int64_t a = std::min(xs[0], xs[1]), b = std::max(xs[0], xs[1]);
  if (a == b) return false;
  *left = static_cast<int>(a);
  *right = static_cast<int>(b);
  return true;
}

}  // namespace pravella
