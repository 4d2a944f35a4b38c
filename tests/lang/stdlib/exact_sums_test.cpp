// Exact sums of doubles against 128-bit integer arithmetic, and their rounding to doubles
// against the conversions and the division that the hardware and the compiler round once.

#include "lang/stdlib/exact_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using pravella::numerics::addSquare;
using pravella::numerics::addValue;
using pravella::numerics::FixedPoint;
using pravella::numerics::roundedToDouble;
using pravella::numerics::WideInteger;

using Int128 = __int128;
using UInt128 = unsigned __int128;

// The limbs of a lazy sum, long enough for the point.
std::vector<std::int64_t> sumLimbs(const FixedPoint& p) { return std::vector<std::int64_t>(p.sumLimbs()); }

// Digits of a non-negative 128-bit integer, least first.
std::vector<std::uint32_t> digitsOf(UInt128 v) {
  std::vector<std::uint32_t> d;
  for (; v != 0; v >>= 32) d.push_back(static_cast<std::uint32_t>(v));
  return d;
}

WideInteger wideOf(Int128 v) {
  const bool negative = v < 0;
  const UInt128 magnitude = negative ? -static_cast<UInt128>(v) : static_cast<UInt128>(v);
  std::vector<std::int64_t> limbs;
  for (const std::uint32_t d : digitsOf(magnitude)) limbs.push_back(negative ? -std::int64_t{d} : d);
  return WideInteger::fromLimbs(limbs.data(), static_cast<int>(limbs.size()));
}

TEST(ExactSums, RunningSumsOfValuesAndSquaresAreExactAfterAnyAddingAndTakingAway) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 20; ++round) {
    // Integers of up to 24 bits times powers of two from 2^-20 to 2^6, either sign: their sums
    // and the sums of their squares fit 128 bits in the smallest power's unit.
    std::vector<double> values(300);
    for (double& v : values) {
      const auto m = static_cast<std::int64_t>(random() % (1u << 24)) - (1 << 23);
      v = std::ldexp(static_cast<double>(m), static_cast<int>(random() % 27) - 20);
    }
    const FixedPoint point = FixedPoint::of(values.data(), values.size());
    std::vector<std::int64_t> sum = sumLimbs(point), squares(point.squareLimbs());
    Int128 exact = 0, exactSquares = 0;
    auto inUnits = [&](double v) { return static_cast<Int128>(std::ldexp(v, -point.unit)); };
    for (const double v : values) {
      addValue(sum.data(), v, point, 1);
      addSquare(squares.data(), v, point, 1);
      exact += inUnits(v);
      exactSquares += inUnits(v) * inUnits(v);
    }
    // A window moving on: every third value leaves again.
    for (std::size_t i = 0; i < values.size(); i += 3) {
      addValue(sum.data(), values[i], point, -1);
      addSquare(squares.data(), values[i], point, -1);
      exact -= inUnits(values[i]);
      exactSquares -= inUnits(values[i]) * inUnits(values[i]);
    }
    const WideInteger total = WideInteger::fromLimbs(sum.data(), point.sumLimbs());
    EXPECT_EQ(total.toDouble(point.unit), std::ldexp(static_cast<double>(exact), point.unit)) << round;
    EXPECT_EQ(WideInteger::fromLimbs(squares.data(), point.squareLimbs()).toDouble(2 * point.unit),
              std::ldexp(static_cast<double>(exactSquares), 2 * point.unit))
        << round;
    // The arithmetic that makes a spread of them: n x squares - sum^2, and its n-th part.
    const std::uint32_t n = 200;
    const Int128 spread = exactSquares * n - exact * exact;
    const WideInteger wide =
        WideInteger::fromLimbs(squares.data(), point.squareLimbs()).times(n).minus(total.squared());
    EXPECT_EQ(wide.toDouble(0), static_cast<double>(spread)) << round;
    EXPECT_EQ(total.plus(total).minus(total).toDouble(0), static_cast<double>(exact)) << round;
  }
}

