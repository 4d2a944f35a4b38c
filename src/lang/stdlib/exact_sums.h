#pragma once
// Exact sums of doubles. Every finite double is an odd integer times a power of two, so all the
// values of one set are integer multiples of the smallest such power among them, 2^unit: sums
// of them, of their squares and their differences are integers in that unit (2^(2 unit) for
// squares), held here exactly and rounded to a double once, to nearest with ties to even, only
// when a result is asked for. A sum that values are added to and taken from as a window moves
// over them therefore never drifts: it is always the exact sum of the values inside.
//
// Running sums are kept as lazy limbs: limb i weighs 2^(32 i) units and gathers the 32-bit
// pieces that the values put there, never carried, so that taking a value away restores every
// limb exactly. Each piece is below 2^32, so fewer than 2^31 values in a sum (the window, or all
// the pixels of an image) keep every limb inside 63 bits.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace pravella::numerics {

// A finite double as (-1)^negative x m x 2^q with m odd, or m = 0 for a zero.
struct Dyadic {
  std::uint64_t m = 0;
  int q = 0;
  bool negative = false;
};
Dyadic dyadicOf(double v);

// Where the finite values of one set sit on the integers: 2^unit divides each, and none needs
// more than `bits` bits in that unit. Values that are not finite are left out.
struct FixedPoint {
  int unit = 0;
  int bits = 1;

  // Of the n values values[0], values[stride], ... (a column of a matrix has its width).
  static FixedPoint of(const double* values, std::size_t n, std::size_t stride = 1);
  // Lazy limbs for a running sum of the values, and of their squares.
  int sumLimbs() const { return ((bits - 1) >> 5) + 3; }
  int squareLimbs() const { return ((2 * bits - 1) >> 5) + 5; }
  // Lazy limbs for a running sum of the products of values of this set and of `other`'s.
  int productLimbs(const FixedPoint& other) const { return ((bits + other.bits - 1) >> 5) + 5; }
};

// A finite value of the set `point` was made for as (-1)^negative x m x 2^(unit + position),
// m below 2^53 and position 0 or more; false for a zero. Inline, as what uses it below: it is
// taken for every value a window sum reads.
struct OnPoint {
  std::uint64_t m = 0;
  int position = 0;
  bool negative = false;
};
inline bool onPoint(double v, const FixedPoint& point, OnPoint& out) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int q = -1074;
  if (exponent != 0) {
    m |= std::uint64_t{1} << 52;
    q = exponent - 1075;
  }
  if (m == 0) return false;
  int position = q - point.unit;
  // 2^unit divides v: the bits shifted out are zeros.
  if (position < 0) {
    m >>= -position;
    position = 0;
  }
  out = {m, position, (bits >> 63) != 0};
  return true;
}

// The signed 32-bit pieces such a value puts into lazy limbs, from limb `at` up.
struct ValuePieces {
  int at = 0;
  std::array<std::int64_t, 3> pieces{};
};
inline ValuePieces piecesOf(double v, const FixedPoint& point) {
  ValuePieces out;
  OnPoint p;
  if (!onPoint(v, point, p)) return out;
  const unsigned __int128 x = static_cast<unsigned __int128>(p.m) << (p.position & 31);
  const std::int64_t sign = p.negative ? -1 : 1;
  constexpr std::uint64_t kMask = 0xffffffffu;
  out.at = p.position >> 5;
  out.pieces = {sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(x) & kMask),
                sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(x >> 32) & kMask),
                sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(x >> 64))};
  return out;
}
inline void addPieces(std::int64_t* limbs, const ValuePieces& v) {
  for (int j = 0; j < 3; ++j) limbs[v.at + j] += v.pieces[j];
}
inline void subtractPieces(std::int64_t* limbs, const ValuePieces& v) {
  for (int j = 0; j < 3; ++j) limbs[v.at + j] -= v.pieces[j];
}

// limbs += sign x v (sign 1 or -1), v a finite value of the set `point` was made for.
void addValue(std::int64_t* limbs, double v, const FixedPoint& point, int sign);
// limbs += sign x v^2, in units of 2^(2 unit).
inline void addSquare(std::int64_t* limbs, double v, const FixedPoint& point, int sign) {
  OnPoint p;
  if (!onPoint(v, point, p)) return;
  // m^2 < 2^106, moved up by at most 31 bits: four pieces below bit 128 and one above.
  const unsigned __int128 square = static_cast<unsigned __int128>(p.m) * p.m;
  const int shift = (2 * p.position) & 31;
  const unsigned __int128 low = square << shift;
  const std::uint64_t high = shift > 0 ? static_cast<std::uint64_t>(square >> (128 - shift)) : 0;
  constexpr std::uint64_t kMask = 0xffffffffu;
  std::int64_t* at = limbs + ((2 * p.position) >> 5);
  at[0] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low) & kMask);
  at[1] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low >> 32) & kMask);
  at[2] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low >> 64) & kMask);
  at[3] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low >> 96));
  at[4] += sign * static_cast<std::int64_t>(high);
}

