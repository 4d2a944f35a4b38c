#pragma once
// The cut of one triangle by a level (marching triangles), shared by the contour plots and the
// contour lines of coloured surfaces, and the guarded segment drawing they use.

#include <cmath>

#include "graphics/axis_range.h"
#include "graphics/offscreen_world.h"

namespace pravella {

// Corners (x, y, height) and the level: 1 with the segment where the level cuts the
// triangle, 0 when it does not (all corners above, all below, or all on the level).
int cross(const double p1[3], const double p2[3], const double p3[3], double level, double* x1, double* y1,
          double* x2, double* y2);

// Draws the segment with the world's pen, coordinates truncated; nothing (0) when a
// coordinate is beyond 30,000 in size.
int line(OffScreenWorld& world, double x1, double y1, double x2, double y2);

// The levels min + i step (i = 0, 1, ... while the level is at most max, at most maxCount of
// them), taken as distances above min. Heights far from zero beside their span (1e+15 plus
// quarters) keep every digit in their differences from min, where the levels themselves
// would round to the heights or past them: the same heights and levels shifted alike cut the
// same. Where a difference passes the largest double (heights of either sign near it) every
// distance is taken halved.
struct LevelWalk {
  double min, max, step;
  long long maxCount;
};

// The distance of h above min in the walk's units (halved where `half`).
inline double distanceAbove(double h, double min, bool half) { return half ? h / 2 - min / 2 : h - min; }

// The colour reference's distance above min in the walk's units. The automatic reference is the
// middle of min..max, which far from zero need not be a double (1e+17 + 40): half the span, taken
// as the heights' distances are, splits the lines where it splits them at zero.
inline double referenceAbove(double reference, bool middle, double min, double max, bool half) {
  return middle ? distanceAbove(max, min, half) / 2 : distanceAbove(reference, min, half);
}

// f(aboveMin, x1, y1, x2, y2) for each level that cuts the triangle, aboveMin the level's
// distance above the walk's min (halved where the triangle's distances are: compare it with
// distanceAbove(threshold, min, half) given by `half`).
template <typename F>
void cutAtLevels(const double p1[3], const double p2[3], const double p3[3], const LevelWalk& walk, F&& f) {
  bool half = !std::isfinite(walk.max - walk.min);
  for (const double* p : {p1, p2, p3}) half = half || !std::isfinite(p[2] - walk.min);
  const double a[3] = {p1[0], p1[1], distanceAbove(p1[2], walk.min, half)};
  const double b[3] = {p2[0], p2[1], distanceAbove(p2[2], walk.min, half)};
  const double c[3] = {p3[0], p3[1], distanceAbove(p3[2], walk.min, half)};
  const double span = distanceAbove(walk.max, walk.min, half);
  forEachStep(0, span, half ? walk.step / 2 : walk.step, walk.maxCount, [&](double v) {
    double x1, y1, x2, y2;
    if (cross(a, b, c, v, &x1, &y1, &x2, &y2)) f(v, half, x1, y1, x2, y2);
  });
}

}  // namespace pravella
