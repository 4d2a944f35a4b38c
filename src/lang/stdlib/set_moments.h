#pragma once
// The mean, spread and correlation of a set of values (or of pairs) from their exact sums
// (exact_sums.h), each rounded once where a double is asked for. Sums of doubles far from 0
// lose the spread of the values to rounding (1e+15 plus 0 or 1 keeps about one bit of it), and
// a sum past the largest double is infinite though its mean is not; exact sums do neither.
// Values can be taken away as well as added, and sets added to and taken from one another, so
// a window that moves over an image costs the same whatever its width.
//
// The spread is the exact n sum v^2 - (sum v)^2, that is n times the sum of the squared
// deviations from the exact mean; the deviation, sqrt(spread) / n, is rounded once from it,
// so values near the largest double or below the smallest normal one keep theirs. The
// correlation brings each of its exact sums near 1 by a power of two before dividing.
//
// Values that are not finite are counted apart: a set holding one has the mean a sum holding it
// would have (that infinity, or not a number with both infinities or a not-a-number), and no
// spread or correlation (not a number).

#include <cstdint>
#include <vector>

#include "lang/stdlib/exact_sums.h"

namespace pravella::numerics {

class SetMoments {
 public:
  // Sums of values of the set `point` was made for (and of their squares, with `spread`).
  explicit SetMoments(const FixedPoint& point, bool spread = false);
  // Sums of pairs (a, b), a of the set `a` was made for and b of `b`'s: both sides' sums and
  // squares, and the sum of their products.
  SetMoments(const FixedPoint& a, const FixedPoint& b);

  void add(double v, int sign = 1);
  void add(double a, double b, int sign = 1);
  // Adds (sign 1) or takes away (-1) a set made with the same points.
  void add(const SetMoments& other, int sign = 1);
  void clear();

  // The number of values (or pairs), finite or not. Fewer than 2^31 keep the sums exact.
  long long count() const { return count_; }
  // The sum over the count, rounded once; 0 for no value.
  double mean() const;
  // The exact mean less m (a mean rounded), rounded once: what the rounding of the mean left.
  double meanLess(double m) const;
  // Whether the exact sum of the finite values is 0 (a mean can round to 0 where it is not).
  bool sumIsZero() const;
  // The population deviation, rounded once; 0 for no value.
  double deviation() const;
  // The correlation coefficient of the pairs; 0 where either side has no spread.
  double correlation() const;

 private:
  bool hasNotFinite() const { return notANumber_ > 0 || up_ > 0 || down_ > 0; }
  void countNotFinite(double v, int sign);
  // n sum x y - sum x sum y of the limbs given, in units 2^(unitX + unitY).
  WideInteger centred(int sumX, int sumY, int products) const;

  FixedPoint a_, b_;
  bool pairs_ = false;
  long long count_ = 0, notANumber_ = 0, up_ = 0, down_ = 0;
  // Where each sum starts in limbs_ (-1: not kept): a, a^2, b, b^2, a b.
  int sumA_ = 0, squaresA_ = -1, sumB_ = -1, squaresB_ = -1, products_ = -1;
  std::vector<std::int64_t> limbs_;
};

// Whether a plain sum of `count` finite values of the set is exact: every partial sum is below
// count 2^(unit + bits), so within 53 bits of the unit, and below the largest double, it is.
bool plainSumExact(const FixedPoint& point, long long count);

// A sum of values of one set held exactly in one 128-bit integer, in the set's unit: enough
// where the values need at most 126 bits, less the count's, in that unit (values of a few
// binades), and several times faster than the lazy limbs.
struct WideSum {
  static bool holds(const FixedPoint& point, long long count);
  // A finite value of the set in its unit (inline: taken for every value).
  static __int128 of(double v, const FixedPoint& point) {
    OnPoint p;
    if (!onPoint(v, point, p)) return 0;
    const auto x = static_cast<__int128>(static_cast<unsigned __int128>(p.m) << p.position);
    return p.negative ? -x : x;
  }
  // total / count x 2^unit, rounded once.
  static double mean(__int128 total, long long count, const FixedPoint& point);
};

// The sums of the n values values[0], values[stride], ... (a matrix, a row or a column of it),
// with their squares where `spread` is asked for.
SetMoments momentsOf(const double* values, long long n, long long stride = 1, bool spread = false);

// The mean of those values, rounded once: SetMoments::mean, but a plain sum where that is exact
// (the values need few enough bits in their unit that every partial sum is held exactly).
double meanOf(const double* values, long long n, long long stride = 1);

}  // namespace pravella::numerics
