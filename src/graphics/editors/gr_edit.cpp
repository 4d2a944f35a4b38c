/*
 * Holds the graph editor's state for the whole process and the steps that change it.
 * DoGrEdit_test1 copies the rows in through DoMakeInnerData, plots them with showGrEditImage at
 * the panel's view size, then runs the panel. The panel's actions (select, revert, ok, resize)
 * rewrite now_data and plot again. Lasso tests map each row to view coordinates with
 * grEditViewPoint, which reads the axis ranges and y axis position stored by the last
 * DoMakePlotImageorGrEdit, so a plot must come before any selection. org_data is never edited
 * after the copy, which is what lets revert restore the rows.
 */
#include "graphics/editors/gr_edit.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/axis_range.h"
#include "graphics/color_table.h"
#include "graphics/editors/hand_editor_panels.h"
#include "graphics/graphics_hooks.h"
#include "graphics/offscreen.h"
#include "graphics/offscreen_world.h"
#include "graphics/outline_region.h"
#include "graphics/plot2d.h"
#include "graphics/plot_axes.h"
#include "graphics/tick_labels.h"

namespace pravella {

namespace {

// A row's x: its 0-based index when xParam is 0, else the value in 1-based column xParam of a row
// org_n wide.
double xValue(const GrEditState& s, const double* data, int row) {
  return s.xParam == 0 ? row : data[static_cast<std::size_t>(row) * s.org_n + s.xParam - 1];
}

}  // namespace

// A function-local static, so every caller shares one state, made on first use.
GrEditState& grEditState() {
  static GrEditState state;
  return state;
}

int DoMakeInnerData(const double* data, int m, int n, int xParam, int yParam) {
  GrEditState& s = grEditState();
  // If either copy runs out of memory, both vectors are emptied so that no half-filled data is
  // left. The sizes and columns keep their old values.
  try {
    s.org_data.assign(data, data + static_cast<std::size_t>(m) * n);
    s.now_data = s.org_data;
  } catch (const std::bad_alloc&) {
    s.org_data.clear();
    s.now_data.clear();
    graphics::reportError("Not enough memory for the data to edit.");
    return 0;
  }
  // There is no now_n: every kept row keeps all org_n columns.
  s.org_m = s.now_m = m;
  s.org_n = n;
  s.xParam = xParam;
  s.yParam = yParam;
  return 1;
}

// The plot frame runs from left (the stored y axis, or W/7) to 6W/7 across, and from H/7 to 6H/7
// down, each mapped linearly over the stored range. For example, W = 700 with no stored axis and
// an x range of 0..10 gives left 100, sx 50, and x = 4 at 300.
QPointF grEditViewPoint(double x, double y) {
  const GrEditState& s = grEditState();
  const int W = s.width_n, H = s.height_m;
  const int left = s.plotLeft >= 0 ? s.plotLeft : W / 7;
  const double sx = (6 * W / 7 - left) / (s.xmax_A - s.xmin_A);
  const double sy = (6 * H / 7 - H / 7) / (s.ymax_A - s.ymin_A);
  return QPointF(left + (x - s.xmin_A) * sx, H / 7 + (y - s.ymin_A) * sy);
}

int DoGetSelectedData(const double* data, int m, int n, int xParam, int yParam, double* out, int* outCount,
                      int mode) {
  GrEditState& s = grEditState();
  // The lasso region is built once, not per row.
  const QRegion region = s.lasso.region();
  int kept = 0;
  for (int r = 0; r < m; ++r) {
    const double* row = data + static_cast<std::size_t>(r) * n;
    const double x = xParam == 0 ? r : row[xParam - 1];
    const QPointF p = grEditViewPoint(x, row[yParam - 1]);
    const bool inside = regionContains(region, p.x(), p.y());
    // Mode 1 keeps the rows inside the lasso. Any other mode keeps the rows outside it.
    if (inside != (mode == 1)) continue;
    std::copy(row, row + n, out + static_cast<std::size_t>(kept) * n);  // kept <= r: safe in place
    ++kept;
  }
  *outCount = kept;
  return 1;
}

int DoMakePlotImageorGrEdit(const double* x, const double* y, int xCount, int yCount, int width, int height,
                            Picture& out) {
  GrEditState& s = grEditState();
  // Both series must have the same positive length.
  if (xCount != yCount || xCount <= 0) {
    graphics::reportError("Invalid plot parameters.");
    return 0;
  }
  double xmax, xmin, ymax, ymin;
  getMaxMin(x, xCount, 1, &xmax, &xmin);
  getMaxMin(y, yCount, 1, &ymax, &ymin);
  // The plot built-ins' reason: which axis spans no range, and its values.
  for (const std::string& why : {whyNoSpan("x", xmax, xmin, 1e-15), whyNoSpan("y", ymax, ymin, 1e-15)})
    if (!why.empty()) {
      graphics::reportError("Invalid plot range: " + why + ".");
      return 0;
    }
  double xstep = 0, ystep = 0;
  // AxisGet widens the ranges to its own axis ends and steps. It can fail, and then this returns 0
  // with no report made here.
  if (!AxisGet(&xmax, &xmin, &xstep) || !AxisGet(&ymax, &ymin, &ystep)) return 0;
  auto world = newOffScreenWorld(width, height);
  if (!world) return 0;
  // These are the adjusted ranges, stored before drawing, so later lasso tests map points exactly
  // as this plot placed them.
  s.xmin_A = xmin;
  s.xmax_A = xmax;
  s.ymin_A = ymin;
  s.ymax_A = ymax;
  // The plot built-ins' frame and labels: digits enough to tell the ticks apart, the last x
  // label kept inside, the y axis moved right for wide labels.
  PlotAxes axes(PlotRange{xmin, xmax, xstep, ymin, ymax, ystep}, width, height);
  // Filled when the labels do not fit. Drawing then stops, and the picture is thrown away below.
  std::string noRoom;
  out = recordCommands(*world, [&](OffScreenWorld& w) {
    PlotAxes::labelFont(w);
    if (!axes.fitLabels(w, &noRoom)) return;
    axes.draw(w);
    // One data series: black dots of the y tick length, or single pixels in point mode.
    w.setForeColor(colorForReference(1));
    const int r = axes.tickY();
    for (int i = 0; i < xCount; ++i) {
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
      int h, v;
      if (!axes.at(x[i], y[i], &h, &v)) continue;
      if (pointMode == 1) {
        w.moveTo(h, v);
        w.lineTo(h, v);
      } else {
        // The +1 on the far corners makes each dot 2r + 1 pixels wide.
        w.paintOval(h - r, v - r, h + r + 1, v + r + 1);
      }
    }
  });
  if (!noRoom.empty()) {
    out = Picture();
    graphics::reportError(noRoom);
    return 0;
  }
  // Stored so that grEditViewPoint follows a y axis that fitLabels moved right.
  s.plotLeft = axes.left();
  if (out.isEmpty()) {
    graphics::reportError("BeginDrawingOffscreen: LockPixels failed");
    return 0;
  }
  return 1;
}

bool showGrEditImage() {
  GrEditState& s = grEditState();
  // Column bounds against org_n: xParam may be 0 (row index) up to org_n, and yParam 1 to org_n.
  if (s.xParam < 0 || s.xParam > s.org_n || s.yParam < 1 || s.yParam > s.org_n) return false;
  std::vector<double> x(static_cast<std::size_t>(s.now_m)), y(x.size());
  for (int r = 0; r < s.now_m; ++r) {
    x[static_cast<std::size_t>(r)] = xValue(s, s.now_data.data(), r);
    y[static_cast<std::size_t>(r)] = s.now_data[static_cast<std::size_t>(r) * s.org_n + s.yParam - 1];
  }
  Picture picture;
  // On failure the previous image stays in the state.
  if (!DoMakePlotImageorGrEdit(x.data(), y.data(), s.now_m, s.now_m, s.width_n, s.height_m, picture))
    return false;
  s.image = picture.toImageOnWhite();
  return !s.image.isNull();
}

// Runs the same no-span test as DoMakePlotImageorGrEdit, so a selection that could not be plotted
// is refused before now_data changes.
std::string grEditUnplotted(const double* data, int rows) {
  const GrEditState& s = grEditState();
  std::vector<double> x(static_cast<std::size_t>(rows)), y(x.size());
  for (int r = 0; r < rows; ++r) {
    x[static_cast<std::size_t>(r)] = xValue(s, data, r);
    y[static_cast<std::size_t>(r)] = data[static_cast<std::size_t>(r) * s.org_n + s.yParam - 1];
  }
  double xmax, xmin, ymax, ymin;
  getMaxMin(x.data(), rows, 1, &xmax, &xmin);
  getMaxMin(y.data(), rows, 1, &ymax, &ymin);
  for (const std::string& why : {whyNoSpan("x", xmax, xmin, 1e-15), whyNoSpan("y", ymax, ymin, 1e-15)})
    if (!why.empty()) return why;
  return {};
}

std::string grEditSelect(bool inside) {
  GrEditState& s = grEditState();
  // Sized for every row, since the count is not known yet. It is trimmed once the count is.
  std::vector<double> kept(s.now_data.size());
  int count = 0;
  DoGetSelectedData(s.now_data.data(), s.now_m, s.org_n, s.xParam, s.yParam, kept.data(), &count,
                    inside ? 1 : 0);
  // The lasso is cleared in every outcome, refusals included.
  s.lasso.clear();
  if (count == 0) {
    if (s.sound) s.sound(QStringLiteral("Basso"));
  } else if (const std::string why = grEditUnplotted(kept.data(), count); !why.empty()) {
    // A plot of what is left would have no range to draw in: the rows stay as they were (the
    // picture with them), and the panel says why.
    if (s.sound) s.sound(QStringLiteral("Basso"));
    return "Not taken: " + std::to_string(count) + (count == 1 ? " point is" : " points are") +
           " left, and the plot has no range: " + why + ".";
  } else {
    kept.resize(static_cast<std::size_t>(count) * s.org_n);
    s.now_data = std::move(kept);
    s.now_m = count;
  }
  // Plots again even when nothing changed, so the cleared lasso leaves the view.
  showGrEditImage();
  return {};
}

void grEditRevert() {
  GrEditState& s = grEditState();
  s.now_data = s.org_data;
  s.now_m = s.org_m;
  s.lasso.clear();
  showGrEditImage();
}

// An empty lasso accepts the rows as they stand, and an open one is refused with a sound. A closed
// lasso keeps the rows inside it. If none are inside, every row is restored and the panel stays
// open.
bool grEditOk() {
  GrEditState& s = grEditState();
  if (s.lasso.empty()) return true;
  if (!s.lasso.closed()) {
    if (s.sound) s.sound(QStringLiteral("Basso"));
    return false;
  }
  std::vector<double> kept(s.now_data.size());
  int count = 0;
  DoGetSelectedData(s.now_data.data(), s.now_m, s.org_n, s.xParam, s.yParam, kept.data(), &count, 1);
  if (count == 0) {
    grEditRevert();
    return false;
  }
  kept.resize(static_cast<std::size_t>(count) * s.org_n);
  s.now_data = std::move(kept);
  s.now_m = count;
  return true;
}

// The view size is always recorded for the next run. The lasso and the plot are rescaled only once
// a plot size exists, since the ratios divide by it.
void grEditResize(int width, int height) {
  GrEditState& s = grEditState();
  s.viewWidth = width;
  s.viewHeight = height;
  if (s.width_n <= 0 || s.height_m <= 0 || width <= 0 || height <= 0) return;
  s.xFactor = static_cast<double>(width) / s.width_n;
  s.yFactor = static_cast<double>(height) / s.height_m;
  s.lasso.scale(s.xFactor, s.yFactor);
  s.width_n = width;
  s.height_m = height;
  showGrEditImage();
}

int DoGrEdit_test1(const double* data, int m, int n, int xParam, int yParam, double* out, int* outRows) {
  GrEditState& s = grEditState();
  // With the plot size at 0, a resize arriving before the first plot only records the view size.
  s.width_n = s.height_m = 0;
  s.xFactor = s.yFactor = 1.0;
  if (!DoMakeInnerData(data, m, n, xParam, yParam)) return -1;
  s.width_n = s.viewWidth;
  s.height_m = s.viewHeight;
  if (!showGrEditImage()) return -1;
  s.lasso.clear();
  const int code = runHandEditorPanel(kShowGrEditPanel);
  // `out` needs room for now_m × n values, at most m × n.
  std::copy(s.now_data.begin(), s.now_data.end(), out);
  *outRows = s.now_m;
  return code == kPanelAccepted ? 1 : 0;
}

}  // namespace pravella
