#include "lang/stdlib/set_moments.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace pravella::numerics {

SetMoments::SetMoments(const FixedPoint& point, bool spread) : a_(point), b_(point) {
  int size = a_.sumLimbs();
  if (spread) {
    squaresA_ = size;
    size += a_.squareLimbs();
  }
  limbs_.assign(static_cast<std::size_t>(size), 0);
}

SetMoments::SetMoments(const FixedPoint& a, const FixedPoint& b) : a_(a), b_(b), pairs_(true) {
  int size = a_.sumLimbs();
  squaresA_ = size;
  size += a_.squareLimbs();
  sumB_ = size;
  size += b_.sumLimbs();
  squaresB_ = size;
  size += b_.squareLimbs();
  products_ = size;
  size += a_.productLimbs(b_);
  limbs_.assign(static_cast<std::size_t>(size), 0);
}

void SetMoments::countNotFinite(double v, int sign) {
  if (std::isnan(v))
    notANumber_ += sign;
  else if (v > 0)
    up_ += sign;
  else
    down_ += sign;
}

void SetMoments::add(double v, int sign) {
  count_ += sign;
  if (!std::isfinite(v)) {
    countNotFinite(v, sign);
    return;
  }
  addValue(limbs_.data() + sumA_, v, a_, sign);
  if (squaresA_ >= 0) addSquare(limbs_.data() + squaresA_, v, a_, sign);
}

void SetMoments::add(double a, double b, int sign) {
  count_ += sign;
  if (!std::isfinite(a) || !std::isfinite(b)) {
    // A pair with no place among the sums: the correlation has none either.
    notANumber_ += sign;
    return;
  }
  std::int64_t* limbs = limbs_.data();
  addValue(limbs + sumA_, a, a_, sign);
  addSquare(limbs + squaresA_, a, a_, sign);
  addValue(limbs + sumB_, b, b_, sign);
  addSquare(limbs + squaresB_, b, b_, sign);
  addProduct(limbs + products_, a, a_, b, b_, sign);
}

void SetMoments::add(const SetMoments& other, int sign) {
  assert(other.limbs_.size() == limbs_.size());
  count_ += sign * other.count_;
  notANumber_ += sign * other.notANumber_;
  up_ += sign * other.up_;
  down_ += sign * other.down_;
  const std::int64_t* from = other.limbs_.data();
  std::int64_t* to = limbs_.data();
  const std::size_t n = limbs_.size();
  if (sign > 0)
    for (std::size_t i = 0; i < n; ++i) to[i] += from[i];
  else
    for (std::size_t i = 0; i < n; ++i) to[i] -= from[i];
}

void SetMoments::clear() {
  count_ = notANumber_ = up_ = down_ = 0;
  std::fill(limbs_.begin(), limbs_.end(), 0);
}

double SetMoments::mean() const {
  if (count_ <= 0) return 0;
  if (notANumber_ > 0 || (up_ > 0 && down_ > 0)) return std::numeric_limits<double>::quiet_NaN();
  if (up_ > 0) return std::numeric_limits<double>::infinity();
  if (down_ > 0) return -std::numeric_limits<double>::infinity();
  const WideInteger total = WideInteger::fromLimbs(limbs_.data() + sumA_, a_.sumLimbs());
  return total.dividedToDouble(static_cast<std::uint32_t>(count_), a_.unit);
}

double SetMoments::meanLess(double m) const {
  if (count_ <= 0 || hasNotFinite() || !std::isfinite(m)) return 0;
  // Both in the unit of the lower of the set's and m's lowest bit: n m is exact there.
  const int unit = m == 0 ? a_.unit : std::min(a_.unit, dyadicOf(m).q);
  const auto n = static_cast<std::uint32_t>(count_);
  const WideInteger total = WideInteger::fromLimbs(limbs_.data() + sumA_, a_.sumLimbs()).shiftedLeft(a_.unit - unit);
  const WideInteger left = total.minus(WideInteger::ofValue(m, FixedPoint{unit, 1}).times(n));
  return left.dividedToDouble(n, unit);
}

bool SetMoments::sumIsZero() const {
  return WideInteger::fromLimbs(limbs_.data() + sumA_, a_.sumLimbs()).isZero();
}

bool plainSumExact(const FixedPoint& point, long long count) {
  const int countBits = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(count)));
  return point.bits + countBits <= 53 && point.unit + point.bits + countBits <= 1023;
}

bool WideSum::holds(const FixedPoint& point, long long count) {
  return point.bits + static_cast<int>(std::bit_width(static_cast<std::uint64_t>(count))) <= 126;
}

double WideSum::mean(__int128 total, long long count, const FixedPoint& point) {
  if (count <= 0) return 0;
  return WideInteger::fromLimbs(&total, 1).dividedToDouble(static_cast<std::uint32_t>(count), point.unit);
}

SetMoments momentsOf(const double* values, long long n, long long stride, bool spread) {
  const auto count = static_cast<std::size_t>(n), step = static_cast<std::size_t>(stride);
  SetMoments sums(FixedPoint::of(values, count, step), spread);
  for (std::size_t i = 0; i < count; ++i) sums.add(values[i * step]);
  return sums;
}