TEST(ExactSums, ValuesFromTheEndsOfTheDoublesCancelExactly) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double max = std::numeric_limits<double>::max();
  struct Case {
    std::vector<double> add, takeAway;
    double sum;
  };
  const Case cases[] = {
      {{1e300, 1, -1e300}, {}, 1},   {{1e300, 1, 1e-300}, {1e300}, 1},   {{max, max, -max}, {}, max},
      {{max, max}, {max}, max},      {{tiny, tiny, tiny}, {}, 3 * tiny}, {{max, tiny}, {max}, tiny},
      {{-0.0, 0.0, -2.5}, {}, -2.5},
  };
  for (const Case& c : cases) {
    std::vector<double> all = c.add;
    all.insert(all.end(), c.takeAway.begin(), c.takeAway.end());
    const FixedPoint point = FixedPoint::of(all.data(), all.size());
    std::vector<std::int64_t> limbs = sumLimbs(point);
    for (const double v : c.add) addValue(limbs.data(), v, point, 1);
    for (const double v : c.takeAway) addValue(limbs.data(), v, point, -1);
    EXPECT_EQ(WideInteger::fromLimbs(limbs.data(), point.sumLimbs()).toDouble(point.unit), c.sum) << c.sum;
  }
  // Two of the largest double sum past it: an infinity, as the nearest double says.
  const double two[] = {max, max};
  const FixedPoint point = FixedPoint::of(two, 2);
  std::vector<std::int64_t> limbs = sumLimbs(point);
  for (const double v : two) addValue(limbs.data(), v, point, 1);
  EXPECT_EQ(WideInteger::fromLimbs(limbs.data(), point.sumLimbs()).toDouble(point.unit),
            std::numeric_limits<double>::infinity());
}

TEST(ExactSums, RoundingIsToTheNearestWithTiesToEvenDownToTheSmallestDouble) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double two53 = std::ldexp(1.0, 53);
  struct Case {
    UInt128 integer;
    long long exponent;
    bool sticky;
    double expected;
  };
  const Case cases[] = {
      {(UInt128{1} << 53) + 1, 0, false, two53},      // a tie goes to the even one
      {(UInt128{1} << 53) + 3, 0, false, two53 + 4},  // so does this one, upward
      {(UInt128{1} << 53) + 1, 0, true, two53 + 2},   // just past the tie
      {(UInt128{1} << 53) - 1, 0, false, two53 - 1},  // exact
      {1, -1074, false, tiny},
      {1, -1075, false, 0.0},   // half the smallest: a tie, to the even zero
      {1, -1075, true, tiny},   // a little more than half
      {3, -1076, false, tiny},  // three quarters
      {1, -1076, false, 0.0},
      {3, -1075, false, 2 * tiny},  // a tie between one and two steps: the even two
      {5, -1075, false, 2 * tiny},  // between two and three: the even two
      {(UInt128{1} << 52) - 1, -1074, false, std::ldexp(1.0, -1022) - tiny},
      {(UInt128{1} << 53) - 1, 971, false, std::numeric_limits<double>::max()},
      {(UInt128{1} << 54) - 1, 970, false, std::numeric_limits<double>::infinity()},
      {UInt128{1} << 100, 924, false, std::numeric_limits<double>::infinity()},
      {(UInt128{1} << 100) + 1, -100, false, 1.0},
      {~UInt128{0}, -128, false, 1.0},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> d = digitsOf(c.integer);
    EXPECT_EQ(roundedToDouble(d.data(), static_cast<int>(d.size()), false, c.exponent, c.sticky), c.expected)
        << static_cast<double>(c.integer) << " x 2^" << c.exponent;
    EXPECT_EQ(roundedToDouble(d.data(), static_cast<int>(d.size()), true, c.exponent, c.sticky), -c.expected);
  }
  // Against the compiler's conversion, which rounds once.
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    const UInt128 v = (static_cast<UInt128>(random()) << 64 | random()) >> (random() % 127);
    const std::vector<std::uint32_t> d = digitsOf(v);
    ASSERT_EQ(roundedToDouble(d.data(), static_cast<int>(d.size()), false, 0, false), static_cast<double>(v));
  }
}

