// The exact signs of orientations, dot products and in-circle tests against the same
// determinants in GMP's exact fractions, on points made to lie on a line or a circle as nearly
// as doubles allow (where a sign in doubles is decided by rounding), on lattices (exact zeros),
// at scales from the smallest doubles to the largest (where products underflow or overflow).

#include "graphics/exact_predicates.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

int sign(const mpq_class& v) { return sgn(v); }

int exactOrientation(double ax, double ay, double bx, double by, double cx, double cy) {
  const mpq_class Ax(ax), Ay(ay), Bx(bx), By(by), Cx(cx), Cy(cy);
  return sign((Bx - Ax) * (Cy - Ay) - (By - Ay) * (Cx - Ax));
}

int exactDot(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x, double q2y) {
  return sign((mpq_class(q1x) - mpq_class(p1x)) * (mpq_class(q2x) - mpq_class(p2x)) +
              (mpq_class(q1y) - mpq_class(p1y)) * (mpq_class(q2y) - mpq_class(p2y)));
}

int exactInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const mpq_class adx = mpq_class(ax) - mpq_class(dx), ady = mpq_class(ay) - mpq_class(dy),
                  bdx = mpq_class(bx) - mpq_class(dx), bdy = mpq_class(by) - mpq_class(dy),
                  cdx = mpq_class(cx) - mpq_class(dx), cdy = mpq_class(cy) - mpq_class(dy);
  return sign((adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
              (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
              (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady));
}

// v moved by k steps of the doubles (up or down).
double stepped(double v, int k) {
  for (; k > 0; --k) v = std::nextafter(v, std::numeric_limits<double>::infinity());
  for (; k < 0; ++k) v = std::nextafter(v, -std::numeric_limits<double>::infinity());
  return v;
}

struct Scale {
  const char* name;
  double offset, span;
};

// Offsets and spans from the subnormal numbers to the largest doubles.
const Scale kScales[] = {
    {"unit", 0, 1},
    {"1e+6", 0, 1e6},
    {"small box at 3e+12", 3e12, 0.05},
    {"1e+15", -1e15, 2e15},
    {"small box at 1e+15", 1e15, 4},
    {"1e+150", 0, 1e150},
    {"1e+300", -1e300, 2e300},
    {"near the largest double", 0, 1.7e308},
    {"small box at 1e+300", 1e300, 1e285},
    {"1e-150", 0, 1e-150},
    {"1e-300", 0, 1e-300},
    {"subnormals", 0, 1e-320},
};

TEST(ExactPredicates, OrientationOfPointsNearlyOnALine) {
  int disagreements = 0, zeros = 0, tested = 0;
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.name);
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> dist(0, 1);
    std::uniform_int_distribution<int> steps(-3, 3);
    for (int i = 0; i < 3000; ++i) {
      const double ax = s.offset + dist(gen) * s.span, ay = s.offset + dist(gen) * s.span;
      const double bx = s.offset + dist(gen) * s.span, by = s.offset + dist(gen) * s.span;
      const double t = dist(gen) * 3 - 1;
      // On the line through a and b as nearly as doubles allow, then a few steps off it.
      const double cx = stepped(ax + t * (bx - ax), steps(gen)), cy = stepped(ay + t * (by - ay), steps(gen));
      if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
      const int expected = exactOrientation(ax, ay, bx, by, cx, cy);
      ++tested;
      zeros += expected == 0;
      if (pravella::orientation(ax, ay, bx, by, cx, cy) != expected) ++disagreements;
      // The same turn as a cross product of two differences, and the dot product beside it.
      if (pravella::crossSign(ax, ay, bx, by, ax, ay, cx, cy) != expected) ++disagreements;
      if (pravella::dotSign(ax, ay, bx, by, cx, cy, bx, by) != exactDot(ax, ay, bx, by, cx, cy, bx, by))
        ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0) << "of " << tested;
  EXPECT_GT(zeros, 0);
}

