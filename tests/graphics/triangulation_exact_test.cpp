// Triangulations of random point sets from the unit square to 1e+300, of small boxes far from 0
// and of points near the smallest doubles, checked in exact whole numbers apart from the
// triangulation's own arithmetic (exact_mesh_check.h) on the doubles returned.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "exact_mesh_check.h"
#include "graphics/triangulation.h"
#include "lang/lang_fixture.h"

namespace {

using Vec = std::vector<double>;

class ExactTriangulation : public LangTest {};

// Triangulates a copy of the list and checks the result.
void triangulateAndCheck(const Vec& given) {
  Vec points = given, out(static_cast<std::size_t>(9) * 2 * (given.size() / 3));
  int count = 0;
  ASSERT_EQ(getSankakuFromPoints(points.data(), static_cast<int>(given.size() / 3), out.data(), &count), 1);
  expectExactDelaunayTiling(given, out, count);
}

TEST_F(ExactTriangulation, RandomSetsAtEveryScaleAreDelaunayInTheDoublesGiven) {
  struct Case {
    const char* name;
    double lowX, lowY, span;  // points in [low, low + span) on each axis
    int n;
  };
  const Case cases[] = {
      {"unit square", 0, 0, 1, 400},
      {"1e+6", -5e5, 0, 1e6, 400},
      {"3e+12", 0, -3e12, 3e12, 400},
      {"1e+15", -1e15, -1e15, 2e15, 400},
      {"1e+300", -1e300, -1e300, 2e300, 400},
      {"1e-300", 0, 0, 1e-300, 300},
      // Doubles 2^-11 apart: duplicates, and many points on one line or one circle.
      {"box of 0.05 at 3e+12", 3e12, 3e12, 0.05, 300},
      {"box of 0.05 at -3e+12", -3e12, 3e12, 0.05, 300},
      // Doubles 1/8 apart: 64 points in all.
      {"box of 1 at 1e+15", 1e15, 1e15, 1, 300},
      {"box of 1000 at 1e+15", 1e15, -1e15, 1000, 300},
      {"box of 1e-13 of the coordinate at 1e+300", 1e300, -1e300, 1e287, 300},
      {"box of 1 at 1e+9", 1e9, 1e9, 1, 300},
      // Subnormal numbers: 200 multiples of the smallest double on each axis.
      {"subnormals", 0, 0, 1e-321, 300},
  };
  unsigned seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 gen(++seed);
    std::uniform_real_distribution<double> dist(0, c.span);
    Vec given;
    for (int i = 0; i < c.n; ++i)
      given.insert(given.end(), {c.lowX + dist(gen), c.lowY + dist(gen), static_cast<double>(i)});
    triangulateAndCheck(given);
  }
}