TEST(ExactSums, QuotientsRoundOnce) {
  std::mt19937_64 random(5);
  // Below 2^53 the hardware's division of the two doubles is the quotient rounded once.
  for (int i = 0; i < 20000; ++i) {
    const auto n = static_cast<std::uint32_t>(random() % 0x7fffffff) + 1;
    const auto v = static_cast<Int128>(random() >> 11) * ((random() & 1) ? -1 : 1);
    const int exponent = static_cast<int>(random() % 200) - 100;
    ASSERT_EQ(wideOf(v).dividedToDouble(n, exponent),
              std::ldexp(static_cast<double>(v) / static_cast<double>(n), exponent))
        << static_cast<double>(v) << " / " << n;
  }
  // Larger: the integer quotient with 55 bits and more, a remainder folded into its last bit,
  // rounds as the exact quotient does.
  for (int i = 0; i < 20000; ++i) {
    const auto n = static_cast<std::uint32_t>(random() % 0x7fffffff) + 1;
    const UInt128 v = (static_cast<UInt128>(random()) << 64 | random()) >> (random() % 30 + 1);
    const UInt128 q = v / n;
    ASSERT_GE(q, UInt128{1} << 55);
    const double expected = static_cast<double>(q | (v % n != 0 ? 1 : 0));
    ASSERT_EQ(wideOf(static_cast<Int128>(v)).dividedToDouble(n, 0), expected);
  }
  EXPECT_EQ(wideOf(0).dividedToDouble(7, 0), 0.0);
}

TEST(ExactSums, ProductsShiftsAndDivisionsAreExact) {
  std::mt19937_64 random(13);
  auto signedOf = [&](int bits) {
    const auto m = static_cast<Int128>(random() >> (64 - bits));
    return (random() & 1) ? -m : m;
  };
  auto magnitude = [](Int128 v) { return v < 0 ? -static_cast<UInt128>(v) : static_cast<UInt128>(v); };
  for (int i = 0; i < 20000; ++i) {
    // Products of 60-bit integers, either sign, against 128-bit arithmetic.
    const Int128 a = signedOf(60), b = signedOf(60);
    const WideInteger product = wideOf(a).times(wideOf(b));
    ASSERT_EQ(product.negative(), a != 0 && b != 0 && (a < 0) != (b < 0));
    bool inexact = false;
    ASSERT_TRUE(product.shiftedRight(0, &inexact) == magnitude(a * b));
    ASSERT_FALSE(inexact);
    // Shifted left and back, and divided: the quotient and whether anything remained.
    const int shift = static_cast<int>(random() % 60);
    const Int128 c = signedOf(64);
    ASSERT_TRUE(wideOf(c).shiftedLeft(shift).shiftedRight(shift, &inexact) == magnitude(c));
    ASSERT_FALSE(inexact);
    ASSERT_TRUE(wideOf(c).shiftedRight(shift, &inexact) == magnitude(c) >> shift);
    ASSERT_EQ(inexact, (magnitude(c) & ((UInt128{1} << shift) - 1)) != 0);
    inexact = false;
    const auto n = static_cast<std::uint32_t>(random() % 0x7fffffff) + 1;
    ASSERT_TRUE(wideOf(c).dividedBy(n, &inexact).shiftedRight(0, &inexact) == magnitude(c) / n);
    ASSERT_EQ(inexact, magnitude(c) % n != 0);
  }
}