TEST(ExactPredicates, InCircleOfPointsNearlyOnACircle) {
  int disagreements = 0, zeros = 0, tested = 0;
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.name);
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> dist(0, 1), angle(0, 6.283185307179586);
    std::uniform_int_distribution<int> steps(-2, 2);
    for (int i = 0; i < 2000; ++i) {
      // Four points of one circle, rounded to doubles and moved a step or two.
      const double cx = s.offset + dist(gen) * s.span * 0.5, cy = s.offset + dist(gen) * s.span * 0.5;
      const double r = s.span * 0.25 * (0.1 + dist(gen));
      double p[8];
      for (int k = 0; k < 4; ++k) {
        const double a = angle(gen);
        p[2 * k] = stepped(cx + r * std::cos(a), steps(gen));
        p[2 * k + 1] = stepped(cy + r * std::sin(a), steps(gen));
      }
      bool finite = true;
      for (double v : p) finite = finite && std::isfinite(v);
      if (!finite) continue;
      const int expected = exactInCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
      ++tested;
      zeros += expected == 0;
      if (pravella::inCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]) != expected) ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0) << "of " << tested << ", " << zeros << " on the circle";
}

TEST(ExactPredicates, LatticesAndMixedMagnitudes) {
  struct Case {
    const char* name;
    double x0, y0, step, stepY = 0;  // stepY 0: the same as step
  };
  // Lattice points: many exact zeros of both tests. Where the products of differences are
  // exact in doubles, the sign is taken from them; these are at that test's edges (products
  // near the smallest doubles, differences that are not exact).
  const Case lattices[] = {{"at 0", 0, 0, 1},
                           {"at 1e+15", 1e15, -1e15, 0.125},
                           {"at 1e+300", 1e300, 1e300, std::ldexp(1.0, 946)},
                           {"of subnormals", 0, 0, std::ldexp(1.0, -1074)},
                           {"of steps 1 and 2^-700", 0, 0, 1, std::ldexp(1.0, -700)},
                           {"of steps 2^298 and 2^-1000", 0, 0, std::ldexp(1.0, 298), std::ldexp(1.0, -1000)},
                           {"of steps 3 and the smallest double", 1, 0, 3, std::ldexp(1.0, -1074)},
                           {"of thirds", 0.1, 0.7, 1.0 / 3}};
  for (const Case& c : lattices) {
    SCOPED_TRACE(c.name);
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> cell(0, 4);
    int disagreements = 0;
    for (int i = 0; i < 3000; ++i) {
      double p[8];
      for (int k = 0; k < 4; ++k) {
        p[2 * k] = c.x0 + cell(gen) * c.step;
        p[2 * k + 1] = c.y0 + cell(gen) * (c.stepY != 0 ? c.stepY : c.step);
      }
      disagreements += pravella::orientation(p[0], p[1], p[2], p[3], p[4], p[5]) !=
                       exactOrientation(p[0], p[1], p[2], p[3], p[4], p[5]);
      disagreements += pravella::inCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]) !=
                       exactInCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    }
    EXPECT_EQ(disagreements, 0);
  }
  // Coordinates of every magnitude in one test, from the smallest double to the largest, where
  // differences overflow and products underflow.
  std::mt19937 gen(4);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> pick(0, 3);
  int disagreements = 0;
  for (int i = 0; i < 20000; ++i) {
    double p[8];
    for (double& v : p) {
      // Some coordinates repeated, so that some differences are 0 and some tests are exact zeros.
      v = pick(gen) == 0 ? 0 : std::ldexp(mantissa(gen), exponent(gen));
      if (!std::isfinite(v)) v = 1;
    }
    if (pick(gen) == 0) p[4] = p[0];
    if (pick(gen) == 0) p[7] = p[3];
    disagreements += pravella::orientation(p[0], p[1], p[2], p[3], p[4], p[5]) !=
                     exactOrientation(p[0], p[1], p[2], p[3], p[4], p[5]);
    disagreements += pravella::inCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]) !=
                     exactInCircle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
