#pragma once
// The nice axis range of the plots: a tick step of 1, 2, 2.5 or 5 times a power of ten giving
// at least five whole steps (fewer where the doubles cannot show so fine a step), and the ends
// widened to one step beyond a multiple of it. Also the walk along such a range that every
// tick and level loop takes.

#include <cmath>
#include <string>

// *upper and *lower (upper above lower) are widened in place and *step set. Where the doubles
// at the range's ends are coarse beside the step (16 apart at 1e+17, for a step of 5 or 20),
// the step is the smallest whole number of their spacings at least as large, that number a 1,
// 2, 2.5 or 5 times a power of ten (16 for a span of 32 at 1e+17, 32 for 128), so that the
// ticks lo + i step are exact doubles evenly apart. Returns 1, or 0 after "Axis range
// overflow" when a value passes 1e300 in size, or after "Axis range too fine for the numbers"
// when no step can be had at all (a span of 5e-324, whose power of ten underflows to 0); the
// values are still set.
int AxisGet(double* upper, double* lower, double* step);

// The "%.*G" precision for the labels of the ticks lo, lo + step, ... up to hi (at most
// maxCount): 6 (the plots' "%G") where that tells the ticks apart, else as many digits as make
// every label read back within a thousandth of a step of its tick (1.00000000000000016E+17
// beside 1.00000000000000032E+17, where "%G" writes 1E+17 for both).
int tickPrecision(double lo, double hi, double step, long long maxCount);
std::string tickLabel(double v, int precision);

// Whether lo, lo + step, ... up to hi are numbers told apart: finite bounds, lo below hi, a
// step not below the spacing of the doubles at the larger end (a step of that spacing moves
// every value of the range by one spacing at least), and at most maxSteps steps.
bool stepsApart(double lo, double hi, double step, double maxSteps);

// Why the ticks lo, lo + step, ... up to hi of the axis named cannot be drawn, in the order a
// reader would mend them: a bound or step that is not finite, lo not below hi, a step not above
// 0, more than maxSteps steps, a step finer than the doubles there, a step not placed evenly
// among them (ticksBetweenNumbers); empty where stepsApart holds and the step can be placed.
std::string whyNoTicks(const char* axis, double lo, double hi, double step, double maxSteps);

// Why values whose largest and smallest are max and min give no automatic range on the axis
// named: all equal, or closer than minSpan; empty otherwise.
std::string whyNoSpan(const char* axis, double max, double min, double minSpan);

// Why a given step cannot be placed evenly where the doubles are coarse beside it (fewer than
// 1024 of their spacings and not a whole number of them): "ticks every 20 from 1e+17 would
// fall between the numbers there, which are 16 apart"; empty for a step that can.
std::string ticksBetweenNumbers(double lo, double hi, double step);

// The number of steps of a level walk from min by step up to max: (max - min) / step, taken in
// halves where the span passes the largest double.
double levelSteps(double max, double min, double step);

// (v - min) * scale / (max - min), taken on the values brought near 1 where a difference or
// the product passes the largest double (values of either sign near it): the colour of a
// value in a range of values.
double partOfRange(double v, double min, double max, double scale);

// (max - min) / parts and min + (max - min) / 2, taken in halves where the sum or difference passes
// the largest double: the automatic level step and reference of a range of values.
double rangeStep(double max, double min, double parts);
double rangeMiddle(double max, double min);

// Why a level walk from min by step up to max cannot be drawn for its length: "too many levels
// (1e+12 steps of 1e-12 from 0 to 1; at most 10000)"; empty when it has at most maxSteps steps.
std::string tooManyLevels(double max, double min, double step, double maxSteps);

// f(v) for v = lo + i step, i = 0, 1, ..., while v <= hi, at most maxCount times. Counted by
// index: a step added to a value it is below the spacing of would leave the value where it
// was, and a loop on `v <= hi` would never end. Where i step passes the largest double (a walk
// from -1.7e+308 to 1.7e+308) the value is taken in halves.
template <typename F>
void forEachStep(double lo, double hi, double step, long long maxCount, F&& f) {
  for (long long i = 0; i < maxCount; ++i) {
    const double offset = static_cast<double>(i) * step;
    const double v = std::isfinite(offset) ? lo + offset : 2 * (lo / 2 + static_cast<double>(i) * (step / 2));
    if (!(v <= hi)) return;
    f(v);
  }
}
