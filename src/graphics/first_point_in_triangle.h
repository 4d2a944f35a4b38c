#pragma once
// The first point (lowest index) of a fixed set that lies inside or on a triangle, other than
// the triangle's own corners, decided exactly. A tree of boxes, each knowing the lowest index
// below it, lets a query skip every box that lies wholly outside one of the triangle's edges or
// holds no index lower than one already found, so that a triangle holding most of the points
// costs about as much as a small one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/triangulation.h"

class FirstPointInTriangle {
 public:
  explicit FirstPointInTriangle(const std::vector<SankakuPoint>& points, int n);

  // The lowest index of a point inside or on (a, b, c) that is not a, b or c, or -1; -1 for a
  // triangle of no area. "On" and "inside" as the orientation tests of the triangulation say.
  int find(int a, int b, int c) const;
  // Every such point, in index order, into `out` when there are at most `limit`; false (and
  // `out` holding some of them) when there are more.
  bool collect(int a, int b, int c, std::size_t limit, std::vector<int32_t>& out) const;
  // Those of the points `from` (a list of some triangle holding this one), in their order.
  void filter(int a, int b, int c, const std::vector<int32_t>& from, std::vector<int32_t>& out) const;

 private:
  struct Box {
    double x0, x1, y0, y1;
    int32_t first, last;  // its points: order_[first .. last)
    int32_t low, high;    // its two halves, or -1
    int32_t lowest;       // the lowest index of its points
  };

  struct Query;

  int32_t build(int32_t first, int32_t last);

  const std::vector<SankakuPoint>& points_;
  std::vector<int32_t> order_;
  std::vector<Box> boxes_;
};
