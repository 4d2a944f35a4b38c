// The set of values' fixed point, read from the bits of the magnitudes, and the mean, which
// takes one of three sums by the width of the values in their unit: each must give the mean
// the lazy limbs of SetMoments give.

#include "lang/stdlib/set_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using pravella::numerics::FixedPoint;
using pravella::numerics::SetMoments;

TEST(SetMoments, FixedPointIsTheLowestBitAndTheWidthAboveIt) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> values;
    std::size_t stride;
    int unit, bits;
  } cases[] = {
      {{1.0}, 1, 0, 1},
      {{0.5, -3.0}, 1, -1, 3},
      {{5e-324}, 1, -1074, 1},
      {{2.2250738585072014e-308, 5e-324}, 1, -1074, 53},
      {{-0.0, inf, std::nan(""), 6.0, -inf}, 1, 1, 2},
      {{0.0, -0.0}, 1, 0, 1},
      {{1.0, 0.25, 4.0, 0.125}, 2, 0, 3},
      {{1.7976931348623157e+308, 1.0}, 1, 0, 1024},
  };
  for (const Case& c : cases) {
    const FixedPoint p = FixedPoint::of(c.values.data(), c.values.size() / c.stride, c.stride);
    EXPECT_EQ(p.unit, c.unit) << c.values[0];
    EXPECT_EQ(p.bits, c.bits) << c.values[0];
  }
}

double limbsMean(const std::vector<double>& v) {
  SetMoments sums(FixedPoint::of(v.data(), v.size()));
  for (double x : v) sums.add(x);
  return sums.mean();
}

TEST(SetMoments, MeanOfEveryWidthIsTheMeanOfTheLazyLimbs) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> exponent(-60, 60);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + round % 37;
    std::vector<double> integers, narrow, wide;
    for (int i = 0; i < n; ++i) {
      const double sign = unit(random) < 0.5 ? -1 : 1;
      integers.push_back(sign * std::trunc(unit(random) * 1e6));
      narrow.push_back(sign * std::ldexp(unit(random), exponent(random) / 4) + 1e15 * (i % 2));
      wide.push_back(sign * std::ldexp(unit(random), exponent(random) * 8));
    }
    for (const auto* v : {&integers, &narrow, &wide}) {
      const double mean = pravella::numerics::meanOf(v->data(), n);
      EXPECT_EQ(mean, limbsMean(*v)) << round;
      // A column: every other value.
      std::vector<double> column;
      for (int i = 0; i < n; i += 2) column.push_back((*v)[i]);
      EXPECT_EQ(pravella::numerics::meanOf(v->data(), (n + 1) / 2, 2), limbsMean(column)) << round;
    }
  }
}

TEST(SetMoments, MeanLessItsRoundingIsWhatTheRoundingLeft) {
  const std::vector<double> v = {1e+16, 1, -1e+16};
  SetMoments sums(FixedPoint::of(v.data(), v.size()));
  for (double x : v) sums.add(x);
  EXPECT_EQ(sums.mean(), 1.0 / 3);
  // 1/3 rounds to 6004799503160661 x 2^-54, a third of 2^-54 below it.
  EXPECT_EQ(sums.meanLess(sums.mean()), std::ldexp(1.0 / 3, -54));
  EXPECT_EQ(sums.meanLess(0), 1.0 / 3);
  EXPECT_FALSE(sums.sumIsZero());
  sums.add(1, -1);
  EXPECT_TRUE(sums.sumIsZero());
}

}  // namespace
