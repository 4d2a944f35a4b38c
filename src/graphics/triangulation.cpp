#include "graphics/triangulation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "graphics/exact_predicates.h"
#include "graphics/first_point_in_triangle.h"
#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/values.h"
#include "platform/cformat.h"

std::vector<SankakuPoint> pData;
std::vector<std::array<int32_t, 3>> sData;
std::vector<SankakuLine> lData;
int32_t pointNum = 0, sankakuNum = 0, lineNum = 0;

namespace {

using pravella::cformat;

// Every test of the triangulation is made on the points as given: a double is an exact number,
// and the signs of orientations, in-circle tests and dot products of doubles are decided exactly
// (graphics/exact_predicates.h). So no point is moved or merged with a neighbour, no triangle of
// no area is kept, the triangles tile the hull exactly, and the diagonal swaps end in a Delaunay
// mesh. Only points exactly equal in x and y are one point.

// Edge tests between two looks at the break.
constexpr int kEdgesBetweenBreakTests = 4096;

std::string failureReason;

// A failure the caller can name: the reason is kept for the built-ins to say.
int refuse(std::string why) {
  failureReason = std::move(why);
  return 0;
}

// The size limit in one statement, said by each refusal of a list too large.
int refuseTooMany(const std::string& what) {
  return refuse(
      cformat("Too many points: %s; the triangulation takes at most %d points and makes at most %d "
              "triangles (2n - h - 2 of n distinct points with h on the hull).",
              what.c_str(), kSankakuCapacity, kSankakuCapacity));
}

bool tablesReady() { return !pData.empty() && !sData.empty() && !lData.empty(); }

const SankakuPoint& at(int i) { return pData[static_cast<std::size_t>(i)]; }

// Sign of twice the signed area of (a, b, c): 1 counter-clockwise, 0 on one line.
int orient(int a, int b, int c) {
  const SankakuPoint &p = at(a), &q = at(b), &r = at(c);
  return pravella::orientation(p.x, p.y, q.x, q.y, r.x, r.y);
}

// Sign of (b - a) x (d - c) and of (b - a) . (d - c).
int crossOf(const SankakuPoint& a, const SankakuPoint& b, const SankakuPoint& c, const SankakuPoint& d) {
  return pravella::crossSign(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}
int dotOf(const SankakuPoint& a, const SankakuPoint& b, const SankakuPoint& c, const SankakuPoint& d) {
  return pravella::dotSign(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

int compare(double a, double b) { return (a > b) - (a < b); }

// Step 1: points equal in x and y are one point (0 and -0 alike), its value the mean of theirs;
// the kept points written back over the first rows in order of first appearance.
int mergePoints(double* points, int n) {
  struct Key {
    std::uint64_t x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.x * 0x9E3779B97F4A7C15ull ^ k.y);
    }
  };
  auto bits = [](double v) {
    v += 0.0;  // -0 becomes 0
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  std::unordered_map<Key, int, KeyHash> index;
  index.reserve(static_cast<std::size_t>(n));
  // Sums in long double: the values of two points at 1.7e+308 add up to a finite sum there.
  std::vector<long double> sums;
  std::vector<int> counts;
  for (int i = 0; i < n; ++i) {
    const double x = points[3 * i], y = points[3 * i + 1], v = points[3 * i + 2];
    const auto [it, fresh] = index.try_emplace(Key{bits(x), bits(y)}, static_cast<int>(sums.size()));
    if (fresh) {
      // Row `kept` (at most i) was read at its own turn.
      const int kept = it->second;
      points[3 * kept] = x;
      points[3 * kept + 1] = y;
      sums.push_back(v);
      counts.push_back(1);
    } else {
      sums[static_cast<std::size_t>(it->second)] += v;
      counts[static_cast<std::size_t>(it->second)] += 1;
    }
  }
  for (std::size_t k = 0; k < sums.size(); ++k) points[3 * k + 2] = static_cast<double>(sums[k] / counts[k]);
  return static_cast<int>(sums.size());
}

// Fewer than three points, or all of them on one line: no triangle can be made (0 with the
// reason), else 1.
int someTriangle(int n) {
  if (n < 3) return refuse("Can not create triangles: fewer than three distinct points.");
  for (int k = 2; k < n; ++k)
    if (orient(0, 1, k) != 0) return 1;  // points 0 and 1 differ after merging
  return refuse("Can not create triangles: all points lie on one line.");
}

// The points on the convex hull's boundary, corners and points along its edges alike, in
// point order, and perhaps a few more: the monotone chains over the points sorted by x and y,
// each keeping the points where it goes straight on. The walk below picks among these only.
std::vector<int32_t> hullCandidates(int n) {
  std::vector<int32_t> sorted(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) sorted[static_cast<std::size_t>(i)] = i;
  std::sort(sorted.begin(), sorted.end(), [](int32_t u, int32_t v) {
    return at(u).x < at(v).x || (at(u).x == at(v).x && at(u).y < at(v).y);
  });
  std::vector<char> onChain(static_cast<std::size_t>(n));
  std::vector<int32_t> chain;
  for (const int turn : {-1, 1}) {
    chain.clear();
    for (const int32_t p : sorted) {
      while (chain.size() >= 2 && orient(chain[chain.size() - 2], chain.back(), p) == turn) chain.pop_back();
      chain.push_back(p);
    }
    for (const int32_t p : chain) onChain[static_cast<std::size_t>(p)] = 1;
  }
  std::vector<int32_t> candidates;
  for (int i = 0; i < n; ++i)
    if (onChain[static_cast<std::size_t>(i)]) candidates.push_back(i);
  return candidates;
}

// Step 3: gift wrapping, clockwise from the leftmost point (the first of equals) upwards. From
// the current point the next is the one turned furthest left of the way the walk came, among
// points equally far left the nearest, so that collinear points on the hull are all visited.
// The walk ends when it comes back to the start point by its index.
int wrap(int n, const std::vector<int32_t>& candidates, std::vector<int32_t>& hull, int* hullCount) {
  int start = 0;
  for (int i = 1; i < n; ++i)
    if (at(i).x < at(start).x) start = i;
  hull.clear();
  int current = start, previous = -1, steps = 0;
  while (true) {
    hull.push_back(current);
    if (current == start && steps >= 1) {
      hull.push_back(start);
      *hullCount = steps;
      return 1;
    }
    if (++steps > n) return 0;
    if (vkBreakHeld()) return refuse(kVkBreakMessage);
    const SankakuPoint& c = at(current);
    // Signs of the way the walk came (upwards at the start) x and . the step from c to u.
    auto leftOfWay = [&](const SankakuPoint& u) {
      return previous < 0 ? compare(c.x, u.x) : crossOf(at(previous), c, c, u);
    };
    auto alongWay = [&](const SankakuPoint& u) {
      return previous < 0 ? compare(u.y, c.y) : dotOf(at(previous), c, c, u);
    };
    int next = -1;
    for (const int i : candidates) {
      if (i == current) continue;
      const SankakuPoint& u = at(i);
      // Straight left of the way is outside the range of directions taken.
      if (leftOfWay(u) > 0 && alongWay(u) == 0) continue;
      bool better = next < 0;
      if (!better) {
        const SankakuPoint& b = at(next);
        const int turn = crossOf(c, b, c, u);
        if (turn != 0) {
          better = turn > 0;
        } else if (compare(b.x, c.x) == compare(u.x, c.x) && compare(b.y, c.y) == compare(u.y, c.y)) {
          // The same way from c: the nearer one lies between c and the other.
          better =
              b.x != c.x ? compare(b.x, u.x) == compare(b.x, c.x) : compare(b.y, u.y) == compare(b.y, c.y);
        } else {
          better = alongWay(u) > 0;  // straight on beats straight back
        }
      }
      if (better) next = i;
    }
    if (next < 0) return 0;
    previous = current;
    current = next;
  }
}

// Steps 4 to 6 work in a table of their own: the triangles of no area that a point on an edge
// makes while it is inserted are dropped in step 6, and only the mesh, whose size the limit
// states, goes into the triangle table.
using Triangle = std::array<int32_t, 3>;

// Step 5: each triangle is split at its first point (in point order) inside or on it other than
// its corners; the first of the three parts keeps the triangle's place and is split again until
// no point is left in it, the other two go to the end of the table. A triangle holding few
// points keeps their list and hands it on to its parts (each part's list is the points of it
// that lie inside or on the part); of one holding more, the first point is asked of a tree of
// the points, as lists handed on from part to part cost the square of the count where the
// points come in rows, as a grid's do.
constexpr std::size_t kListedPoints = 48;

int fanAndInsert(const std::vector<int32_t>& hull, int hullCount) {
  std::vector<Triangle> work;
  for (int i = 1; i + 1 < hullCount; ++i) {
    const int a = hull[0], b = hull[static_cast<std::size_t>(i)], c = hull[static_cast<std::size_t>(i + 1)];
    if (orient(a, b, c) != 0) work.push_back({a, b, c});
  }
  const FirstPointInTriangle points(pData, pointNum);
  std::vector<std::vector<int32_t>> lists(work.size());
  std::vector<char> listed(work.size());
  std::vector<int32_t> inside;
  for (std::size_t t = 0; t < work.size();) {
    if (vkBreakHeld()) return refuse(kVkBreakMessage);
    const auto [a, b, c] = work[t];
    if (!listed[t] && points.collect(a, b, c, kListedPoints, lists[t])) listed[t] = 1;
    const int32_t p = listed[t] ? (lists[t].empty() ? -1 : lists[t].front()) : points.find(a, b, c);
    if (p < 0) {
      ++t;
      continue;
    }
    const std::size_t t1 = work.size(), t2 = t1 + 1;
    work[t] = {a, b, p};
    work.push_back({b, c, p});
    work.push_back({c, a, p});
    lists.resize(work.size());
    listed.resize(work.size());
    if (listed[t]) {
      inside.swap(lists[t]);
      points.filter(a, b, p, inside, lists[t]);
      points.filter(b, c, p, inside, lists[t1]);
      points.filter(c, a, p, inside, lists[t2]);
      listed[t1] = listed[t2] = 1;
    }
  }
  sankakuNum = 0;
  for (const Triangle& s : work) {
    if (orient(s[0], s[1], s[2]) == 0) continue;
    // The limit was checked against the count the mesh must have; this guards the table.
    if (sankakuNum >= kSankakuCapacity) return 0;
    sData[static_cast<std::size_t>(sankakuNum++)] = s;
  }
  return 1;
}

std::uint64_t key(int32_t a, int32_t b) {
  const auto [low, high] = std::minmax(a, b);
  return static_cast<std::uint64_t>(low) << 32 | static_cast<std::uint32_t>(high);
}

// The edge record of each triangle's side k (from corner k to corner k + 1), or -1 on the
// hull: the records a swap reads and changes are found through the two triangles it changes.
std::vector<std::array<int32_t, 3>> sideLine;

// Step 7: the interior edges with the triangles on both sides. Of two edges of a mesh whose
// triangles meet only at their edges, the midpoints are equal exactly when the edges are the
// same pair of points, so the neighbour across an edge is the first other triangle with that
// pair. False when the table would overflow (it has room for every interior edge the triangle
// table can make; the test keeps it that way).
bool makeLine() {
  lineNum = 0;
  // Each triangle's sides, by pair and then in table order.
  std::vector<std::pair<std::uint64_t, int32_t>> sides;
  sides.reserve(static_cast<std::size_t>(sankakuNum) * 3);
  for (int t = 0; t < sankakuNum; ++t)
    for (int e = 0; e < 3; ++e) {
      const auto& s = sData[static_cast<std::size_t>(t)];
      sides.emplace_back(key(s[static_cast<std::size_t>(e)], s[static_cast<std::size_t>((e + 1) % 3)]),
                         t * 3 + e);
    }
  std::sort(sides.begin(), sides.end());
  // Where each side's pair starts in that order, and the record made for the pair.
  std::vector<int32_t> groupOf(sides.size());
  for (std::size_t i = 0, start = 0; i < sides.size(); ++i) {
    if (sides[i].first != sides[start].first) start = i;
    groupOf[static_cast<std::size_t>(sides[i].second)] = static_cast<int32_t>(start);
  }
  std::vector<int32_t> lineOf(sides.size(), -1);
  for (int t = 0; t < sankakuNum; ++t)
    for (int e = 0; e < 3; ++e) {
      const auto& s = sData[static_cast<std::size_t>(t)];
      const int32_t a = s[static_cast<std::size_t>(e)], b = s[static_cast<std::size_t>((e + 1) % 3)];
      const auto group = static_cast<std::size_t>(groupOf[static_cast<std::size_t>(t) * 3 + e]);
      if (lineOf[group] >= 0) continue;
      int neighbour = -1;
      for (std::size_t i = group; i < sides.size() && sides[i].first == sides[group].first; ++i)
        if (sides[i].second / 3 != t) {
          neighbour = sides[i].second / 3;
          break;
        }
      if (neighbour < 0) continue;
      if (static_cast<std::size_t>(lineNum) >= lData.size()) return false;
      lineOf[group] = lineNum;
      lData[static_cast<std::size_t>(lineNum++)] = SankakuLine{a, b, t, neighbour};
    }
  sideLine.assign(static_cast<std::size_t>(sankakuNum), {-1, -1, -1});
  for (int t = 0; t < sankakuNum; ++t)
    for (int e = 0; e < 3; ++e)
      sideLine[static_cast<std::size_t>(t)][static_cast<std::size_t>(e)] =
          lineOf[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(t) * 3 + e])];
  return true;
}

int otherCorner(int t, int a, int b) {
  for (int32_t v : sData[static_cast<std::size_t>(t)])
    if (v != a && v != b) return v;
  return -1;
}

// The edge record of triangle t's side between u and v, or -1.
int sideOf(int t, int32_t u, int32_t v) {
  const auto& s = sData[static_cast<std::size_t>(t)];
  for (std::size_t k = 0; k < 3; ++k) {
    const int32_t p = s[k], q = s[(k + 1) % 3];
    if ((p == u && q == v) || (p == v && q == u)) return sideLine[static_cast<std::size_t>(t)][k];
  }
  return -1;
}

// The edges still to be tested. An edge's test reads only its record, its two triangles and
// their points, so an edge tested without a swap gives the same answer until a swap changes
// one of its triangles: only the edges marked since are tested again, each pass in edge order
// as a pass over all of them would meet them.
class EdgeMarks {
 public:
  explicit EdgeMarks(int n) : words_((static_cast<std::size_t>(n) + 63) / 64, ~std::uint64_t{0}) {
    if (n % 64 != 0) words_.back() = (std::uint64_t{1} << (n % 64)) - 1;
  }
  void set(int e) { words_[static_cast<std::size_t>(e) >> 6] |= std::uint64_t{1} << (e & 63); }
  // The first marked edge after `after` (-1 to start), its mark taken off; -1 when none.
  int takeNext(int after) {
    std::size_t w = after < 0 ? 0 : static_cast<std::size_t>(after + 1) >> 6;
    if (w >= words_.size()) return -1;
    std::uint64_t bits = words_[w];
    if (after >= 0 && ((after + 1) & 63) != 0) bits &= ~std::uint64_t{0} << ((after + 1) & 63);
    while (bits == 0) {
      if (++w >= words_.size()) return -1;
      bits = words_[w];
    }
    const int bit = std::countr_zero(bits);
    words_[w] &= ~(std::uint64_t{1} << bit);
    return static_cast<int>(w * 64) + bit;
  }

