#pragma once
// The outlier correction of images (gazoHosei, declared with the other image routines in
// image_stats.h), with the way it sums each window's inliers named. Every way gives the same
// bits; the correction itself takes the one that costs less for the image and half-width.

namespace pravella::numerics {

enum class InlierSums {
  Cheaper,         // whichever of the ways below costs less, row of windows by row
  WindowByWindow,  // each window's values read one by one: cost grows with the window's area
  InValueOrder,    // all windows at once from the values in order: cost grows with the image only
  ColumnEnds,      // where the values spread far, each window's sum less its outliers, found at
                   // the ends of its columns kept sorted as the windows move (else as the first)
};

int correctOutliers(double* image, int rows, int cols, double* work, double f, int k, InlierSums how);

}  // namespace pravella::numerics
