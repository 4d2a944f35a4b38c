/*
 * A single point digitiser for the whole process, driven by mouse events in view coordinates and
 * storing points in image coordinates. A double click inserts a point, placed inside the straight
 * or smoothed line when the click lies on it. A click or drag selects points, moves them, or
 * rotates and scales them about their centre, and a drag on empty space selects by rectangle.
 * selectedPoint and triangles hold indices into pointsData, so anything that removes or reorders
 * points must clear or rebuild them. smooth fills bSplineResult with one parameter per sample,
 * which checkInsertPoint uses to map a hit back to the point it follows.
 */
#include "graphics/editors/point_digitiser.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "graphics/triangulation.h"
#include "lang/stdlib/spline.h"
#include "lang/values.h"

namespace pravella {

PointDigitiser& pointDigitiser() {
  static PointDigitiser digitiser;
  return digitiser;
}

// The detour through c: |ac| + |cb| − |ab|, computed in float. It is 0 when c lies on segment ab
// and grows as c moves off it. For example, a (0,0), b (10,0), c (5,1) gives 2√26 − 10 ≈ 0.198.
float calcPointBetweenWithTwoPoints(QPointF a, QPointF b, QPointF c) {
  auto length = [](float dx, float dy) { return std::sqrt(dx * dx + dy * dy); };
  const float ax = static_cast<float>(a.x()), ay = static_cast<float>(a.y());
  const float bx = static_cast<float>(b.x()), by = static_cast<float>(b.y());
  const float cx = static_cast<float>(c.x()), cy = static_cast<float>(c.y());
  return length(ax - cx, ay - cy) + length(bx - cx, by - cy) - length(ax - bx, ay - by);
}

bool PointDigitiser::selected(int index) const {
  return std::find(selectedPoint.begin(), selectedPoint.end(), index) != selectedPoint.end();
}

// Searches from the last point, so the latest-placed point wins where points overlap. The hit
// distance is mSize in image units.
int PointDigitiser::checkNearPoints(QPointF view) const {
  const QPointF p = toImage(view);
  for (int i = static_cast<int>(pointsData.size()) - 1; i >= 0; --i) {
    const QPointF d = pointsData[static_cast<std::size_t>(i)] - p;
    if (std::sqrt(d.x() * d.x() + d.y() * d.y()) <= mSize) return i;
  }
  return -1;
}

// Returns a position in selectedPoint, not a point index, so the caller can erase that entry.
int PointDigitiser::checkNearSelectedPoints(QPointF view) const {
  const QPointF p = toImage(view);
  for (int k = static_cast<int>(selectedPoint.size()) - 1; k >= 0; --k) {
    const QPointF d = pointsData[static_cast<std::size_t>(selectedPoint[static_cast<std::size_t>(k)])] - p;
    if (std::sqrt(d.x() * d.x() + d.y() * d.y()) <= mSize) return k;
  }
  return -1;
}

bool PointDigitiser::checkInsertPoint(QPointF p, int* index) const {
  // A click lies on a segment when going through it lengthens the way by less than a pixel.
  constexpr float kOnSegment = 1.0f;
  // Fewer than three points are drawn as they are, not smoothed.
  if (splineSteps <= 0 || pointsData.size() <= 2) {
    for (int i = static_cast<int>(pointsData.size()) - 1; i >= 1; --i) {
      if (calcPointBetweenWithTwoPoints(pointsData[static_cast<std::size_t>(i - 1)],
                                        pointsData[static_cast<std::size_t>(i)], p) < kOnSegment) {
        *index = i;
        return true;
      }
    }
    return false;
  }
  // A sample's integer parameter is its control point's index. In a closed line the control points
  // are shifted by two (the two added before the start), so the segment follows point part − 2 and
  // the new point goes at part − 1. In an open line it follows point part and goes at part + 1.
  for (int r = static_cast<int>(bSplineResult.size()) - 1; r >= 1; --r) {
    const auto ur = static_cast<std::size_t>(r);
    if (calcPointBetweenWithTwoPoints(bSplineResult[ur - 1], bSplineResult[ur], p) >= kOnSegment) continue;
    // The part of the line a segment belongs to is that of its earlier end: the later end of
    // a part's last segment already carries the next control point's parameter.
    const int part = static_cast<int>(std::floor(bSplineParams[ur - 1]));
    *index = closeLineSwitch ? part - 1 : part + 1;
    return true;
  }
  return false;
}

void PointDigitiser::moveSelected(double dx, double dy, bool clamp) {
  for (int i : selectedPoint) {
    QPointF& q = pointsData[static_cast<std::size_t>(i)];
    double x = q.x() + dx, y = q.y() + dy;
    if (clamp) {
      x = std::clamp(x, 0.0, static_cast<double>(width_n));
      y = std::clamp(y, 0.0, static_cast<double>(height_m));
    }
    q = QPointF(x, y);
  }
}

QPointF PointDigitiser::centre() const {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  auto take = [&](const QPointF& q) {
    if (first) {
      x0 = x1 = q.x();
      y0 = y1 = q.y();
      first = false;
    }
    x0 = std::min(x0, q.x());
    x1 = std::max(x1, q.x());
    y0 = std::min(y0, q.y());
    y1 = std::max(y1, q.y());
  };
  if (selectedPoint.empty())
    for (const QPointF& q : pointsData) take(q);
  else
    for (int i : selectedPoint) take(pointsData[static_cast<std::size_t>(i)]);
  return QPointF((x0 + x1) / 2, (y0 + y1) / 2);
}

void PointDigitiser::mouseDown(QPointF view, bool doubleClick, bool command, bool option) {
  const QPointF p = toImage(view);
  if (doubleClick) {
    // A double click outside the image places nothing and drops the selection.
    if (p.x() < 0 || p.x() >= width_n || p.y() < 0 || p.y() >= height_m) {
      selectedPoint.clear();
      return;
    }
    // Room for the new point and for the copy of the first that closing the line adds.
    if (static_cast<int>(pointsData.size()) + 2 > kDigitiserCapacity) {
      if (sound) sound(QStringLiteral("Basso"));
      if (status)
        status(QStringLiteral("Too many points: the digitiser holds at most %1 (%2 placed, and the first "
                              "again to close the line).")
                   .arg(kDigitiserCapacity)
                   .arg(kDigitiserCapacity - 1));
      return;
    }
    if (status) status(QString());
    // Without a segment hit, the point is appended. A hit's index is clamped into 0..size before
    // the insert.
    int at = static_cast<int>(pointsData.size());
    int found = 0;
    if (checkInsertPoint(p, &found)) at = std::clamp(found, 0, static_cast<int>(pointsData.size()));
    pointsData.insert(pointsData.begin() + at, p);
    // The new point becomes the only selection, and the drag base is set so a following drag moves
    // it.
    selectedPoint.assign(1, at);
    dragBPx = p.x();
    dragBPy = p.y();
    if (triangleSwitch && pointsData.size() >= 3) triangulate();
    return;
  }
  const int i = checkNearPoints(view);
  if (i < 0) {
    selectedPoint.clear();
    if (!option) {
      selectAreaStatus = true;
      selectRect0 = selectRect1 = view;
    }
  } else {
    const int s = checkNearSelectedPoints(view);
    const bool isSelected = s >= 0;
    // A plain click on an unselected point selects only it. On a selected point it keeps the
    // selection, so a drag moves all of them. Command toggles the point, and option+command
    // selects only it if it was unselected. Option alone leaves the selection unchanged.
    if (!option && !command) {
      if (!isSelected) selectedPoint.assign(1, i);
    } else if (command && !option) {
      if (isSelected)
        selectedPoint.erase(selectedPoint.begin() + s);
      else
        selectedPoint.push_back(i);
    } else if (option && command && !isSelected) {
      selectedPoint.assign(1, i);
    }
  }
  dragBPx = p.x();
  dragBPy = p.y();
  // Option drags rotate and scale about this centre: that of the selection, or of all points when
  // none is selected.
  if (option && !pointsData.empty()) {
    const QPointF c = centre();
    xcnt = c.x();
    ycnt = c.y();
  }
}

void PointDigitiser::mouseDragged(QPointF view, bool command, bool option) {
  const QPointF P = toImage(view);
  const double dx = P.x() - dragBPx, dy = P.y() - dragBPy;
  // In triangle mode, option+command drags move the selection within the image and rebuild the
  // triangles at each step.
  if (triangleSwitch && option && command && !selectAreaStatus && !selectedPoint.empty()) {
    moveSelected(dx, dy, true);
    dragBPx = P.x();
    dragBPy = P.y();
    triangulate();
    return;
  }
  if (option) {
    if (!selectedPoint.empty()) {
      // The complex ratio takes the drag base B to the pointer P about the centre C, rotating and
      // scaling each selected point alike. For example, C 0, B 1, P 2i gives a ratio of 2i, so
      // (1,1) moves to (−2,2). When B equals C the ratio is undefined, so nothing moves.
      const std::complex<double> C(xcnt, ycnt), B(dragBPx, dragBPy), Pc(P.x(), P.y());
      if (B != C) {
        const std::complex<double> ratio = (Pc - C) / (B - C);
        for (int i : selectedPoint) {
          QPointF& q = pointsData[static_cast<std::size_t>(i)];
          const std::complex<double> moved = C + (std::complex<double>(q.x(), q.y()) - C) * ratio;
          q = QPointF(moved.real(), moved.imag());
        }
      }
    } else {
      // With no selection, an option drag shifts every point, without clamping.
      for (QPointF& q : pointsData) q += QPointF(dx, dy);
    }
    dragBPx = P.x();
    dragBPy = P.y();
    return;
  }
  if (selectAreaStatus) {
    // The rectangle's first corner is the drag start turned back into view coordinates for
    // drawing. The test below is half-open on truncated image coordinates, so a drag without width
    // or height selects nothing.
    selectRect0 = QPointF(dragBPx / xFactor, dragBPy / yFactor);
    selectRect1 = view;
    const double bx = std::trunc(dragBPx), by = std::trunc(dragBPy);
    const double px = std::trunc(P.x()), py = std::trunc(P.y());
    const double x0 = std::min(bx, px), x1 = std::max(bx, px), y0 = std::min(by, py), y1 = std::max(by, py);
    selectedPoint.clear();
    for (int k = 0; k < static_cast<int>(pointsData.size()); ++k) {
      const double x = std::trunc(pointsData[static_cast<std::size_t>(k)].x());
      const double y = std::trunc(pointsData[static_cast<std::size_t>(k)].y());
      if (x >= x0 && x < x1 && y >= y0 && y < y1) selectedPoint.push_back(k);
    }
    return;
  }
  if (!selectedPoint.empty()) {
    // A plain drag moves the selection by the pointer's motion, kept within 0..width_n and
    // 0..height_m.
    moveSelected(dx, dy, true);
    dragBPx = P.x();
    dragBPy = P.y();
  }
}

void PointDigitiser::mouseUp() {
  selectRect0 = selectRect1 = QPointF();
  selectAreaStatus = false;
}

void PointDigitiser::deletePoints() {
  // With nothing selected, it only sounds.
  if (selectedPoint.empty()) {
    if (sound) sound(QStringLiteral("Basso"));
    return;
  }
  std::vector<QPointF> kept;
  kept.reserve(pointsData.size());
  for (int k = 0; k < static_cast<int>(pointsData.size()); ++k)
    if (!selected(k)) kept.push_back(pointsData[static_cast<std::size_t>(k)]);
  pointsData = std::move(kept);
  selectedPoint.clear();
  forgetSmoothingOfTooFew();
  // Triangles of the old numbering would join the wrong points.
  if (triangleSwitch && pointsData.size() >= 3)
    triangulate();
  else
    triangles.clear();
}

void PointDigitiser::selectAllPoints() {
  selectedPoint.resize(pointsData.size());
  for (std::size_t k = 0; k < selectedPoint.size(); ++k) selectedPoint[k] = static_cast<int>(k);
}

void PointDigitiser::clearPoints() {
  pointsData.clear();
  selectedPoint.clear();
  triangles.clear();
  forgetSmoothingOfTooFew();
}

void PointDigitiser::forgetSmoothingOfTooFew() {
  // Fewer than three points are not smoothed: the line through them is the points themselves,
  // and the last smoothed line passes through points that are gone.
  if (pointsData.size() > 2) return;
  bSplineResult.clear();
  bSplineParams.clear();
}

void PointDigitiser::flipH() {
  if (pointsData.empty()) return;
  // The mirror line is the centre of the selection when there is one, but every point is mirrored.
  const double c = centre().x();
  for (QPointF& q : pointsData) q.setX(2 * c - q.x());
}

void PointDigitiser::flipV() {
  if (pointsData.empty()) return;
  const double c = centre().y();
  for (QPointF& q : pointsData) q.setY(2 * c - q.y());
}

void PointDigitiser::setTriangleSwitch(bool on) {
  triangleSwitch = on;
  // Turning triangle mode on turns the line and closed-line modes off. Turning it off leaves them
  // off.
  if (on) lineSwitch = closeLineSwitch = false;
  triangleStatus = on;
}

void PointDigitiser::makeTriangles() {
  if (pointsData.size() < 3) return;
  if (!triangleSwitch) setTriangleSwitch(true);
  triangulate();
}

void PointDigitiser::triangulate() {
  triangles.clear();
  const int n = static_cast<int>(pointsData.size());
  if (n < 3) return;
  // Three values per point, the third left 0.
  std::vector<double> list(static_cast<std::size_t>(3 * n));
  for (int k = 0; k < n; ++k) {
    list[static_cast<std::size_t>(3 * k)] = pointsData[static_cast<std::size_t>(k)].x();
    list[static_cast<std::size_t>(3 * k + 1)] = pointsData[static_cast<std::size_t>(k)].y();
  }
  std::vector<double> out(static_cast<std::size_t>(3) * kSankakuCapacity);
  int count = 0;
  // pointNum and pData, read after this call, are the triangulation's distinct points. `out` holds
  // three point numbers per triangle.
  if (!getSankakuFromPoints2(list.data(), n, out.data(), &count)) return;
  // The triangulation numbers its distinct points (equal points become one); each stands for
  // the first of our points equal to it.
  std::vector<int> first(static_cast<std::size_t>(pointNum), -1);
  for (int m = 0; m < pointNum; ++m) {
    for (int k = 0; k < n; ++k) {
      const QPointF& q = pointsData[static_cast<std::size_t>(k)];
      if (q.x() == pData[static_cast<std::size_t>(m)].x && q.y() == pData[static_cast<std::size_t>(m)].y) {
        first[static_cast<std::size_t>(m)] = k;
        break;
      }
    }
  }
  for (int t = 0; t < count; ++t) {
    std::array<int, 3> tri{};
    bool ok = true;
    for (int c = 0; c < 3; ++c) {
      const int m = static_cast<int>(out[static_cast<std::size_t>(3 * t + c)]);
      // A triangle with a point number out of range, or one matching none of our points, is
      // dropped.
      tri[static_cast<std::size_t>(c)] = m >= 0 && m < pointNum ? first[static_cast<std::size_t>(m)] : -1;
      ok = ok && tri[static_cast<std::size_t>(c)] >= 0;
    }
    if (ok) triangles.push_back(tri);
  }
}

// Fails with nothing changed when smoothing is off, when there are fewer than three points, or
// when there would be more samples than TNumber.
bool PointDigitiser::smooth() {
  const int n = static_cast<int>(pointsData.size());
  const int k = splineSteps;
  if (k <= 0 || n <= 2) return false;
  auto P = [&](int i) { return pointsData[static_cast<std::size_t>(i % n)]; };
  std::vector<QPointF> control;
  std::vector<double> params;
  int N = n;
  double offset = 0;
  if (closeLineSwitch) {
    // The closed line is splined with two points before its start and three after its end,
    // so that it turns smoothly through the first point.
    N = n + 1;
    control.push_back(P(n - 2));
    control.push_back(P(n - 1));
    for (int i = 0; i <= n + 2; ++i) control.push_back(P(i));
    offset = 2;
  } else {
    for (int i = 0; i < n; ++i) control.push_back(P(i));
  }
  // Each of the N − 1 spans gets k + 1 samples, plus the final end. An open line of 4 points with
  // k = 3 gives 3 × 4 + 1 = 13 samples at 0, 0.25, … 3. A closed line of 4 has 9 control points
  // and N = 5, giving 17 samples from 2 to 6, where control point 6 is the first point again.
  const long long count = static_cast<long long>(N - 1) * (k + 1) + 1;
  if (count > TNumber) return false;
  for (int s = 0; s <= N - 2; ++s)
    for (int j = 0; j <= k; ++j) params.push_back(s + offset + static_cast<double>(j) / (k + 1));
  params.push_back(N - 1 + offset);
  const int nk = static_cast<int>(control.size());
  std::vector<double> knots(static_cast<std::size_t>(nk)), values(static_cast<std::size_t>(2 * nk));
  for (int i = 0; i < nk; ++i) {
    // Knots are the control indices 0..nk−1, and each knot carries two values, x and y, splined
    // together.
    knots[static_cast<std::size_t>(i)] = i;
    values[static_cast<std::size_t>(2 * i)] = control[static_cast<std::size_t>(i)].x();
    values[static_cast<std::size_t>(2 * i + 1)] = control[static_cast<std::size_t>(i)].y();
  }
  std::vector<double> out(params.size() * 2);
  if (!DoSpline(knots.data(), values.data(), params.data(), nk, 2, static_cast<int>(params.size()),
                out.data()))
    return false;
  bSplineResult.resize(params.size());
  for (std::size_t r = 0; r < params.size(); ++r) bSplineResult[r] = QPointF(out[2 * r], out[2 * r + 1]);
  bSplineParams = std::move(params);
  return true;
}

void PointDigitiser::accept() {
  // Closing appends a copy of the first point. This is the extra room the capacity check in
  // mouseDown keeps.
  if (closeLineSwitch && !pointsData.empty()) pointsData.push_back(pointsData.front());
  bSplineStatus = splineSteps > 0;
  drawLineStatus = lineSwitch;
}

// Clears the selection, smoothing and triangles for a new run, but keeps the points.
void PointDigitiser::resetForRun() {
  selectRect0 = selectRect1 = QPointF();
  selectAreaStatus = false;
  selectedPoint.clear();
  bSplineResult.clear();
  bSplineParams.clear();
  triangles.clear();
}

}  // namespace pravella
