/*
 * Does exact arithmetic on doubles by treating them as integers: each finite double splits into an
 * odd integer times a power of two. A FixedPoint picks one common unit, the lowest set bit over a
 * set of values, so every value becomes an integer multiple of it, and values are added into
 * signed limbs, each weighted 2^(32i), without carrying. fromLimbs then propagates the carries
 * into a sign-magnitude WideInteger of 32-bit digits, on which sums, products, shifts and small
 * divisions are exact. roundedToDouble turns digits times 2^exponent back into the nearest double,
 * ties to even; centredSum uses it for (weighted - total^2) / n.
 */
#include "lang/stdlib/exact_sums.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace pravella::numerics {
namespace {

// One digit of base 2^32, the base of both the limbs and WideInteger.
constexpr std::uint64_t kDigitMask = 0xffffffffu;

// The 32-bit pieces of x << shift (shift 0 .. 31), least first, into `pieces` (count of them).
template <int Count>
void shiftedPieces(unsigned __int128 x, int shift, std::array<std::uint64_t, Count>& pieces) {
  // raw holds x's 32-bit digits; a 128-bit value has only four, so any further ones stay 0. Each
  // piece is its own digit shifted and masked, joined with the bits the shift pushed out of the
  // digit below; bits leaving the top piece are lost, so the caller asks for enough pieces. A
  // 53-bit mantissa shifted by up to 31 spans at most 84 bits, hence three in ofValue.
  std::array<std::uint64_t, Count> raw{};
  for (int j = 0; j < Count && j < 4; ++j) raw[j] = static_cast<std::uint64_t>(x >> (32 * j)) & kDigitMask;
  for (int j = 0; j < Count; ++j) {
    std::uint64_t p = (raw[j] << shift) & kDigitMask;
    if (shift > 0 && j > 0) p |= raw[j - 1] >> (32 - shift);
    pieces[j] = p;
  }
}

}  // namespace

Dyadic dyadicOf(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  Dyadic d;
  d.negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Exponent field 0 means zero or a subnormal, worth fraction times 2^-1074. Otherwise the hidden
  // bit is restored, and the bias 1023 plus the 52 fraction bits give q = exponent - 1075.
  if (exponent == 0) {
    d.m = fraction;  // zero or below the normal doubles
    d.q = -1074;
  } else {
    d.m = fraction | (std::uint64_t{1} << 52);
    d.q = exponent - 1075;
  }
  // Trailing zeros move into q so that m is odd. For example, 6.0 first gives m = 3 times 2^51 and
  // q = -50, then m = 3 and q = 1. Zero stays m = 0, q = -1074.
  if (d.m != 0) {
    const int zeros = std::countr_zero(d.m);
    d.m >>= zeros;
    d.q += zeros;
  }
  return d;
}

FixedPoint FixedPoint::of(const double* values, std::size_t n, std::size_t stride) {
  // On the bits of the magnitudes, with no call and no branch but the one for values left out:
  // it is read for every value a mean takes. The largest magnitude has the highest top bit.
  constexpr std::uint64_t kInfinity = 0x7ff0000000000000u, kFraction = (std::uint64_t{1} << 52) - 1;
  // Gives the exponent of a value's lowest set bit. Exponent field 0 is taken as 1 so that
  // subnormals share the -1074 scale, and the hidden bit is added only for normal values.
  auto lowBit = [](std::uint64_t bits) {
    const int exponent = static_cast<int>(bits >> 52);
    const std::uint64_t m = (bits & kFraction) | (std::uint64_t{exponent != 0} << 52);
    return std::max(exponent, 1) - 1075 + std::countr_zero(m);
  };
  std::uint64_t largest = 0;
  int lowest = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < n; ++i) {
    // With the sign bit cleared, the integer order of the bits follows the magnitude of finite
    // doubles. Zero, infinities and NaNs (bits at or above the infinity pattern) are left out.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(values[i * stride]) & ~(std::uint64_t{1} << 63);
    if (bits == 0 || bits >= kInfinity) continue;
    largest = std::max(largest, bits);
    lowest = std::min(lowest, lowBit(bits));
  }
  FixedPoint point;
  // unit is the lowest set bit over all kept values, and bits is the width from it to just above
  // the largest's top bit. For 6 and 0.5, 6 has bits 1 and 2 and 0.5 has bit -1, so unit = -1 and
  // bits = 4. With no kept value the point stays as constructed.
  if (largest != 0) {
    const int exponent = static_cast<int>(largest >> 52);
    const std::uint64_t m = (largest & kFraction) | (std::uint64_t{exponent != 0} << 52);
    point.unit = lowest;
    point.bits = std::max(exponent, 1) - 1075 + static_cast<int>(std::bit_width(m)) - lowest;
  }
  return point;
}