double meanOf(const double* values, long long n, long long stride) {
  if (n <= 0) return 0;
  const auto count = static_cast<std::size_t>(n), step = static_cast<std::size_t>(stride);
  const FixedPoint point = FixedPoint::of(values, count, step);
  // An exact sum gives the mean rounded once by the one division.
  if (plainSumExact(point, n)) {
    double s = 0;
    for (std::size_t i = 0; i < count; ++i) s += values[i * step];
    if (std::isfinite(s)) return s / static_cast<double>(n);
  }
  if (WideSum::holds(point, n)) {
    __int128 total = 0;
    std::size_t i = 0;
    for (; i < count && std::isfinite(values[i * step]); ++i) total += WideSum::of(values[i * step], point);
    if (i == count) return WideSum::mean(total, n, point);
  }
  SetMoments sums(point);
  for (std::size_t i = 0; i < count; ++i) sums.add(values[i * step]);
  const double mean = sums.mean();
  if (!std::isnan(mean)) return mean;
  // A not-a-number among the values is the mean, as it would be the sum.
  for (std::size_t i = 0; i < count; ++i)
    if (std::isnan(values[i * step])) return values[i * step];
  return mean;
}

WideInteger SetMoments::centred(int sumX, int sumY, int products) const {
  const bool sameSide = sumX == sumY;
  const FixedPoint& x = sumX == sumA_ ? a_ : b_;
  const FixedPoint& y = sumY == sumA_ ? a_ : b_;
  const int productLimbs = products == squaresA_   ? a_.squareLimbs()
                           : products == squaresB_ ? b_.squareLimbs()
                                                   : a_.productLimbs(b_);
  const WideInteger sx = WideInteger::fromLimbs(limbs_.data() + sumX, x.sumLimbs());
  const WideInteger sxy = WideInteger::fromLimbs(limbs_.data() + products, productLimbs);
  const auto n = static_cast<std::uint32_t>(count_);
  if (sameSide) return sxy.times(n).minus(sx.squared());
  const WideInteger sy = WideInteger::fromLimbs(limbs_.data() + sumY, y.sumLimbs());
  return sxy.times(n).minus(sx.times(sy));
}

double SetMoments::deviation() const {
  if (count_ <= 0) return 0;
  if (hasNotFinite()) return std::numeric_limits<double>::quiet_NaN();
  assert(squaresA_ >= 0);
  WideInteger spread = centred(sumA_, sumA_, squaresA_);
  if (spread.isZero() || spread.negative()) return 0;
  // Values far above the smallest one of the set leave low zero digits, an even power of two
  // that the root halves: taken out first, the work below is as short as the spread itself.
  const int zeros = spread.lowZeroDigits();
  spread = spread.withoutLowDigits(zeros);
  // The deviation is sqrt(spread / n^2) x 2^unit, rounded once: the integer part of the root
  // of spread x 4^s / n^2, taken from its top bits (whatever lies below them, and below the
  // point, only decides whether the root is exact), then rounded with that knowledge. The
  // scale s leaves at least 111 bits above the point, so the root has 56 and more.
  const auto n = static_cast<std::uint32_t>(count_);
  const int s = std::max(0, (174 - spread.bitLength() + 1) / 2);
  bool inexact = false;
  const WideInteger scaled = spread.shiftedLeft(2 * s).dividedBy(n, &inexact).dividedBy(n, &inexact);
  const int t = std::max(0, (scaled.bitLength() - 112) / 2);
  const unsigned __int128 top = scaled.shiftedRight(2 * t, &inexact);
  auto square = [](std::uint64_t r) { return static_cast<unsigned __int128>(r) * r; };
  auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(top)));
  while (square(root) > top) --root;
  while (square(root + 1) <= top) ++root;
  if (square(root) != top) inexact = true;
  const std::uint32_t digits[2] = {static_cast<std::uint32_t>(root), static_cast<std::uint32_t>(root >> 32)};
  return roundedToDouble(digits, 2, false, static_cast<long long>(a_.unit) + 16LL * zeros + t - s, inexact);
}

double SetMoments::correlation() const {
  if (count_ <= 0) return 0;
  if (hasNotFinite()) return std::numeric_limits<double>::quiet_NaN();
  const WideInteger aa = centred(sumA_, sumA_, squaresA_);
  const WideInteger bb = centred(sumB_, sumB_, squaresB_);
  if (aa.isZero() || bb.isZero()) return 0;
  const WideInteger ab = centred(sumA_, sumB_, products_);
  // Each brought near 1 by its own power of two, ab by the mean of the other two (|ab| is at
  // most sqrt(aa bb)): the units of the values cancel.
  int ea = aa.bitLength();
  const int eb = bb.bitLength();
  if ((ea + eb) % 2 != 0) ++ea;
  const double x = aa.toDouble(-ea), y = bb.toDouble(-eb), xy = ab.toDouble(-(ea + eb) / 2);
  const double r = xy / std::sqrt(x * y);
  return std::clamp(r, -1.0, 1.0);
}

}  // namespace pravella::numerics
