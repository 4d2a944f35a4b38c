#include "graphics/first_point_in_triangle.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/exact_predicates.h"

namespace {
constexpr int32_t kLeafPoints = 8;
}

FirstPointInTriangle::FirstPointInTriangle(const std::vector<SankakuPoint>& points, int n) : points_(points) {
  order_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order_[static_cast<std::size_t>(i)] = i;
  boxes_.reserve(static_cast<std::size_t>(n / kLeafPoints * 2 + 2));
  if (n > 0) build(0, n);
}

int32_t FirstPointInTriangle::build(int32_t first, int32_t last) {
  const auto id = static_cast<int32_t>(boxes_.size());
  boxes_.push_back(Box{});
  Box box{};
  box.first = first;
  box.last = last;
  box.low = box.high = -1;
  const SankakuPoint& p0 = points_[static_cast<std::size_t>(order_[static_cast<std::size_t>(first)])];
  box.x0 = box.x1 = p0.x;
  box.y0 = box.y1 = p0.y;
  box.lowest = INT32_MAX;
  for (int32_t k = first; k < last; ++k) {
    const int32_t i = order_[static_cast<std::size_t>(k)];
    const SankakuPoint& p = points_[static_cast<std::size_t>(i)];
    box.x0 = std::min(box.x0, p.x);
    box.x1 = std::max(box.x1, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.y1 = std::max(box.y1, p.y);
    box.lowest = std::min(box.lowest, i);
  }
  if (last - first <= kLeafPoints) {
    // A leaf's points in index order: the first that is inside is the answer there.
    std::sort(order_.begin() + first, order_.begin() + last);
  } else {
    // Halves across the longer side (in doubles: only the shape of the tree depends on it).
    const bool alongX = box.x1 - box.x0 >= box.y1 - box.y0;
    const int32_t middle = first + (last - first) / 2;
    std::nth_element(order_.begin() + first, order_.begin() + middle, order_.begin() + last,
                     [&](int32_t u, int32_t v) {
                       const SankakuPoint &p = points_[static_cast<std::size_t>(u)],
                                          &q = points_[static_cast<std::size_t>(v)];
                       return alongX ? p.x < q.x : p.y < q.y;
                     });
    box.low = build(first, middle);
    box.high = build(middle, last);
  }
  boxes_[static_cast<std::size_t>(id)] = box;
  return id;
}

namespace {

// One edge of the triangle asked about, from u to v.
struct Edge {
  double ux, uy, vx, vy, dx, dy;
};

// Sign of (v - u) x (p - u): from the doubles where their error bound tells it (as the exact
// test's own quick step does), else from the exact test.
int side(const Edge& e, double x, double y) {
  const double left = e.dx * (y - e.uy), right = e.dy * (x - e.ux);
  const double det = left - right;
  const double bound = 5 * 0x1p-53 * (std::fabs(left) + std::fabs(right)) + 0x1p-1000;
  if (det > bound) return 1;  // false for infinities and NaN: those go the exact way
  if (-det > bound) return -1;
  return pravella::orientation(e.ux, e.uy, e.vx, e.vy, x, y);
}

}  // namespace

// A triangle asked about: its edges, extent and turn (0 for a triangle of no area).
struct FirstPointInTriangle::Query {
  int a, b, c, s;
  Edge edges[3];
  double x0, x1, y0, y1;

  Query(const std::vector<SankakuPoint>& points, int a_, int b_, int c_) : a(a_), b(b_), c(c_) {
    const SankakuPoint &pa = points[static_cast<std::size_t>(a)], &pb = points[static_cast<std::size_t>(b)],
                       &pc = points[static_cast<std::size_t>(c)];
    s = pravella::orientation(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
    const SankakuPoint* corners[3] = {&pa, &pb, &pc};
    for (int k = 0; k < 3; ++k) {
      const SankakuPoint &u = *corners[k], &v = *corners[(k + 1) % 3];
      edges[k] = Edge{u.x, u.y, v.x, v.y, v.x - u.x, v.y - u.y};
    }
    x0 = std::min({pa.x, pb.x, pc.x});
    x1 = std::max({pa.x, pb.x, pc.x});
    y0 = std::min({pa.y, pb.y, pc.y});
    y1 = std::max({pa.y, pb.y, pc.y});
  }

  // A box and the triangle meet unless a line along a side of either parts them: the box lies
  // past the triangle's extent in x or y, or wholly on an edge's outer side.
  bool outside(const Box& box) const {
    if (box.x0 > x1 || box.x1 < x0 || box.y0 > y1 || box.y1 < y0) return true;
    for (const Edge& e : edges) {
      // The turn is linear in the point, so the corner furthest to the triangle's side (chosen by
      // the signs of the edge's differences, which rounding keeps) is the last to leave it.
      const double x = (s > 0 ? e.dy < 0 : e.dy > 0) ? box.x1 : box.x0;
      const double y = (s > 0 ? e.dx > 0 : e.dx < 0) ? box.y1 : box.y0;
      if (side(e, x, y) == -s) return true;
    }
    return false;
  }

  // Point p (not a corner) inside or on the triangle: on no edge's outer side.
  bool holds(int p, const SankakuPoint& q) const {
    if (p == a || p == b || p == c) return false;
    for (const Edge& e : edges)
      if (side(e, q.x, q.y) == -s) return false;
    return true;
  }
};

int FirstPointInTriangle::find(int a, int b, int c) const {
  if (boxes_.empty()) return -1;
  const Query q(points_, a, b, c);
  if (q.s == 0) return -1;
  int best = INT32_MAX;
  // Depth first, the half with the lower index first; a box whose lowest index is not below
  // the best found holds nothing better.
  int32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Box& box = boxes_[static_cast<std::size_t>(stack[--top])];
    if (box.lowest >= best || q.outside(box)) continue;
    if (box.low < 0) {
      for (int32_t k = box.first; k < box.last; ++k) {
        const int32_t p = order_[static_cast<std::size_t>(k)];
        if (p >= best) break;
        if (q.holds(p, points_[static_cast<std::size_t>(p)])) {
          best = p;
          break;
        }
      }
      continue;
    }
    const Box &low = boxes_[static_cast<std::size_t>(box.low)],
              &high = boxes_[static_cast<std::size_t>(box.high)];
    // Pushed so that the one with the lower index comes off first.
    if (low.lowest <= high.lowest) {
      stack[top++] = box.high;
      stack[top++] = box.low;
    } else {
      stack[top++] = box.low;
      stack[top++] = box.high;
    }
  }
  return best == INT32_MAX ? -1 : best;
}

bool FirstPointInTriangle::collect(int a, int b, int c, std::size_t limit, std::vector<int32_t>& out) const {
  out.clear();
  if (boxes_.empty()) return true;
  const Query q(points_, a, b, c);
  if (q.s == 0) return true;
  int32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Box& box = boxes_[static_cast<std::size_t>(stack[--top])];
    if (q.outside(box)) continue;
    if (box.low < 0) {
      for (int32_t k = box.first; k < box.last; ++k) {
        const int32_t p = order_[static_cast<std::size_t>(k)];
        if (!q.holds(p, points_[static_cast<std::size_t>(p)])) continue;
        if (out.size() == limit) return false;
        out.push_back(p);
      }
      continue;
    }
    stack[top++] = box.high;
    stack[top++] = box.low;
  }
  std::sort(out.begin(), out.end());
  return true;
}

void FirstPointInTriangle::filter(int a, int b, int c, const std::vector<int32_t>& from,
                                  std::vector<int32_t>& out) const {
  out.clear();
  const Query q(points_, a, b, c);
  if (q.s == 0) return;
  for (const int32_t p : from)
    if (q.holds(p, points_[static_cast<std::size_t>(p)])) out.push_back(p);
}