TEST_F(ExactTriangulation, LatticesAndMixedMagnitudesAreDelaunayInTheDoublesGiven) {
  struct Case {
    const char* name;
    std::function<Vec()> points;
  };
  auto lattice = [](double x0, double y0, double step, int side, unsigned shuffle) {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) cells.emplace_back(i, j);
    if (shuffle != 0) std::shuffle(cells.begin(), cells.end(), std::mt19937(shuffle));
    Vec list;
    for (const auto& [i, j] : cells) list.insert(list.end(), {x0 + i * step, y0 + j * step, 0.0});
    return list;
  };
  const Case cases[] = {
      // Every four neighbours of a lattice lie on one circle.
      {"lattice at 0", [&] { return lattice(0, 0, 1, 20, 1); }},
      {"lattice at 1e+15", [&] { return lattice(1e15, -1e15, 0.125, 20, 2); }},
      {"lattice at 1e+300", [&] { return lattice(1e300, 1e300, std::ldexp(1.0, 946), 15, 3); }},
      // Listed row by row, as a program makes a grid: each triangle's first point lies on its
      // edge, and most points on the edges of others.
      {"lattice in rows", [&] { return lattice(-3, 7, 0.5, 40, 0); }},
      {"lattice in rows at 3e+12", [&] { return lattice(3e12, 3e12, 0.00048828125, 25, 0); }},
      // From the smallest doubles to the largest in one set.
      {"mixed magnitudes",
       [] {
         Vec list{0,      0,      0, 1e300,   0,        0, 0,        1e300,   0,
                  -1e300, -1e300, 0, 1.7e308, -1.7e308, 0, -1.7e308, 1.7e308, 0};
         std::mt19937 gen(4);
         std::uniform_int_distribution<int> exponent(-1074, 1000);
         std::uniform_real_distribution<double> mantissa(-1, 1);
         for (int i = 0; i < 150; ++i)
           list.insert(list.end(), {std::ldexp(mantissa(gen), exponent(gen)),
                                    std::ldexp(mantissa(gen), exponent(gen)), 0.0});
         return list;
       }},
      // Points of a line, rounded to doubles (so nearly on it, either side or on it), and three
      // points off it: a test of their turns in doubles is decided by its rounding.
      {"nearly on one line",
       [] {
         Vec list{0, 1, 0, 1, -1, 0, 0.5, 2, 0};
         std::mt19937 gen(5);
         std::uniform_real_distribution<double> dist(0, 1);
         for (int i = 0; i < 200; ++i) {
           const double x = dist(gen);
           list.insert(list.end(), {x, 0.7 * x + 0.3, 0.0});
         }
         return list;
       }},
      {"nearly on one line at 1e+300",
       [] {
         Vec list{0, 1e300, 0, 1e300, -1e300, 0, 0.5e300, 2e300, 0};
         std::mt19937 gen(6);
         std::uniform_real_distribution<double> dist(0, 1e300);
         for (int i = 0; i < 200; ++i) {
           const double x = dist(gen);
           list.insert(list.end(), {x, 0.7 * x + 0.3e300, 0.0});
         }
         return list;
       }},
      // Points of a circle (rounded to doubles) and its centre.
      {"circle",
       [] {
         Vec list{0, 0, 0};
         for (int i = 0; i < 200; ++i)
           list.insert(list.end(), {1e6 * std::cos(i * 0.0314159), 1e6 * std::sin(i * 0.0314159), 0.0});
         return list;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    triangulateAndCheck(c.points());
  }
}

TEST_F(ExactTriangulation, CornersAreThePointsGivenAndOnlyEqualPointsMerge) {
  // Corners at 1e+15 once put every point on a grid of 1/8: (0.1, 0) came back as (0.125, 0),
  // (0, 0.1) and (0.05, 0.07) as one point (0, 0.125).
  Vec given{0, 0, 1, 1e15, 0, 2, 0, 1e15, 3, 1e15, 1e15, 4, 0.1, 0, 5, 0, 0.1, 6, 0.05, 0.07, 7, 3.3, 7.06, 8,
            // Equal to (3.3, 7.06) and to (0, 0): merged, their values averaged.
            3.3, 7.06, 10, -0.0, 0, 3};
  Vec points = given, out(9 * 20);
  int count = 0;
  ASSERT_EQ(getSankakuFromPoints(points.data(), 10, out.data(), &count), 1);
  expectExactDelaunayTiling(given, out, count);
  std::map<std::pair<double, double>, double> values;
  for (int t = 0; t < count; ++t)
    for (int j = 0; j < 3; ++j) {
      const double* c = &out[static_cast<std::size_t>(9 * t + 3 * j)];
      values[{c[0], c[1]}] = c[2];
    }
  const std::map<std::pair<double, double>, double> expected{
      {{0, 0}, 2},   {{1e15, 0}, 2}, {{0, 1e15}, 3},    {{1e15, 1e15}, 4},
      {{0.1, 0}, 5}, {{0, 0.1}, 6},  {{0.05, 0.07}, 7}, {{3.3, 7.06}, 9}};
  EXPECT_EQ(values, expected);
}

TEST_F(ExactTriangulation, TheTriangleLimitIsTheCountOfTheMesh) {
  // n distinct points with h on the hull make 2n - h - 2 triangles: a square's corners and
  // 49,999 points inside make 100,000, the most the table holds; a triangle's corners and
  // 50,000 inside make 100,001.
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> dist(0, 1);
  auto inside = [&](Vec corners, int n) {
    for (int i = 0; i < n; ++i) corners.insert(corners.end(), {dist(gen), dist(gen), 0.0});
    return corners;
  };
  Vec square = inside({-1, -1, 0, 2, -1, 0, 2, 2, 0, -1, 2, 0}, 49999);
  Vec out(static_cast<std::size_t>(9) * kSankakuCapacity);
  int count = 0;
  ASSERT_EQ(getSankakuFromPoints(square.data(), 50003, out.data(), &count), 1);
  EXPECT_EQ(count, kSankakuCapacity);

  Vec triangle = inside({-1, -1, 0, 3, -1, 0, -1, 3, 0}, 50000);
  ASSERT_EQ(getSankakuFromPoints(triangle.data(), 50003, out.data(), &count), 0);
  ResultString.clear();
  reportSankakuFailure();
  EXPECT_NE(ResultString.find(
                "Too many points: 50003 distinct points with 3 on the hull make 100001 triangles; the "
                "triangulation takes at most 100000 points and makes at most 100000 triangles "
                "(2n - h - 2 of n distinct points with h on the hull)."),
            std::string::npos)
      << ResultString;
}

}  // namespace
