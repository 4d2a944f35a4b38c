#pragma once
// The one rule for a size or a place that a program gives a window (the OpenGL plot windows,
// the picture sub-windows, the movie builder's magnification): a size below one pixel or not
// a whole number of them, or a value that is not a number, is refused with "Invalid arguments."
// naming it; a size larger than the screen, or a place off it, is accepted and the window side
// fits the window to the screen.

#include <cmath>

#include "lang/stdlib/not_finite.h"

namespace pravella::builtins {

// Whether the size (width, height), argument `position` of the call, is accepted; a refusal
// names the side below one pixel ("element 1 of argument 2 is -1, not at least 1.") or one
// that is no whole number of pixels (100.5), which the window would show as some other size.
inline bool wholePixels(double v) { return v == std::trunc(v); }
inline bool windowSizeAccepted(int position, const double* size) {
  return pravella::argumentHolds(pravella::kInvalidArguments, position, size, 1, 2, pravella::atLeastOne,
                                 pravella::kNotAtLeastOne) &&
         pravella::argumentHolds(pravella::kInvalidArguments, position, size, 1, 2, wholePixels,
                                 "not a whole number of pixels");
}

inline bool windowPlaceAccepted(double x, double y) { return !std::isnan(x) && !std::isnan(y); }

// A size given as a factor of the content's: the window then takes at least a pixel each way.
inline bool windowFactorAccepted(double factor) { return factor > 0; }

}  // namespace pravella::builtins
