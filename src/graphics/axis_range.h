#pragma once
// The nice axis range of the plots: a tick step of 1, 2, 2.5 or 5 times a power of ten giving
// at least five whole steps (fewer where the doubles cannot show so fine a step), and the ends
// widened to one step beyond a multiple of it. Also the walk along such a range that every
// tick and level loop takes.

#include <string>

// *upper and *lower (upper above lower) are widened in place and *step set. A step the doubles
// cannot show at the range's ends (5 for a span of 32 at 1e+17, where they are 16 apart) gives
// way to the next coarser step of the same kind that they can (20). Returns 1, or 0 after
// "Axis range overflow" when a value passes 1e300 in size, or after "Axis range too fine for
// the numbers" when no step can be had at all (a span of 5e-324, whose step underflows to 0);
// the values are still set.
int AxisGet(double* upper, double* lower, double* step);

// Whether lo, lo + step, ... up to hi are numbers told apart: finite bounds, lo below hi, a
// step not below the spacing of the doubles at the larger end (a step of that spacing moves
// every value of the range by one spacing at least), and at most maxSteps steps.
bool stepsApart(double lo, double hi, double step, double maxSteps);

// The number of steps of a level walk from min by step up to max: (max - min) / step, taken in
// halves where the span passes the largest double.
double levelSteps(double max, double min, double step);

// Why a level walk from min by step up to max cannot be drawn for its length: "too many levels
// (1e+12 steps of 1e-12 from 0 to 1; at most 10000)"; empty when it has at most maxSteps steps.
std::string tooManyLevels(double max, double min, double step, double maxSteps);

// f(v) for v = lo + i step, i = 0, 1, ..., while v <= hi, at most maxCount times. Counted by
// index: a step added to a value it is below the spacing of would leave the value where it
// was, and a loop on `v <= hi` would never end.
template <typename F>
void forEachStep(double lo, double hi, double step, long long maxCount, F&& f) {
  for (long long i = 0; i < maxCount; ++i) {
    const double v = lo + static_cast<double>(i) * step;
    if (!(v <= hi)) return;
    f(v);
  }
}
