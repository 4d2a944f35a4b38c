#pragma once
// Signs of the plane's orientation, dot-product and in-circle determinants of points given as
// doubles, decided exactly for every finite double: first in doubles with a bound on their
// rounding, and where that bound cannot tell the sign, in whole numbers (every double is a whole
// number times a power of two, so all of them are whole multiples of the smallest such power).

namespace pravella {

// Sign (-1, 0 or 1) of (b - a) x (c - a): 1 when a, b, c turn counter-clockwise (y up), 0 on
// one line.
int orientation(double ax, double ay, double bx, double by, double cx, double cy);

// Sign of (q1 - p1) x (q2 - p2).
int crossSign(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x, double q2y);

// Sign of (q1 - p1) . (q2 - p2).
int dotSign(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x, double q2y);

// 1 when d lies inside the circle through a, b and c, -1 outside, 0 on it, for a, b, c
// counter-clockwise; the opposite signs for a, b, c clockwise, 0 for a, b, c on one line.
int inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

}  // namespace pravella