 private:
  std::vector<std::uint64_t> words_;
};

// Step 8, one edge: 0 when it swapped the diagonal, 1 when not. Across a convex quadrilateral
// a c b d the swap makes the smaller of the six angles larger exactly when d lies inside the
// circle through a, b and c; the in-circle test decides that exactly, where angles in doubles
// cannot (and would leave edges of a circle holding another point).
int taikakusenKoukan(int e, EdgeMarks& marks) {
  SankakuLine& l = lData[static_cast<std::size_t>(e)];
  const int a = l.a, b = l.b, t1 = l.t1, t2 = l.t2;
  const int c = otherCorner(t1, a, b), d = otherCorner(t2, a, b);
  if (c < 0 || d < 0) return 1;
  const SankakuPoint &A = at(a), &B = at(b), &C = at(c), &D = at(d);
  if (!cross2LinesUseInTaikakuKoukan(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y)) return 1;
  if (pravella::inCircle(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y) * orient(a, b, c) <= 0) return 1;
  const int ac = sideOf(t1, a, c), cb = sideOf(t1, c, b), da = sideOf(t2, d, a), bd = sideOf(t2, b, d);
  sData[static_cast<std::size_t>(t1)] = {a, c, d};
  sData[static_cast<std::size_t>(t2)] = {b, d, c};
  sideLine[static_cast<std::size_t>(t1)] = {ac, e, da};
  sideLine[static_cast<std::size_t>(t2)] = {bd, e, cb};
  l = SankakuLine{c, d, t1, t2};
  // The edges of the two new triangles are the ones whose test can now come out otherwise.
  for (const int f : {e, ac, bd, cb, da})
    if (f >= 0) marks.set(f);
  if (cb >= 0) {
    SankakuLine& r = lData[static_cast<std::size_t>(cb)];
    if (r.t1 == t1)
      r.t1 = t2;
    else if (r.t2 == t1)
      r.t2 = t2;
  }
  if (da >= 0) {
    SankakuLine& r = lData[static_cast<std::size_t>(da)];
    if (r.t1 == t2)
      r.t1 = t1;
    else if (r.t2 == t2)
      r.t2 = t1;
  }
  return 0;
}

// Steps 2 to 8 over the n merged points; 0 with the reason kept.
int triangulate(const double* points, int n) {
  for (int i = 0; i < n; ++i)
    pData[static_cast<std::size_t>(i)] = SankakuPoint{points[3 * i], points[3 * i + 1]};
  pointNum = n;
  sankakuNum = lineNum = 0;
  if (!someTriangle(n)) return 0;
  std::vector<int32_t> hull;
  int hullCount = 0;
  if (!wrap(n, hullCandidates(n), hull, &hullCount)) return 0;
  // Every point is a corner of the mesh, which has as many triangles as this.
  const long long triangles = 2LL * n - hullCount - 2;
  if (triangles > kSankakuCapacity)
    return refuseTooMany(
        cformat("%d distinct points with %d on the hull make %lld triangles", n, hullCount, triangles));
  if (!fanAndInsert(hull, hullCount)) return 0;
  if (sankakuNum == 0) return 0;
  if (!makeLine()) return 0;
  // Each swap puts a point that was inside a triangle's circle outside it, so the passes end (in
  // exact tests they cannot cycle); the break stops a long run of them.
  EdgeMarks marks(lineNum);
  long long tests = 0;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int e = marks.takeNext(-1); e >= 0; e = marks.takeNext(e)) {
      if (++tests % kEdgesBetweenBreakTests == 0 && vkBreakHeld()) return refuse(kVkBreakMessage);
      if (taikakusenKoukan(e, marks) == 0) swapped = true;
    }
  }
  return 1;
}

}  // namespace