// Zero is skipped. Otherwise the three pieces from piecesOf, times sign, are added into three
// consecutive limbs from p.at with no carry, so limbs may exceed 32 bits or go negative until
// fromLimbs carries them.
void addValue(std::int64_t* limbs, double v, const FixedPoint& point, int sign) {
  if (v == 0) return;
  const ValuePieces p = piecesOf(v, point);
  for (int j = 0; j < 3; ++j) limbs[p.at + j] += sign * p.pieces[j];
}

namespace {

// Turns limbs of any sign into base 2^32 digits with a sign flag. Only the span from the first to
// the last non-zero limb is walked; digits below it are zeroed, and len ends one past the top
// digit written.
template <typename Limb>
void carried(const Limb* limbs, int n, std::array<std::uint32_t, WideInteger::kDigits>& digits, int& len,
             bool& negative) {
  // Limbs below the set's values and above the window's are 0 (a window far above the set's
  // smallest value, or far below its largest): only those between take the carry.
  int first = 0, end = n;
  while (first < n && limbs[first] == 0) ++first;
  while (end > first && limbs[end - 1] == 0) --end;
  std::fill(digits.begin(), digits.begin() + first, 0u);
  // Two's complement digits first: each limb with the carry from below, the carry shifted on.
  __int128 carry = 0;
  int i = first;
  for (; i < end; ++i) {
    const __int128 t = static_cast<__int128>(limbs[i]) + carry;
    digits[i] = static_cast<std::uint32_t>(static_cast<unsigned __int128>(t) & kDigitMask);
    carry = t >> 32;  // arithmetic: a negative sum carries -1s up
  }
  // Past the last limb the carry spreads into further digits until it is 0 (a non-negative total)
  // or -1 (a negative one). For the single limb 2^33, digit 0 is 0 with carry 2, and this loop
  // writes 2 as digit 1.
  while (carry != 0 && carry != -1) {
    assert(i < WideInteger::kDigits);
    digits[i++] = static_cast<std::uint32_t>(static_cast<unsigned __int128>(carry) & kDigitMask);
    carry >>= 32;
  }
  negative = carry == -1;
  // Example: the single limb -1 gives digit 0xffffffff with carry -1; inverted plus one, that
  // becomes magnitude 1, negative.
  if (negative) {
    // The magnitude: the digits inverted, plus one (the zero digits below `first` stay 0 and
    // pass the one on).
    std::uint64_t add = 1;
    for (int j = first; j < i; ++j) {
      const std::uint64_t t = static_cast<std::uint64_t>(~digits[j]) + add;
      digits[j] = static_cast<std::uint32_t>(t);
      add = t >> 32;
    }
    if (add != 0) digits[i++] = static_cast<std::uint32_t>(add);
  }
  len = i;
}

}  // namespace

// Drops top zero digits and clears the sign of zero, so len_ is minimal and zero has one form;
// compareMagnitudes and bitLength rely on this.
void WideInteger::trim() {
  while (len_ > 0 && digits_[len_ - 1] == 0) --len_;
  if (len_ == 0) negative_ = false;
}

WideInteger WideInteger::fromLimbs(const std::int64_t* limbs, int n) {
  WideInteger w;
  carried(limbs, n, w.digits_, w.len_, w.negative_);
  w.trim();
  return w;
}

WideInteger WideInteger::fromLimbs(const __int128* limbs, int n) {
  WideInteger w;
  carried(limbs, n, w.digits_, w.len_, w.negative_);
  w.trim();
  return w;
}

// The value's low bit must not lie below point.unit, so that position is non-negative. With unit
// -1, 6 is m = 3, q = 1 and position 2, giving digit 0 = 12, and 12 times 2^-1 is 6. Zero and
// non-finite values give zero.
WideInteger WideInteger::ofValue(double v, const FixedPoint& point) {
  WideInteger w;
  if (v == 0 || !std::isfinite(v)) return w;
  const Dyadic d = dyadicOf(v);
  const int position = d.q - point.unit;
  std::array<std::uint64_t, 3> pieces;
  shiftedPieces<3>(d.m, position & 31, pieces);
  const int at = position >> 5;
  w.len_ = at + 3;
  std::fill(w.digits_.begin(), w.digits_.begin() + at, 0u);
  for (int j = 0; j < 3; ++j) w.digits_[at + j] = static_cast<std::uint32_t>(pieces[j]);
  w.negative_ = d.negative;
  w.trim();
  return w;
}