TEST(ExactSums, RunningSumsOfProductsAreExact) {
  std::mt19937_64 random(17);
  std::vector<double> a(200), b(200);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = std::ldexp(static_cast<double>(static_cast<std::int64_t>(random() % (1u << 24)) - (1 << 23)),
                      static_cast<int>(random() % 27) - 20);
    b[i] = std::ldexp(static_cast<double>(static_cast<std::int64_t>(random() % (1u << 20)) - (1 << 19)),
                      static_cast<int>(random() % 9) + 900);
  }
  const FixedPoint pa = FixedPoint::of(a.data(), a.size()), pb = FixedPoint::of(b.data(), b.size());
  std::vector<std::int64_t> products(pa.productLimbs(pb));
  Int128 exact = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    pravella::numerics::addProduct(products.data(), a[i], pa, b[i], pb, 1);
    exact +=
        static_cast<Int128>(std::ldexp(a[i], -pa.unit)) * static_cast<Int128>(std::ldexp(b[i], -pb.unit));
  }
  // Taking some away again leaves the sum of the rest.
  for (std::size_t i = 0; i < a.size(); i += 3) {
    pravella::numerics::addProduct(products.data(), a[i], pa, b[i], pb, -1);
    exact -=
        static_cast<Int128>(std::ldexp(a[i], -pa.unit)) * static_cast<Int128>(std::ldexp(b[i], -pb.unit));
  }
  const WideInteger sum = WideInteger::fromLimbs(products.data(), static_cast<int>(products.size()));
  const WideInteger expected = wideOf(exact);
  EXPECT_TRUE(sum.minus(expected).isZero());
}

// The spread's numerator from the top digits of the sum gives the bits of the whole square:
// differences of every size, those on a tie between two doubles and a unit either side of one
// (where the top digits leave the rounding open), none at all, and results past the largest
// double or among the subnormal ones.
TEST(ExactSums, TheSpreadFromTheTopDigitsRoundsAsTheWholeSquare) {
  std::mt19937_64 random(17);
  auto wideOfDigits = [&](int digits, bool negative) {
    std::vector<std::int64_t> limbs(static_cast<std::size_t>(digits));
    for (auto& l : limbs) l = static_cast<std::int64_t>(random() >> 32) * (negative ? -1 : 1);
    limbs.back() |= negative ? -1 : 1;  // the top digit not zero
    return WideInteger::fromLimbs(limbs.data(), digits);
  };
  const WideInteger one = WideInteger::ofDigit(1);
  int cases = 0;
  for (const int digits : {1, 6, 7, 9, 30, 64}) {
    for (const std::uint32_t n : {1u, 9u, 25u, 1681u}) {
      for (int round = 0; round < 12; ++round) {
        const WideInteger total = wideOfDigits(digits, round % 2 == 1);
        // A difference (times n) of a double's 54 bits with the last set: halfway between two.
        const auto m = (random() >> 11) | (std::uint64_t{1} << 52);
        const int shift = static_cast<int>(random() % static_cast<std::uint64_t>(32 * 2 * digits + 1));
        const WideInteger tie = wideOf(static_cast<Int128>(2 * m + 1)).times(n).shiftedLeft(shift);
        const WideInteger wide = wideOfDigits(2 * digits + 1, false);
        for (const WideInteger& difference :
             {WideInteger(), one, tie, tie.plus(one), tie.minus(one), wide, wide.times(n)}) {
          const WideInteger weighted = total.squared().plus(difference);
          for (const long long exponent : {0LL, -64LL * digits, -1100LL - 64 * digits, 1000LL, -2000LL}) {
            const double expected = weighted.minus(total.squared()).dividedToDouble(n, exponent);
            const double got = pravella::numerics::centredSum(total, weighted, n, exponent);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
                << "digits " << digits << " n " << n << " round " << round << " exponent " << exponent;
            ++cases;
          }
        }
      }
    }
  }
  EXPECT_EQ(cases, 6 * 4 * 12 * 7 * 5);
}

}  // namespace