int initSankakuData() {
  try {
    pData.assign(kSankakuCapacity, SankakuPoint{0, 0});
    sData.assign(kSankakuCapacity, std::array<int32_t, 3>{-1, -1, -1});
    lData.assign(kSankakuEdgeCapacity, SankakuLine{0, 0, 0, 0});
  } catch (const std::bad_alloc&) {
    std::vector<SankakuPoint>().swap(pData);
    std::vector<std::array<int32_t, 3>>().swap(sData);
    std::vector<SankakuLine>().swap(lData);
    return 0;
  }
  pointNum = sankakuNum = lineNum = 0;
  return 1;
}

double sankakuKakudo(double x0, double y0, double x1, double y1, double x2, double y2) {
  const double ux = x1 - x0, uy = y1 - y0, vx = x2 - x0, vy = y2 - y0;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  if (lu == 0 || lv == 0) return 0;
  return std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
}

int cross2LinesUseInTaikakuKoukan(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4) {
  // Each segment's ends strictly on either side of the other's line, decided exactly.
  const int o3 = pravella::orientation(x1, y1, x2, y2, x3, y3),
            o4 = pravella::orientation(x1, y1, x2, y2, x4, y4);
  if (o3 * o4 >= 0) return 0;
  const int o1 = pravella::orientation(x3, y3, x4, y4, x1, y1),
            o2 = pravella::orientation(x3, y3, x4, y4, x2, y2);
  return o1 * o2 < 0 ? 1 : 0;
}

