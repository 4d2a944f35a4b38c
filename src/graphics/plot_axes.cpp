#include "graphics/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/axis_range.h"
#include "graphics/tick_labels.h"
#include "platform/cformat.h"

namespace pravella {

namespace {

// The tick walk's bound: past the 10,000 steps a drawable range may have.
constexpr long long kTickLimit = 10002;
// Drawing coordinates are 16-bit; a point far outside the plot is drawn at the edge of that
// space (its lines still point the right way) rather than wrapped.
constexpr double kCoordinateLimit = 32000;
// Where the y labels start, and the least room between a label and the axis or the next label.
constexpr int kYLabelLeft = 10;
constexpr int kLabelGap = 2;

bool toPixel(double p, int* out) {
  if (std::isnan(p)) return false;
  *out = static_cast<int>(std::clamp(p, -kCoordinateLimit, kCoordinateLimit));
  return true;
}

}  // namespace

PlotAxes::PlotAxes(const PlotRange& r, int width, int height)
    : r_(r),
      left_(width / 7),
      right_(6 * width / 7),
      top_(height / 7),
      bottom_(6 * height / 7),
      tx_((right_ - left_) / 80),
      ty_((bottom_ - top_) / 80) {}

bool PlotAxes::fitLabels(const OffScreenWorld& w, std::string* why) {
  const int yDigits = tickPrecision(r_.ymin, r_.ymax, r_.ystep, kTickLimit);
  int widest = 0;
  std::string widestLabel;
  forEachStep(r_.ymin, r_.ymax, r_.ystep, kTickLimit, [&](double v) {
    if (std::fabs(v) < 1e-15) v = 0;
    std::string label = tickLabel(v, yDigits);
    const int width = w.stringWidth(QString::fromStdString(label));
    if (width > widest) {
      widest = width;
      widestLabel = std::move(label);
    }
  });
  const int needed = kYLabelLeft + widest + kLabelGap + ty_ / 2;
  if (needed <= left_) return true;
  if (right_ - needed < (right_ - left_) / 4) {
    *why = cformat(
        "Invalid plot range: y labels as wide as %s leave no room for the plot in a "
        "picture %d wide.",
        widestLabel.c_str(), w.width());
    return false;
  }
  left_ = needed;
  return true;
}

bool PlotAxes::X(double x, int* out) const {
  return toPixel(left_ + (x - r_.xmin) * (right_ - left_) / (r_.xmax - r_.xmin), out);
}

bool PlotAxes::XAt(double x, double offset, int* out) const {
  return toPixel(left_ + ((x - r_.xmin) + offset) * (right_ - left_) / (r_.xmax - r_.xmin), out);
}

bool PlotAxes::Y(double y, int* out) const {
  return toPixel(bottom_ - (y - r_.ymin) * (bottom_ - top_) / (r_.ymax - r_.ymin), out);
}

void PlotAxes::labelFont(OffScreenWorld& w) {
  w.textSize(9);
  w.textFont(QString());
}

void PlotAxes::draw(OffScreenWorld& w) const {
  w.setForeColor(Qt::black);
  labelFont(w);
  w.moveTo(left_, bottom_);
  w.lineTo(right_, bottom_);
  const int xDigits = tickPrecision(r_.xmin, r_.xmax, r_.xstep, kTickLimit);
  const long long every =
      labelEvery(w, r_.xmin, r_.xmax, r_.xstep, xDigits, (right_ - left_) * r_.xstep / (r_.xmax - r_.xmin));
  long long tick = 0;
  // The right end of the last label drawn: a label moved left to end inside the picture is
  // left out where it would run into that one.
  int lastEnd = std::numeric_limits<int>::min() / 2;
  forEachStep(r_.xmin, r_.xmax, r_.xstep, kTickLimit, [&](double v) {
    if (std::fabs(v) < 1e-15) v = 0;
    int h = 0;
    const bool labelled = tick++ % every == 0;
    if (!X(v, &h)) return;
    w.moveTo(h, bottom_ - tx_);
    w.lineTo(h, bottom_ + tx_ / 2);
    if (!labelled) return;
    // A label cut at the picture's edge would read as another number.
    const QString label = QString::fromStdString(tickLabel(v, xDigits));
    const int width = w.stringWidth(label);
    const int start = std::min(h, w.width() - width);
    if (start < lastEnd + kLabelGap) return;
    w.moveTo(start, bottom_ + 15);
    w.drawString(label);
    lastEnd = start + width;
  });
  w.moveTo(left_, top_);
  w.lineTo(left_, bottom_);
  const int yDigits = tickPrecision(r_.ymin, r_.ymax, r_.ystep, kTickLimit);
  forEachStep(r_.ymin, r_.ymax, r_.ystep, kTickLimit, [&](double v) {
    if (std::fabs(v) < 1e-15) v = 0;
    int y = 0;
    if (!Y(v, &y)) return;
    w.moveTo(left_ - ty_ / 2, y);
    w.lineTo(left_ + ty_, y);
    w.moveTo(kYLabelLeft, y);
    w.drawString(QString::fromStdString(tickLabel(v, yDigits)));
  });
}
}  // namespace pravella
