// The automatic axis where the doubles are coarse beside its step: its ticks are exact doubles
// a step apart, and their labels tell them apart and read back as the ticks; ordinary ranges
// keep their nice step and the plots' "%G" labels.

#include "graphics/axis_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "lang/lang_fixture.h"

namespace {

constexpr long long kTicks = 10002;

struct Span {
  const char* name;
  double lower, upper;
};

// The spacing of the doubles at the larger of a range's ends.
double spacing(double lo, double hi) {
  const double largest = std::max(std::fabs(lo), std::fabs(hi));
  return std::nextafter(largest, INFINITY) - largest;
}

class AxisRange : public LangTest {};

// 2^53 and 2^57 are where the spacing doubles; 1e+15 and 1e+16 lie beside 1e+17.
const Span kCoarse[] = {
    {"32 at 1e+17", 1e17, 1e17 + 32},
    {"48 at 1e+17", 1e17, 1e17 + 48},
    {"96 at 1e+17", 1e17, 1e17 + 96},
    {"128 at 1e+17", 1e17, 1e17 + 128},
    {"48 at -1e+17", -1e17 - 48, -1e17},
    {"1000 at 1e+17", 1e17, 1e17 + 1000},
    {"160000 at 1e+17", 1e17, 1e17 + 160000},
    {"10 at 2^53", 9007199254740992.0, 9007199254740992.0 + 10},
    {"5 below 2^53", 9007199254740992.0 - 7, 9007199254740992.0 - 2},
    {"128 across 2^57", 144115188075855872.0 - 64, 144115188075855872.0 + 64},
    {"1 at 1e+15", 1e15, 1e15 + 1},
    {"32 at 1e+15", 1e15, 1e15 + 32},
    {"8 at 1e+16", 1e16, 1e16 + 8},
    {"50 at 1e+16", 1e16, 1e16 + 50},
    {"1e-13 at 1", 1, 1 + 1e-13},
};

TEST_F(AxisRange, TicksWhereTheDoublesAreCoarseAreExactAndEvenlyApart) {
  for (const Span& span : kCoarse) {
    SCOPED_TRACE(span.name);
    double upper = span.upper, lower = span.lower, step = 0;
    ASSERT_EQ(AxisGet(&upper, &lower, &step), 1);
    EXPECT_LE(lower, span.lower);
    EXPECT_GE(upper, span.upper);
    const double u = spacing(lower, upper);
    // Where the step is fewer than 1024 spacings it is a whole number of them.
    if (step < 1024 * u) {
      EXPECT_EQ(std::fmod(step, u), 0) << step << " with spacing " << u;
    }
    // Every tick is exactly a step after the one before (in wider arithmetic), for a step of
    // whole spacings; coarser steps move a tick by less than a 2048th of a step.
    std::vector<double> ticks;
    forEachStep(lower, upper, step, kTicks, [&](double v) { ticks.push_back(v); });
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_GE(ticks.back(), span.upper);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      const long double gap = static_cast<long double>(ticks[i]) - ticks[i - 1];
      if (step < 1024 * u)
        EXPECT_EQ(gap, static_cast<long double>(step)) << "tick " << i;
      else
        EXPECT_NEAR(static_cast<double>(gap), step, step / 1024) << "tick " << i;
    }
  }
}

TEST_F(AxisRange, LabelsTellTheTicksApartAndReadBackAsThem) {
  for (const Span& span : kCoarse) {
    SCOPED_TRACE(span.name);
    double upper = span.upper, lower = span.lower, step = 0;
    ASSERT_EQ(AxisGet(&upper, &lower, &step), 1);
    const int precision = tickPrecision(lower, upper, step, kTicks);
    std::set<std::string> labels;
    long long count = 0;
    forEachStep(lower, upper, step, kTicks, [&](double v) {
      const std::string label = tickLabel(v, precision);
      labels.insert(label);
      ++count;
      const long double read = std::strtold(label.c_str(), nullptr);
      EXPECT_LE(std::fabs(read - static_cast<long double>(v)), static_cast<long double>(step) / 1000)
          << label << " for " << v;
    });
    EXPECT_EQ(static_cast<long long>(labels.size()), count);
  }
  // The example of the plots at 1e+17: the tick after 1e+17 reads as itself.
  EXPECT_EQ(tickLabel(1e17 + 16, tickPrecision(1e17 - 16, 1e17 + 64, 16, kTicks)), "100000000000000016");
}

// Ordinary ranges keep the nice steps and the plots' "%G" labels (6 digits), also where a tick
// computed as lo + i step is a hair off its decimal (0.6000000000000001).
TEST_F(AxisRange, OrdinaryRangesKeepTheirStepsAndLabels) {
  struct Case {
    double upper, lower, step;
    const char* second;  // the label of the second tick
  } cases[] = {
      {10, 0, 2, "0"}, {1, 0, 0.2, "0"}, {1e6 + 10, 1e6, 2, "1000000"}, {3e-7, 1e-7, 2.5e-8, "1E-07"}};
  for (const Case& c : cases) {
    double upper = c.upper, lower = c.lower, step = 0;
    ASSERT_EQ(AxisGet(&upper, &lower, &step), 1);
    EXPECT_DOUBLE_EQ(step, c.step);
    const int precision = tickPrecision(lower, upper, step, kTicks);
    std::vector<std::string> labels;
    forEachStep(lower, upper, step, kTicks, [&](double v) { labels.push_back(tickLabel(v, precision)); });
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[1], c.second);
  }
  // 0.6000000000000001 and 1000002 beside 1E+06: "%G" where it tells them apart, 7 digits where not.
  EXPECT_EQ(tickPrecision(-0.2, 1.2, 0.2, kTicks), 6);
  EXPECT_EQ(tickPrecision(999998, 1000012, 2, kTicks), 7);
}

}  // namespace
