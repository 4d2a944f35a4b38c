#include "graphics/axis_range.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lang/report.h"
#include "platform/cformat.h"

bool stepsApart(double lo, double hi, double step, double maxSteps) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || !(lo < hi) || !(step > 0))
    return false;
  if (!((hi - lo) / step <= maxSteps)) return false;
  const double largest = std::max(std::fabs(lo), std::fabs(hi));
  return step >= std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
}

double levelSteps(double max, double min, double step) {
  const double steps = (max - min) / step;
  return std::isfinite(max - min) ? steps : (max / 2 - min / 2) / (step / 2);
}

std::string tooManyLevels(double max, double min, double step, double maxSteps) {
  const double steps = levelSteps(max, min, step);
  if (steps <= maxSteps) return {};
  return pravella::cformat("too many levels (%g steps of %g from %g to %g; at most %g)", steps, step, min,
                           max, maxSteps);
}

int AxisGet(double* upper, double* lower, double* step) {
  const double U = *upper, L = *lower;
  const double d = U - L;
  double base = std::pow(10.0, std::trunc(std::log10(d) - 1));
  // The factors from the coarsest; the step is the largest giving at least five whole steps.
  static constexpr double kFactors[] = {50, 25, 20, 10, 5, 2.5, 2, 1, 0.5, 0.25, 0.2, 0.1};
  constexpr int kCount = sizeof kFactors / sizeof kFactors[0];
  int k = kCount - 1;
  for (int i = 0; i < kCount; ++i)
    if (std::trunc(d / (base * kFactors[i])) + 0.5 >= 5) {
      k = i;
      break;
    }
  auto widen = [&](double s) {
    *lower = (std::trunc(L / s) - 1) * s;
    *upper = (std::trunc(U / s) + 1) * s;
    *step = s;
  };
  widen(base * kFactors[k]);
  // A step the doubles cannot show at these values (10 at 1e+17, where they are 16 apart, or one
  // that underflowed to 0) gives ticks that fall together: the next coarser one of the same
  // kind (20, 25, 50, 100, ...) that they can show is taken instead, fewer ticks rather than no
  // plot. Each try is ten times coarser within four, so this ends at a step of at least the
  // values' spacing or past 1e300 (unless the power of ten itself underflowed to 0).
  while (base > 0 && std::isfinite(*step) && std::fabs(*step) <= 1e300 &&
         !stepsApart(*lower, *upper, *step, std::numeric_limits<double>::infinity())) {
    if (k == 0) {
      base *= 10;
      k = 3;  // 100 is 10 on the next base
    } else {
      --k;
    }
    widen(base * kFactors[k]);
  }
  if (std::fabs(*lower) > 1e300 || std::fabs(*upper) > 1e300 || std::fabs(*step) > 1e300) {
    error_disp("Axis range overflow");
    return 0;
  }
  // A span of the smallest doubles (5e-324) leaves no power of ten for a step at all.
  if (!stepsApart(*lower, *upper, *step, std::numeric_limits<double>::infinity())) {
    error_disp("Axis range too fine for the numbers");
    return 0;
  }
  return 1;
}
