#include "graphics/triangle_spans.h"

#include <gtest/gtest.h>

#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/outline_region.h"

namespace {

using Corners = std::array<QPoint, 3>;

// The rows of `box` as [left, right) runs, first from the region, then from triangleRow; an
// empty text when they agree, else the first row that differs.
QRegion regionOf(const Corners& c) { return pravella::outlineRegion(QPolygon{c[0], c[1], c[2]}); }

std::string difference(const Corners& c, const QRegion& region, const QRect& box) {
  const int rows = box.height();
  std::vector<std::vector<std::pair<int, int>>> fromRegion(rows), fromRows(rows);
  for (const QRect& band : region) {
    const QRect r = band & box;
    if (r.isEmpty()) continue;
    for (int y = r.top(); y <= r.bottom(); ++y) fromRegion[y - box.top()].push_back({r.left(), r.right() + 1});
  }
  for (int y = box.top(); y <= box.bottom(); ++y) {
    int left = 0, right = 0;
    if (!pravella::triangleRow(c, y, &left, &right)) continue;
    const int a = std::max(left, box.left()), b = std::min(right, box.right() + 1);
    if (a < b) fromRows[y - box.top()].push_back({a, b});
  }
  for (int i = 0; i < rows; ++i) {
    if (fromRegion[i] == fromRows[i]) continue;
    std::ostringstream out;
    out << "corners (" << c[0].x() << "," << c[0].y() << ") (" << c[1].x() << "," << c[1].y() << ") ("
        << c[2].x() << "," << c[2].y() << "), row " << box.top() + i << ": region";
    for (const auto& [a, b] : fromRegion[i]) out << " [" << a << "," << b << ")";
    out << ", rows";
    for (const auto& [a, b] : fromRows[i]) out << " [" << a << "," << b << ")";
    return out.str();
  }
  return {};
}

TEST(TriangleRows, AgreeWithTheRegionForEveryTriangleOnASmallGrid) {
  // Every ordered choice of three corners, so both turning orders, level, upright, collinear
  // and repeated corners are all among them; the box cuts some triangles on every side.
  constexpr int lo = -5, hi = 5;
  std::vector<QPoint> grid;
  for (int y = lo; y <= hi; ++y)
    for (int x = lo; x <= hi; ++x) grid.emplace_back(x, y);
  const QRect whole(QPoint(lo - 1, lo - 1), QPoint(hi + 1, hi + 1));
  const QRect cut(QPoint(-3, -2), QPoint(2, 3));
  int failures = 0;
  for (const QPoint& a : grid)
    for (const QPoint& b : grid)
      for (const QPoint& c : grid) {
        const Corners corners{a, b, c};
        const QRegion region = regionOf(corners);
        for (const QRect& box : {whole, cut}) {
          const std::string d = difference(corners, region, box);
          if (!d.empty() && ++failures <= 20) ADD_FAILURE() << d;
        }
      }
  EXPECT_EQ(failures, 0);
}

TEST(TriangleRows, AgreeWithTheRegionForRandomTrianglesInBothOrders) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> place(-300, 300), boxSide(1, 400);
  int failures = 0;
  for (int i = 0; i < 4000; ++i) {
    const QPoint a(place(random), place(random)), b(place(random), place(random)), c(place(random), place(random));
    // A quarter of them share a row or a column, or lie on one line through a.
    QPoint third = c;
    switch (i % 8) {
      case 0: third.setY(a.y()); break;
      case 1: third.setX(b.x()); break;
      case 2: third = a + 2 * (b - a); break;
      case 3: third = b; break;
      default: break;
    }
    const QRect all(QPoint(-310, -310), QPoint(310, 310));
    const QPoint corner(place(random), place(random));
    const QRect box(corner, QSize(boxSide(random), boxSide(random)));
    for (const Corners& corners : {Corners{a, b, third}, Corners{a, third, b}}) {
      const QRegion region = regionOf(corners);
      for (const QRect& clip : {all, box}) {
        const std::string d = difference(corners, region, clip);
        if (!d.empty() && ++failures <= 20) ADD_FAILURE() << d;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(TriangleRows, AgreeWithTheRegionNearAFarCorner) {
  // Long edges from a far corner must still land on the region's pixels in the few rows a
  // picture reaches (the region of a corner held at 32,767 takes too long to build here).
  const std::vector<Corners> cases{{QPoint(-3001, -2999), QPoint(14, 0), QPoint(0, 14)},
                                   {QPoint(2999, -3001), QPoint(3, 17), QPoint(-5, 2)},
                                   {QPoint(-3001, 2993), QPoint(2987, -3001), QPoint(7, 9)}};
  const QRect box(QPoint(-20, -20), QPoint(40, 40));
  for (const Corners& c : cases) {
    for (const Corners& corners : {c, Corners{c[0], c[2], c[1]}})
      EXPECT_EQ(difference(corners, regionOf(corners), box), "");
  }
}

}  // namespace