int reportSankakuFailure() {
  error_disp(failureReason.empty() ? "Can not create triangles." : failureReason);
  return 0;
}

int getSankakuFromPoints_X(double* points, int n, double* out, int* count, bool coordinates) {
  failureReason.clear();
  if (n < 0) return 0;
  if (n > kSankakuCapacity) return refuseTooMany(cformat("%d rows", n));
  if (!tablesReady() && !initSankakuData()) return refuse("Can not allocate memory for the triangulation.");
  for (int i = 0; i < n; ++i) {
    const double* row = points + 3 * i;
    if (!std::isfinite(row[0]) || !std::isfinite(row[1]) || !std::isfinite(row[2]))
      return refuse("Points must be finite numbers.");
  }
  try {
    n = mergePoints(points, n);
    if (!triangulate(points, n)) return 0;
  } catch (const std::bad_alloc&) {
    return refuse("Can not allocate memory for the triangulation.");
  }
  const int width = coordinates ? 9 : 3;
  if (static_cast<long long>(sankakuNum) * width > TNumber)
    return refuse(cformat("Too many triangles: %d rows of %d values are more than the element limit %d.",
                          sankakuNum, width, TNumber));
  for (int t = 0; t < sankakuNum; ++t)
    for (int k = 0; k < 3; ++k) {
      const int32_t p = sData[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      if (coordinates) {
        out[t * 9 + k * 3] = pData[static_cast<std::size_t>(p)].x;
        out[t * 9 + k * 3 + 1] = pData[static_cast<std::size_t>(p)].y;
        out[t * 9 + k * 3 + 2] = points[3 * p + 2];
      } else {
        out[t * 3 + k] = p;
      }
    }
  *count = sankakuNum;
  return 1;
}

int getSankakuFromPoints(double* points, int n, double* out, int* count) {
  return getSankakuFromPoints_X(points, n, out, count, true);
}

int getSankakuFromPoints2(double* points, int n, double* out, int* count) {
  return getSankakuFromPoints_X(points, n, out, count, false);
}

int DoSankakuHokan(const double* triangles, int n, double* out, int* count) {
  failureReason.clear();
  if (n < 0) return 0;
  // Four points a triangle: the corners and the centroid.
  if (n > kSankakuCapacity / 4)
    return refuse(cformat("Too many triangles: sankakuHokan refines at most %d.", kSankakuCapacity / 4));
  std::vector<double> points;
  try {
    points.resize(static_cast<std::size_t>(n) * 12);
  } catch (const std::bad_alloc&) {
    return refuse("Can not allocate memory for the triangulation.");
  }
  for (int t = 0; t < n; ++t) {
    const double* tri = triangles + static_cast<std::size_t>(t) * 9;
    double* p = points.data() + static_cast<std::size_t>(t) * 12;
    std::copy(tri, tri + 9, p);
    for (int k = 0; k < 3; ++k) {
      const double sum = tri[k] + tri[3 + k] + tri[6 + k];
      // Corners near the largest double: summed in long double, whose range holds the sum.
      p[9 + k] = std::isfinite(sum)
                     ? sum / 3
                     : static_cast<double>((static_cast<long double>(tri[k]) + tri[3 + k] + tri[6 + k]) / 3);
    }
  }
  return getSankakuFromPoints_X(points.data(), n * 4, out, count, true);
}
