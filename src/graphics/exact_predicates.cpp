#include "graphics/exact_predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace pravella {

namespace {

// ---------------------------------------------------------------------------------------
// Whole numbers of up to kLimbs 64-bit limbs, sign and magnitude. A double is m 2^e with a
// whole m below 2^53 and e from -1074 to 971, so the coordinates of a test, as multiples of the
// smallest 2^e among them, are below 2^2098 (33 limbs); a difference takes a bit more, a product
// of two twice as many, and the in-circle determinant, of degree four, at most 132 limbs.

constexpr int kLimbs = 136;

using Limb = std::uint64_t;
using Wide = unsigned __int128;

struct Big {
  int n = 0;  // limbs in use, the top one not 0; 0 for zero
  bool negative = false;
  Limb limb[kLimbs];  // only the first n are set
};

void trim(Big& r) {
  while (r.n > 0 && r.limb[r.n - 1] == 0) --r.n;
  if (r.n == 0) r.negative = false;
}

int compareMagnitude(const Big& a, const Big& b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int i = a.n - 1; i >= 0; --i)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  return 0;
}

// r = |a| + |b|.
void addMagnitudes(const Big& a, const Big& b, Big& r) {
  const Big& longer = a.n >= b.n ? a : b;
  const Big& shorter = a.n >= b.n ? b : a;
  Limb carry = 0;
  int i = 0;
  for (; i < shorter.n; ++i) {
    const Wide t = static_cast<Wide>(longer.limb[i]) + shorter.limb[i] + carry;
    r.limb[i] = static_cast<Limb>(t);
    carry = static_cast<Limb>(t >> 64);
  }
  for (; i < longer.n; ++i) {
    const Wide t = static_cast<Wide>(longer.limb[i]) + carry;
    r.limb[i] = static_cast<Limb>(t);
    carry = static_cast<Limb>(t >> 64);
  }
  r.n = longer.n;
  if (carry) r.limb[r.n++] = carry;
}

// r = |a| - |b| for |a| >= |b|.
void subtractMagnitudes(const Big& a, const Big& b, Big& r) {
  Limb borrow = 0;
  for (int i = 0; i < a.n; ++i) {
    const Limb bi = i < b.n ? b.limb[i] : 0;
    const Limb d = a.limb[i] - bi - borrow;
    borrow = (a.limb[i] < bi || (a.limb[i] == bi && borrow)) ? 1 : 0;
    r.limb[i] = d;
  }
  r.n = a.n;
  trim(r);
}

// r = a + b, or a - b when `minus`; r is neither a nor b.
void add(const Big& a, const Big& b, bool minus, Big& r) {
  const bool bNegative = b.n > 0 && (b.negative != minus);
  if (a.negative == bNegative) {
    addMagnitudes(a, b, r);
    r.negative = a.negative;
  } else if (compareMagnitude(a, b) >= 0) {
    subtractMagnitudes(a, b, r);
    r.negative = a.negative;
  } else {
    subtractMagnitudes(b, a, r);
    r.negative = bNegative;
  }
  trim(r);
}