// limbs += sign x a b, in units of 2^(a's unit + b's unit).
inline void addProduct(std::int64_t* limbs, double a, const FixedPoint& pointA, double b,
                       const FixedPoint& pointB, int sign) {
  OnPoint x, y;
  if (!onPoint(a, pointA, x) || !onPoint(b, pointB, y)) return;
  // As addSquare: below 2^106, moved up by at most 31 bits.
  const unsigned __int128 product = static_cast<unsigned __int128>(x.m) * y.m;
  const int position = x.position + y.position, shift = position & 31;
  const unsigned __int128 low = product << shift;
  const std::uint64_t high = shift > 0 ? static_cast<std::uint64_t>(product >> (128 - shift)) : 0;
  if (x.negative != y.negative) sign = -sign;
  constexpr std::uint64_t kMask = 0xffffffffu;
  std::int64_t* at = limbs + (position >> 5);
  at[0] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low) & kMask);
  at[1] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low >> 32) & kMask);
  at[2] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low >> 64) & kMask);
  at[3] += sign * static_cast<std::int64_t>(static_cast<std::uint64_t>(low >> 96));
  at[4] += sign * static_cast<std::int64_t>(high);
}

// An exact integer as large as those sums and their products reach (a square of a sum of 2^31
// values spread over the whole range of doubles), as sign and magnitude in 32-bit digits.
class WideInteger {
 public:
  static constexpr int kDigits = 160;

  WideInteger() = default;
  // The value of lazy limbs (any signed integers, limb i weighing 2^(32 i)).
  static WideInteger fromLimbs(const std::int64_t* limbs, int n);
  static WideInteger fromLimbs(const __int128* limbs, int n);
  // v / 2^unit, which must be an integer.
  static WideInteger ofValue(double v, const FixedPoint& point);
  static WideInteger ofDigit(std::uint32_t digit);

  bool isZero() const { return len_ == 0; }
  bool negative() const { return negative_; }
  int bitLength() const;

  WideInteger times(std::uint32_t factor) const;
  WideInteger squared() const;
  WideInteger times(const WideInteger& other) const;
  WideInteger plus(const WideInteger& other) const;
  WideInteger minus(const WideInteger& other) const;
  // This x 2^bits, bits >= 0.
  WideInteger shiftedLeft(int bits) const;
  // How many of the lowest 32-bit digits are 0, and this / 2^(32 count) for count of them.
  int lowZeroDigits() const;
  WideInteger withoutLowDigits(int count) const;
  // |this| / 2^(32 count) rounded down, count >= 0: the digits above the lowest `count`.
  WideInteger magnitudeAbove(int count) const;
  // This / divisor, the magnitude rounded down; `inexact` set where something remained.
  WideInteger dividedBy(std::uint32_t divisor, bool* inexact) const;
  // The magnitude / 2^bits rounded down (it must fit 128 bits); `inexact` set where a bit
  // shifted out was set.
  unsigned __int128 shiftedRight(int bits, bool* inexact) const;

  // This x 2^exponent, and this / divisor x 2^exponent, each rounded once to the nearest
  // double (ties to even), past the largest double to an infinity, below the smallest to zero.
  double toDouble(long long exponent) const;
  double dividedToDouble(std::uint32_t divisor, long long exponent) const;

 private:
  void trim();
  // a + b, b taken with the sign given.
  static WideInteger sum(const WideInteger& a, const WideInteger& b, bool bNegative);
  // |this| + |other| or |this| - |other| (the larger first), with the sign given.
  static WideInteger addMagnitudes(const WideInteger& a, const WideInteger& b, bool negative);
  static WideInteger subtractMagnitudes(const WideInteger& larger, const WideInteger& smaller, bool negative);
  static int compareMagnitudes(const WideInteger& a, const WideInteger& b);

  int len_ = 0;  // digits in use; the top one is not zero
  bool negative_ = false;
  std::array<std::uint32_t, kDigits> digits_;  // only the first len_ mean anything
};

// (n sum v^2 - (sum v)^2) / n x 2^exponent rounded once, from `total` = sum v and `weighted` =
// n sum v^2: n x the sum of the squared deviations from the exact mean. The square of a sum
// whose values span the range of the doubles has hundreds of digits, but its rounding is
// nearly always settled by its top few: with S = (T + e) 2^(32 j), 0 <= e < 1, the exact
// difference lies between the two taken with e = 0 and e = 1, each cut to the same digits, and
// where those two round to the same double, so does the difference between them (rounding
// keeps the order). Only otherwise (the values nearly equal, or a tie to split) is the whole
// square taken.
double centredSum(const WideInteger& total, const WideInteger& weighted, std::uint32_t n, long long exponent);

// The double nearest (ties to even) to the integer digits[0..len) (32-bit digits, least first)
// x 2^exponent, with `sticky` set where the true value lies a little above that integer.
double roundedToDouble(const std::uint32_t* digits, int len, bool negative, long long exponent, bool sticky);

}  // namespace pravella::numerics
