#include "graphics/axis_range.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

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

double partOfRange(double v, double min, double max, double scale) {
  const double part = (v - min) * scale / (max - min);
  if (std::isfinite(v - min) && std::isfinite(max - min) && std::isfinite(part)) return part;
  // The same part of the values brought near 1 by a power of two, which is exact for them.
  int exponent = 0;
  std::frexp(std::max({std::fabs(v), std::fabs(min), std::fabs(max)}), &exponent);
  const double u = std::ldexp(v, -exponent), lo = std::ldexp(min, -exponent), hi = std::ldexp(max, -exponent);
  return (u - lo) * scale / (hi - lo);
}

double rangeStep(double max, double min, double parts) {
  return std::isfinite(max - min) ? (max - min) / parts : max / parts - min / parts;
}

double rangeMiddle(double max, double min) {
  // From min by half the span: the sum of two ends far from zero rounds where the span does not.
  return std::isfinite(max - min) ? min + (max - min) / 2 : min / 2 + max / 2;
}

std::string tooManyLevels(double max, double min, double step, double maxSteps) {
  const double steps = levelSteps(max, min, step);
  if (steps <= maxSteps) return {};
  return pravella::cformat("too many levels (%g steps of %g from %g to %g; at most %g)", steps, step, min,
                           max, maxSteps);
}

namespace {

// A number as a reason gives it: the fewest digits that read back as the same double, so
// that two numbers the program gave apart are never shown alike ("1e+17" beside
// "1.0000000000000002e+17", where "%g" showed both as 1e+17).
std::string shown(double v) {
  for (int digits = 6; digits < 17; ++digits) {
    const std::string text = pravella::cformat("%.*g", digits, v);
    if (std::strtod(text.c_str(), nullptr) == v) return text;
  }
  return pravella::cformat("%.17g", v);
}

// Steps of fewer doubles' spacings than this are held to whole spacings: a step of 20 where
// the doubles are 16 apart leaves ticks that round 4 or 12 apart from where they belong (pairs
// and gaps). From here on the rounding moves a tick less than 1/2048 of a step, below a pixel.
constexpr double kWholeSpacingsBelow = 1024;

// The spacing of the doubles at the larger end of lo .. hi: every multiple of it in the range
// is a double, since the spacing only gets finer towards 0.
double spacingAt(double lo, double hi) {
  const double largest = std::max(std::fabs(lo), std::fabs(hi));
  return std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
}

// The smallest step n u at least s, n a whole 1, 2, 2.5 or 5 times a power of ten (the nice
// steps, counted in spacings).
double wholeSpacingsStep(double s, double u) {
  static constexpr double kNice[] = {1, 2, 2.5, 5};
  if (std::isnan(s) || std::isnan(u)) return s;
  for (double power = 1;; power *= 10)
    for (double f : kNice) {
      const double n = f * power;
      if (n == std::trunc(n) && n * u >= s) return n * u;
    }
}

}  // namespace

std::string ticksBetweenNumbers(double lo, double hi, double step) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || !(step > 0)) return {};
  const double u = spacingAt(lo, hi);
  if (!(u > 0) || step >= kWholeSpacingsBelow * u || std::fmod(step, u) == 0) return {};
  return pravella::cformat("ticks every %s from %s would fall between the numbers there, which are %s apart",
                           shown(step).c_str(), shown(lo).c_str(), shown(u).c_str());
}

std::string whyNoTicks(const char* axis, double lo, double hi, double step, double maxSteps) {
  using pravella::cformat;
  for (const auto& [what, v] : {std::pair{"minimum", lo}, std::pair{"maximum", hi}, std::pair{"step", step}})
    if (!std::isfinite(v)) return cformat("the %s %s is %s", axis, what, std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf");
  if (!(lo < hi))
    return cformat("the %s minimum %s is not below the maximum %s", axis, shown(lo).c_str(),
                   shown(hi).c_str());
  if (!(step > 0)) return cformat("the %s step %s is not above 0", axis, shown(step).c_str());
  const double steps = (hi - lo) / step;
  if (!(steps <= maxSteps))
    return std::isfinite(steps)
               ? cformat("%s ticks every %s from %s to %s make %.0f steps, more than %g", axis,
                         shown(step).c_str(), shown(lo).c_str(), shown(hi).c_str(), steps, maxSteps)
               : cformat("%s ticks every %s from %s to %s are too many to count (at most %g)", axis,
                         shown(step).c_str(), shown(lo).c_str(), shown(hi).c_str(), maxSteps);
  const std::string between = ticksBetweenNumbers(lo, hi, step);
  if (!between.empty()) return std::string(axis) + " " + between;
  const double u = spacingAt(lo, hi);
  if (step < u)
    return cformat("the %s step %s is finer than the numbers at %s, which are %s apart", axis,
                   shown(step).c_str(), shown(std::fabs(hi) >= std::fabs(lo) ? hi : lo).c_str(),
                   shown(u).c_str());
  return {};
}

std::string whyNoSpan(const char* axis, double max, double min, double minSpan) {
  if (max - min >= minSpan) return {};
  if (max == min)
    return pravella::cformat("every %s value is %s, which spans no range", axis, shown(max).c_str());
  return pravella::cformat("the %s values span %s, less than %g", axis, shown(max - min).c_str(), minSpan);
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
  // Where the doubles are coarse beside the step (10 at 1e+17, where they are 16 apart, or a
  // step that underflowed to 0), it is held to whole spacings of them (16, 32, 80, ...): then
  // the ends are multiples of it, and every tick lo + i step is a double, exactly one step
  // from the last. Widening may reach where the doubles are coarser (past a power of two), so
  // the spacing is looked at again; it can only grow, and only a few times.
  for (int tries = 0; tries < 64 && base > 0; ++tries) {
    if (!std::isfinite(*step) || std::fabs(*step) > 1e300) break;
    // A step of 0 (underflowed) left no ends: the given ones tell the spacing.
    const double u =
        std::isfinite(*lower) && std::isfinite(*upper) ? spacingAt(*lower, *upper) : spacingAt(L, U);
    if (*step > 0 && (*step >= kWholeSpacingsBelow * u || std::fmod(*step, u) == 0)) break;
    widen(wholeSpacingsStep(*step, u));
  }
  if (std::fabs(*lower) > 1e300 || std::fabs(*upper) > 1e300 || std::fabs(*step) > 1e300) {
    // The range given, so that the value that reached so far shows.
    error_disp(pravella::cformat("Axis range overflow: %.15g to %.15g widens past 1e+300.", L, U));
    return 0;
  }
  // A span of the smallest doubles (5e-324) leaves no power of ten for a step at all.
  if (!stepsApart(*lower, *upper, *step, std::numeric_limits<double>::infinity())) {
    error_disp("Axis range too fine for the numbers");
    return 0;
  }
  return 1;
}

int tickPrecision(double lo, double hi, double step, long long maxCount) {
  constexpr int kPlain = 6, kWidest = 25;  // "%G", and more digits than any double needs
  const long double tolerance = static_cast<long double>(step) / 1000;
  int precision = kPlain;
  forEachStep(lo, hi, step, maxCount, [&](double v) {
    while (precision < kWidest) {
      const std::string label = tickLabel(v, precision);
      const long double read = std::strtold(label.c_str(), nullptr);
      if (std::fabs(read - static_cast<long double>(v)) <= tolerance) break;
      ++precision;
    }
  });
  return precision;
}

std::string tickLabel(double v, int precision) { return pravella::cformat("%.*G", precision, v); }