// r = a b; r is neither a nor b.
void multiply(const Big& a, const Big& b, Big& r) {
  if (a.n == 0 || b.n == 0) {
    r.n = 0;
    r.negative = false;
    return;
  }
  r.n = a.n + b.n;
  std::fill(r.limb, r.limb + r.n, Limb{0});
  for (int i = 0; i < a.n; ++i) {
    Limb carry = 0;
    for (int j = 0; j < b.n; ++j) {
      const Wide t = static_cast<Wide>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
      r.limb[i + j] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    r.limb[i + b.n] = carry;
  }
  r.negative = a.negative != b.negative;
  trim(r);
}

// A finite double as m 2^e with m odd (e of 0 returned for 0).
struct Split {
  std::int64_t m;
  int e;
};

Split split(double v) {
  if (v == 0) return {0, 0};
  int exponent = 0;
  const double fraction = std::frexp(v, &exponent);
  auto m = static_cast<std::int64_t>(std::ldexp(fraction, 53));  // exact: 53 bits
  int e = exponent - 53;
  const int zeros = __builtin_ctzll(static_cast<unsigned long long>(m < 0 ? -m : m));
  m >>= zeros;  // exact for negative m too: the bits shifted out are 0
  return {m, e + zeros};
}

// The smallest e of the m 2^e of the values that are not 0.
int lowestExponent(std::initializer_list<double> values) {
  int lowest = 0;
  bool any = false;
  for (double v : values) {
    if (v == 0) continue;
    const int e = split(v).e;
    lowest = any ? std::min(lowest, e) : e;
    any = true;
  }
  return lowest;
}

// v as a multiple of 2^base (base at most v's own e).
void fromDouble(double v, int base, Big& r) {
  const Split s = split(v);
  r.negative = s.m < 0;
  if (s.m == 0) {
    r.n = 0;
    return;
  }
  const auto magnitude = static_cast<Limb>(s.m < 0 ? -s.m : s.m);
  const int shift = s.e - base, whole = shift / 64, bits = shift % 64;
  std::fill(r.limb, r.limb + whole, Limb{0});
  r.limb[whole] = magnitude << bits;
  r.limb[whole + 1] = bits == 0 ? 0 : magnitude >> (64 - bits);
  r.n = whole + 2;
  trim(r);
}

int signOf(const Big& v) { return v.n == 0 ? 0 : (v.negative ? -1 : 1); }

// Sign of (q1 - p1) x (q2 - p2) (or . for a dot product) in whole numbers.
int exactProductSign(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x,
                     double q2y, bool dot) {
  const int base = lowestExponent({p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y});
  Big a, b, ux, uy, vx, vy, left, right, det;
  auto difference = [&](double q, double p, Big& r) {
    fromDouble(q, base, a);
    fromDouble(p, base, b);
    add(a, b, true, r);
  };
  difference(q1x, p1x, ux);
  difference(q1y, p1y, uy);
  difference(q2x, p2x, vx);
  difference(q2y, p2y, vy);
  if (dot) {
    multiply(ux, vx, left);
    multiply(uy, vy, right);
    add(left, right, false, det);
  } else {
    multiply(ux, vy, left);
    multiply(uy, vx, right);
    add(left, right, true, det);
  }
  return signOf(det);
}

int exactInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const int base = lowestExponent({ax, ay, bx, by, cx, cy, dx, dy});
  Big p, q, adx, ady, bdx, bdy, cdx, cdy;
  auto difference = [&](double u, double v, Big& r) {
    fromDouble(u, base, p);
    fromDouble(v, base, q);
    add(p, q, true, r);
  };
  difference(ax, dx, adx);
  difference(ay, dy, ady);
  difference(bx, dx, bdx);
  difference(by, dy, bdy);
  difference(cx, dx, cdx);
  difference(cy, dy, cdy);
  // lift(u, v) = u^2 + v^2; cross(u1, v1, u2, v2) = u1 v2 - u2 v1.
  Big s, t, lift, cross, term, sum, total;
  auto liftOf = [&](const Big& u, const Big& v) {
    multiply(u, u, s);
    multiply(v, v, t);
    add(s, t, false, lift);
  };
  auto crossOf = [&](const Big& u1, const Big& v1, const Big& u2, const Big& v2) {
    multiply(u1, v2, s);
    multiply(u2, v1, t);
    add(s, t, true, cross);
  };
  liftOf(adx, ady);
  crossOf(bdx, bdy, cdx, cdy);
  multiply(lift, cross, sum);
  liftOf(bdx, bdy);
  crossOf(cdx, cdy, adx, ady);
  multiply(lift, cross, term);
  add(sum, term, false, total);
  liftOf(cdx, cdy);
  crossOf(adx, ady, bdx, bdy);
  multiply(lift, cross, term);
  add(total, term, false, sum);
  return signOf(sum);
}

// ---------------------------------------------------------------------------------------
// The quick test. A sum or difference of doubles, a product and a power-of-two scaling are each
// within a relative 2^-53 of the exact result, except where the result falls below 2^-1022:
// there the error is at most 2^-1075 however small the result. The bounds below are those
// relative errors added up over each determinant (with some room), plus an absolute term for the
// small results; the values are first scaled by a power of two to below 2, so that nothing
// overflows and the absolute errors stay far below the absolute term.

