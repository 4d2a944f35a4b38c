#pragma once
// The frame, ticks and labels of a 2-D plot, shared by the plot built-ins and the graph
// editor's redrawn plot, so that both label a range the same way: as many digits as tell the
// ticks apart, an x label kept inside the picture, the y axis moved right for wide labels.

#include <string>

#include "graphics/offscreen_world.h"

namespace pravella {

struct PlotRange {
  double xmin = 0, xmax = 0, xstep = 0, ymin = 0, ymax = 0, ystep = 0;
};

class PlotAxes {
 public:
  // The plot area of a picture width x height: a seventh of it as margin on every side.
  PlotAxes(const PlotRange& r, int width, int height);

  // Moves the y axis right where its widest label would not fit left of it (18 digits at
  // 1e+17): the axis would cross the labels and the data cover them. The world's font is set.
  // False, with the reason in `why`, where that leaves the plot less than a quarter of its
  // width (a picture 120 wide): a plot a few pixels wide would pass for a drawing of the data.
  bool fitLabels(const OffScreenWorld& w, std::string* why);
  // The axes with their ticks and labels, in black.
  void draw(OffScreenWorld& w) const;
  static void labelFont(OffScreenWorld& w);

  // Screen position of a value; false for a value that has none (not a number).
  bool X(double x, int* out) const;
  // The position of x + offset, the sum never rounded: at 1e+17, where the doubles are 16
  // apart, the edges of a bar 1 wide would both round to its middle.
  bool XAt(double x, double offset, int* out) const;
  bool Y(double y, int* out) const;
  bool at(double x, double y, int* h, int* v) const { return X(x, h) && Y(y, v); }

  const PlotRange& range() const { return r_; }
  int left() const { return left_; }
  int right() const { return right_; }
  int top() const { return top_; }
  int bottom() const { return bottom_; }
  int tickX() const { return tx_; }
  int tickY() const { return ty_; }

 private:
  PlotRange r_;
  int left_, right_, top_, bottom_, tx_, ty_;
};

}  // namespace pravella
