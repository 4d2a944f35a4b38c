#pragma once
// The outlier correction of images (gazoHosei, declared with the other image routines in
// image_stats.h), with the way it sums each window's inliers named. Both ways give the same
// bits; the correction itself takes the one that costs less for the image and half-width.

namespace pravella::numerics {

enum class InlierSums {
  Cheaper,         // whichever of the two below costs less
  WindowByWindow,  // each window on its own, its values read one by one (cost grows with its
                   // area) or, where they spread far, the ends of its columns kept sorted
  InValueOrder,    // all windows at once from the values in order: cost grows with the image only
};

int correctOutliers(double* image, int rows, int cols, double* work, double f, int k, InlierSums how);

}  // namespace pravella::numerics