constexpr double kUnit = 1.1102230246251565e-16;  // 2^-53
const double kTiny = std::ldexp(1.0, -1000);

// The power of two that brings `largest` (finite, not 0) to [1, 2), or 0 when that power would
// not be a double (largest below 2^-1000: decided in whole numbers).
double scaleFor(double largest) {
  const int e = std::ilogb(largest);
  if (e < -1000) return 0;
  return std::ldexp(1.0, -std::max(e, -1022 + 1));
}

// Whether a - b was exact in doubles (the rounding error of the difference is 0).
bool exactDifference(double a, double b, double d) {
  const double bVirtual = a - d, aVirtual = d + bVirtual;
  return (a - aVirtual) + (bVirtual - b) == 0;
}

// Whether x y was exact in doubles: its rounding error, itself a double where the product lies
// far above the smallest doubles, is 0.
bool exactProduct(double x, double y, double product) {
  if (product == 0) return x == 0 || y == 0;
  return std::fabs(product) >= 0x1p-900 && std::fma(x, y, -product) == 0;
}

int productSign(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x,
                double q2y, bool dot) {
  double ux = q1x - p1x, uy = q1y - p1y, vx = q2x - p2x, vy = q2y - p2y;
  const double largest = std::max({std::fabs(ux), std::fabs(uy), std::fabs(vx), std::fabs(vy)});
  if (largest == 0) return 0;  // a difference of doubles is 0 only when they are equal
  if (std::isfinite(largest)) {
    // Between 2^-300 and 2^300 nothing overflows and the scaling is not needed for the bound.
    const double s = largest >= 0x1p-300 && largest <= 0x1p300 ? 1 : scaleFor(largest);
    if (s != 0) {
      if (s != 1) ux *= s, uy *= s, vx *= s, vy *= s;
      const double left = dot ? ux * vx : ux * vy;
      const double right = dot ? -(uy * vy) : uy * vx;
      const double det = left - right;
      const double bound = 5 * kUnit * (std::fabs(left) + std::fabs(right)) + kTiny;
      if (det > bound) return 1;
      if (-det > bound) return -1;
      // Points on one line or nearly, with short coordinates (a lattice): where every
      // difference and both products were exact, the sign is that of comparing the products.
      if (s == 1 && exactDifference(q1x, p1x, ux) && exactDifference(q1y, p1y, uy) &&
          exactDifference(q2x, p2x, vx) && exactDifference(q2y, p2y, vy) &&
          exactProduct(ux, dot ? vx : vy, left) && exactProduct(uy, dot ? vy : vx, dot ? -right : right))
        return (left > right) - (left < right);
    }
  }
  return exactProductSign(p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y, dot);
}

}  // namespace

int crossSign(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x,
              double q2y) {
  return productSign(p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y, false);
}

int dotSign(double p1x, double p1y, double q1x, double q1y, double p2x, double p2y, double q2x, double q2y) {
  return productSign(p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y, true);
}

int orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  return productSign(ax, ay, bx, by, ax, ay, cx, cy, false);
}

int inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
  const double largest = std::max(
      {std::fabs(adx), std::fabs(ady), std::fabs(bdx), std::fabs(bdy), std::fabs(cdx), std::fabs(cdy)});
  if (std::isfinite(largest) && largest != 0) {
    if (const double s = scaleFor(largest); s != 0) {
      adx *= s, ady *= s, bdx *= s, bdy *= s, cdx *= s, cdy *= s;
      const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, cdxady = cdx * ady, adxcdy = adx * cdy,
                   adxbdy = adx * bdy, bdxady = bdx * ady;
      const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy,
                   clift = cdx * cdx + cdy * cdy;
      const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
      const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                               (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                               (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
      const double bound = 12 * kUnit * permanent + kTiny;
      if (det > bound) return 1;
      if (-det > bound) return -1;
    }
  }
  return exactInCircle(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace pravella
