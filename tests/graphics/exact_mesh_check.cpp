#include "exact_mesh_check.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace {

using Vec = std::vector<double>;

// The distinct points of a list (equal doubles are one point, 0 and -0 alike) as exact whole
// numbers: each coordinate times the one power of two that makes all of them whole.
struct ExactPoints {
  std::map<std::pair<double, double>, int> index;  // numbered in the order of first appearance
  std::vector<mpz_class> x, y;
};

ExactPoints exactPoints(const Vec& list) {
  ExactPoints e;
  std::vector<mpq_class> qx, qy;
  for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
    const auto [it, fresh] = e.index.try_emplace({list[i], list[i + 1]}, static_cast<int>(qx.size()));
    if (!fresh) continue;
    qx.emplace_back(list[i]);  // a double converts exactly
    qy.emplace_back(list[i + 1]);
  }
  mpz_class scale = 1;  // the largest denominator: every denominator is a power of two
  for (const auto* q : {&qx, &qy})
    for (const mpq_class& v : *q)
      if (v.get_den() > scale) scale = v.get_den();
  for (std::size_t i = 0; i < qx.size(); ++i) {
    e.x.push_back(qx[i].get_num() * (scale / qx[i].get_den()));
    e.y.push_back(qy[i].get_num() * (scale / qy[i].get_den()));
  }
  return e;
}

// Twice the signed area of (a, b, c).
mpz_class turn(const ExactPoints& e, int a, int b, int c) {
  return (e.x[a] - e.x[c]) * (e.y[b] - e.y[c]) - (e.y[a] - e.y[c]) * (e.x[b] - e.x[c]);
}

// Positive when d lies inside the circle through a, b, c counter-clockwise.
mpz_class inCircle(const ExactPoints& e, int a, int b, int c, int d) {
  const mpz_class adx = e.x[a] - e.x[d], ady = e.y[a] - e.y[d], bdx = e.x[b] - e.x[d], bdy = e.y[b] - e.y[d],
                  cdx = e.x[c] - e.x[d], cdy = e.y[c] - e.y[d];
  return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
         (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
         (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

}  // namespace

void expectExactDelaunayTiling(const Vec& given, const Vec& out, int count, bool everyPoint) {
  const ExactPoints e = exactPoints(given);
  const int n = static_cast<int>(e.x.size());
  // The hull by a monotone chain without its collinear points, in the order of the doubles
  // (which is that of the exact numbers), and the points on its boundary.
  std::vector<int> order;
  for (const auto& [xy, id] : e.index) order.push_back(id);
  std::vector<int> hull(2 * static_cast<std::size_t>(n) + 1);
  std::size_t k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && sgn(turn(e, hull[k - 2], hull[k - 1], order[static_cast<std::size_t>(i)])) <= 0) --k;
    hull[k++] = order[static_cast<std::size_t>(i)];
  }
  for (std::size_t i = static_cast<std::size_t>(n) - 1, t = k + 1; i > 0; --i) {
    while (k >= t && sgn(turn(e, hull[k - 2], hull[k - 1], order[i - 1])) <= 0) --k;
    hull[k++] = order[i - 1];
  }
  hull.resize(k);  // closed: the first point again at the end
  mpz_class hullTwice = 0;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) hullTwice += turn(e, hull[0], hull[i], hull[i + 1]);
  int onHull = 0;
  for (int p = 0; p < n; ++p)
    for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
      const int a = hull[i], b = hull[i + 1];
      if (sgn(turn(e, a, b, p)) == 0 && std::min(e.x[a], e.x[b]) <= e.x[p] &&
          e.x[p] <= std::max(e.x[a], e.x[b]) && std::min(e.y[a], e.y[b]) <= e.y[p] &&
          e.y[p] <= std::max(e.y[a], e.y[b])) {
        ++onHull;
        break;
      }
    }
  EXPECT_EQ(count, 2 * n - onHull - 2) << n << " points, " << onHull << " on the hull";

  std::vector<std::array<int, 3>> triangles;
  std::set<int> corners;
  mpz_class total = 0;
  std::map<std::pair<int, int>, std::vector<int>> sides;  // an edge's third corners
  for (int t = 0; t < count; ++t) {
    std::array<int, 3> c{};
    for (int j = 0; j < 3; ++j) {
      const auto it = e.index.find(
          {out[static_cast<std::size_t>(9 * t + 3 * j)], out[static_cast<std::size_t>(9 * t + 3 * j + 1)]});
      ASSERT_NE(it, e.index.end()) << "triangle " << t << " has a corner that was not given";
      c[static_cast<std::size_t>(j)] = it->second;
      corners.insert(it->second);
    }
    const mpz_class twice = turn(e, c[0], c[1], c[2]);
    EXPECT_NE(sgn(twice), 0) << "triangle " << t << " has no area";
    total += abs(twice);
    for (int j = 0; j < 3; ++j) {
      const auto [a, b] =
          std::minmax(c[static_cast<std::size_t>(j)], c[static_cast<std::size_t>((j + 1) % 3)]);
      sides[{a, b}].push_back(c[static_cast<std::size_t>((j + 2) % 3)]);
    }
    triangles.push_back(c);
  }
  EXPECT_TRUE(total == abs(hullTwice)) << "the triangles' areas do not add up to the hull's";
  EXPECT_EQ(static_cast<int>(corners.size()), n) << "a point given is no corner";
  for (const auto& [edge, thirds] : sides) {
    ASSERT_LE(thirds.size(), 2u) << "an edge of " << thirds.size() << " triangles";
    const auto [a, b] = edge;
    if (thirds.size() == 2) {
      EXPECT_LT(sgn(turn(e, a, b, thirds[0])) * sgn(turn(e, a, b, thirds[1])), 0) << "neighbours on one side";
      continue;
    }
    // An edge of one triangle is on the hull: no point beyond it.
    const int inward = sgn(turn(e, a, b, thirds[0]));
    for (int p = 0; p < n; ++p) ASSERT_NE(sgn(turn(e, a, b, p)), -inward) << "an inner edge of one triangle";
  }
  int inside = 0;
  if (everyPoint) {
    for (const auto& c : triangles) {
      const int orientation = sgn(turn(e, c[0], c[1], c[2]));
      for (int p = 0; p < n; ++p) {
        if (p == c[0] || p == c[1] || p == c[2]) continue;
        if (sgn(inCircle(e, c[0], c[1], c[2], p)) * orientation > 0) ++inside;
      }
    }
  } else {
    for (const auto& [edge, thirds] : sides) {
      if (thirds.size() != 2) continue;
      const auto [a, b] = edge;
      const int orientation = sgn(turn(e, a, b, thirds[0]));
      if (sgn(inCircle(e, a, b, thirds[0], thirds[1])) * orientation > 0) ++inside;
    }
  }
  EXPECT_EQ(inside, 0) << "points inside triangles' circles";
}