WideInteger WideInteger::ofDigit(std::uint32_t digit) {
  WideInteger w;
  w.digits_[0] = digit;
  w.len_ = 1;
  w.trim();
  return w;
}

int WideInteger::bitLength() const {
  return len_ == 0 ? 0 : 32 * (len_ - 1) + static_cast<int>(std::bit_width(digits_[len_ - 1]));
}

WideInteger WideInteger::times(std::uint32_t factor) const {
  WideInteger w;
  w.negative_ = negative_;
  std::uint64_t carry = 0;
  for (int i = 0; i < len_; ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(digits_[i]) * factor + carry;
    w.digits_[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  w.len_ = len_;
  if (carry != 0) w.digits_[w.len_++] = static_cast<std::uint32_t>(carry);
  w.trim();
  return w;
}

WideInteger WideInteger::squared() const { return times(*this); }

// Schoolbook product of the magnitudes. The result needs at most len_ + other.len_ digits, and
// each row's final carry writes its top one. The sign is set when exactly one operand is negative.
WideInteger WideInteger::times(const WideInteger& other) const {
  WideInteger w;
  assert(len_ + other.len_ <= kDigits);
  w.len_ = len_ + other.len_;
  std::fill(w.digits_.begin(), w.digits_.begin() + w.len_, 0u);
  for (int i = 0; i < len_; ++i) {
    const std::uint64_t a = digits_[i];
    // Sums in the unit of a much smaller value carry many low zero digits.
    if (a == 0) continue;
    std::uint64_t carry = 0;
    for (int j = 0; j < other.len_; ++j) {
      // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
      const std::uint64_t t = a * other.digits_[j] + w.digits_[i + j] + carry;
      w.digits_[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    w.digits_[i + other.len_] = static_cast<std::uint32_t>(carry);
  }
  w.negative_ = negative_ != other.negative_;
  w.trim();
  return w;
}

// Both operands must be trimmed, so a longer digit count means a larger magnitude.
int WideInteger::compareMagnitudes(const WideInteger& a, const WideInteger& b) {
  if (a.len_ != b.len_) return a.len_ < b.len_ ? -1 : 1;
  for (int i = a.len_ - 1; i >= 0; --i)
    if (a.digits_[i] != b.digits_[i]) return a.digits_[i] < b.digits_[i] ? -1 : 1;
  return 0;
}

WideInteger WideInteger::addMagnitudes(const WideInteger& a, const WideInteger& b, bool negative) {
  WideInteger w;
  const int n = std::max(a.len_, b.len_);
  std::uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t t =
        static_cast<std::uint64_t>(i < a.len_ ? a.digits_[i] : 0) + (i < b.len_ ? b.digits_[i] : 0) + carry;
    w.digits_[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  w.len_ = n;
  if (carry != 0) w.digits_[w.len_++] = static_cast<std::uint32_t>(carry);
  w.negative_ = negative;
  w.trim();
  return w;
}

// larger's magnitude must be at least smaller's, so the final borrow is 0.
WideInteger WideInteger::subtractMagnitudes(const WideInteger& larger, const WideInteger& smaller,
                                            bool negative) {
  WideInteger w;
  std::int64_t borrow = 0;
  for (int i = 0; i < larger.len_; ++i) {
    std::int64_t t =
        static_cast<std::int64_t>(larger.digits_[i]) - (i < smaller.len_ ? smaller.digits_[i] : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    if (t < 0) t += std::int64_t{1} << 32;
    w.digits_[i] = static_cast<std::uint32_t>(t);
  }
  w.len_ = larger.len_;
  w.negative_ = negative;
  w.trim();
  return w;
}

// Like signs add magnitudes. Opposite signs subtract the smaller magnitude from the larger and
// take the larger's sign; equal magnitudes give zero.
WideInteger WideInteger::sum(const WideInteger& a, const WideInteger& b, bool bNegative) {
  if (a.negative_ == bNegative) return addMagnitudes(a, b, bNegative);
  const int order = compareMagnitudes(a, b);
  if (order == 0) return {};
  return order > 0 ? subtractMagnitudes(a, b, a.negative_) : subtractMagnitudes(b, a, bNegative);
}

WideInteger WideInteger::plus(const WideInteger& other) const { return sum(*this, other, other.negative_); }

WideInteger WideInteger::minus(const WideInteger& other) const {
  return sum(*this, other, !other.isZero() && !other.negative_);
}

// The carry out of the top digit is always stored and trim removes it when 0, so the result may
// use one digit beyond whole + len_, as the assert allows.
WideInteger WideInteger::shiftedLeft(int bits) const {
  assert(bits >= 0);
  if (len_ == 0) return *this;
  const int whole = bits >> 5, shift = bits & 31;
  assert(len_ + whole + 1 <= kDigits);
  WideInteger w;
  std::fill(w.digits_.begin(), w.digits_.begin() + whole, 0u);
  std::uint32_t carry = 0;
  for (int i = 0; i < len_; ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(digits_[i]) << shift;
    w.digits_[whole + i] = static_cast<std::uint32_t>(t) | carry;
    carry = static_cast<std::uint32_t>(t >> 32);
  }
  w.len_ = whole + len_;
  w.digits_[w.len_++] = carry;
  w.negative_ = negative_;
  w.trim();
  return w;
}

int WideInteger::lowZeroDigits() const {
  int count = 0;
  while (count < len_ && digits_[count] == 0) ++count;
  return count;
}

WideInteger WideInteger::withoutLowDigits(int count) const {
  assert(count >= 0 && count <= lowZeroDigits());
  WideInteger w;
  std::copy(digits_.begin() + count, digits_.begin() + len_, w.digits_.begin());
  w.len_ = len_ - count;
  w.negative_ = negative_;
  w.trim();
  return w;
}

WideInteger WideInteger::magnitudeAbove(int count) const {
  assert(count >= 0);
  WideInteger w;
  if (count >= len_) return w;
  std::copy(digits_.begin() + count, digits_.begin() + len_, w.digits_.begin());
  w.len_ = len_ - count;
  w.trim();
  return w;
}

// Long division from the top digit. *inexact is only ever set, never cleared, so the caller must
// initialise it.
WideInteger WideInteger::dividedBy(std::uint32_t divisor, bool* inexact) const {
  assert(divisor > 0);
  WideInteger w;
  std::uint64_t remainder = 0;
  for (int i = len_ - 1; i >= 0; --i) {
    const std::uint64_t current = (remainder << 32) | digits_[i];
    w.digits_[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  w.len_ = len_;
  w.negative_ = negative_;
  w.trim();
  if (remainder != 0) *inexact = true;
  return w;
}

// Returns the magnitude shifted right by bits, which must leave at most 128 bits; *inexact is set
// when any dropped bit is 1. For bits = 40, whole = 1 and shift = 8: digit 0 and the low 8 bits of
// digit 1 are checked, and digit i lands at bit 32(i - 1) - 8.
unsigned __int128 WideInteger::shiftedRight(int bits, bool* inexact) const {
  assert(bits >= 0 && bitLength() - bits <= 128);
  const int whole = bits >> 5, shift = bits & 31;
  for (int i = 0; i < whole && i < len_; ++i)
    if (digits_[i] != 0) *inexact = true;
  if (whole < len_ && (digits_[whole] & ((std::uint32_t{1} << shift) - 1)) != 0) *inexact = true;
  unsigned __int128 out = 0;
  // Four digits from `whole` up, and a fifth whose low bits fill the top when shift > 0.
  for (int i = std::min(len_, whole + (shift > 0 ? 5 : 4)) - 1; i >= whole; --i) {
    const unsigned __int128 digit = digits_[i];
    const int at = 32 * (i - whole) - shift;
    out |= at >= 0 ? digit << at : digit >> -at;
  }
  return out;
}

double WideInteger::toDouble(long long exponent) const {
  return roundedToDouble(digits_.data(), len_, negative_, exponent, false);
}

double WideInteger::dividedToDouble(std::uint32_t divisor, long long exponent) const {
  assert(divisor > 0);
  if (len_ == 0) return 0.0;
  // Low zero digits (sums in the unit of a much smaller value) only lengthen the division.
  if (const int zeros = lowZeroDigits(); zeros > 0)
    return withoutLowDigits(zeros).dividedToDouble(divisor, exponent + 32LL * zeros);
  // Enough digits below the point that the quotient holds 64 bits and more: its rounding is
  // then decided by its own bits and whether anything remains.
  std::array<std::uint32_t, kDigits> q;
  // Zero digits are appended so that the dividend has at least 128 bits, leaving the quotient by a
  // 32-bit divisor at least 96. For a 40-bit value, (128 - 40 + 31) / 32 = 3 digits, 136 bits in
  // all; each appended digit lowers the exponent by 32.
  const int extra = std::max(0, (96 + 32 - bitLength() + 31) / 32);
  const int n = len_ + extra;
  assert(n <= kDigits);
  std::uint64_t remainder = 0;
  for (int i = n - 1; i >= 0; --i) {
    const std::uint64_t digit = i >= extra ? digits_[i - extra] : 0;
    const std::uint64_t current = (remainder << 32) | digit;
    q[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  int len = n;
  while (len > 0 && q[len - 1] == 0) --len;
  // A non-zero remainder becomes the sticky bit, so ties round correctly.
  return roundedToDouble(q.data(), len, negative_, exponent - 32LL * extra, remainder != 0);
}

namespace {
// Sums with more digits than this are squared only in part first.
constexpr int kFewDigits = 6;
}  // namespace

// Gives (weighted - total^2) / n times 2^exponent, rounded. Above six digits it first tries the
// top digits alone. total^2 lies from top^2 up to (top + 1)^2 in units of 2^(64j), and a
// non-negative weighted lies from rest up to rest + 1. below and above bound the difference, and
// when both round to the same double that is the result; otherwise the full square is formed.
double centredSum(const WideInteger& total, const WideInteger& weighted, std::uint32_t n, long long exponent) {
  const int totalDigits = (total.bitLength() + 31) / 32;
  if (totalDigits > kFewDigits) {
    const int weightedDigits = (weighted.bitLength() + 31) / 32;
    // About six digits of the difference kept: 53 bits and a margin past the bounds' gap.
    const int j = (std::max(2 * totalDigits, weightedDigits) - kFewDigits) / 2;
    // Example: with 8 digits in total and 15 in weighted, j = (16 - 6) / 2 = 5, so top keeps 3
    // digits and rest keeps 5.
    const WideInteger top = total.magnitudeAbove(j), rest = weighted.magnitudeAbove(2 * j);
    const WideInteger one = WideInteger::ofDigit(1);
    const long long cut = exponent + 64LL * j;
    const double below = rest.minus(top.plus(one).squared()).dividedToDouble(n, cut);
    const double above = rest.plus(one).minus(top.squared()).dividedToDouble(n, cut);
    if (std::bit_cast<std::uint64_t>(below) == std::bit_cast<std::uint64_t>(above)) return below;
  }
  return weighted.minus(total.squared()).dividedToDouble(n, exponent);
}

// Rounds digits times 2^exponent to the nearest double, ties to even; sticky says a non-zero part
// was already dropped below the digits. The value is cut to its top 64 bits plus a sticky flag,
// then 53 of them are kept, or fewer for subnormals.
double roundedToDouble(const std::uint32_t* digits, int len, bool negative, long long exponent, bool sticky) {
  while (len > 0 && digits[len - 1] == 0) --len;
  if (len == 0) return 0.0;
  const int length = 32 * (len - 1) + static_cast<int>(std::bit_width(digits[len - 1]));
  // The 64 bits from the top one down, and whether any below them is set.
  std::uint64_t top = 0;
  if (length <= 64) {
    std::uint64_t all = digits[0];
    if (len > 1) all |= static_cast<std::uint64_t>(digits[1]) << 32;
    top = all << (64 - length);
  } else {
    // start is the bit index 64 below the top. Three digits from at cover those 64 bits plus up to
    // 31 below, and the shift aligns them.
    const int start = length - 64;
    const int at = start >> 5, shift = start & 31;
    unsigned __int128 window = 0;
    for (int j = 2; j >= 0; --j) window = (window << 32) | (at + j < len ? digits[at + j] : 0u);
    top = static_cast<std::uint64_t>(window >> shift);
    if ((digits[at] & ((std::uint64_t{1} << shift) - 1)) != 0) sticky = true;
    for (int j = 0; j < at && !sticky; ++j) sticky = digits[j] != 0;
  }
  const long long lead = exponent + length - 1;  // the exponent of the top bit
  const double sign = negative ? -1.0 : 1.0;
  // This check runs before rounding; a value at exponent 1023 that rounds up to 2^1024 still
  // becomes infinity through ldexp.
  if (lead > 1023) return sign * std::numeric_limits<double>::infinity();
  // Bits the result keeps: 53, fewer below the normal doubles.
  const long long keep = lead >= -1022 ? 53 : lead + 1075;
  if (keep < 0) return sign * 0.0;
  std::uint64_t kept = 0, rest = top;  // rest: the dropped bits, from the top
  if (keep > 0) {
    kept = top >> (64 - keep);
    rest = top << keep;
  }
  const std::uint64_t half = std::uint64_t{1} << 63;
  // Rounds up when the dropped bits exceed half, or equal half with anything set below or an odd
  // kept bit. A carry up to 2^53 is fine, since ldexp scales it.
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  return sign * std::ldexp(static_cast<double>(kept), static_cast<int>(lead - keep + 1));
}

}  // namespace pravella::numerics
