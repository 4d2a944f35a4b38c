#pragma once
// The low bits of a number's integer part, as a byte, a word or a long of the integer is made:
// the integer part taken modulo 2^64, in two's complement. A conversion that saturates first
// (vkTruncToInt) gives all ones past its range, so 2147483653 would go out as the byte 255
// rather than its own low byte 5; this stays exact for every finite double (past 2^53 they
// are all integers, and fmod is exact).

#include <cmath>
#include <cstdint>

namespace pravella {

// The integer part of v modulo 2^64; v must be finite.
inline std::uint64_t integerLowBits(double v) {
  const double t = std::trunc(v);
  if (t > -9223372036854775808.0 && t < 9223372036854775808.0)
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(t));
  constexpr double kTwoTo64 = 18446744073709551616.0;
  const double m = std::fmod(t, kTwoTo64);  // exact, |m| < 2^64, a multiple of 2^11 here
  return m >= 0 ? static_cast<std::uint64_t>(m) : std::uint64_t{0} - static_cast<std::uint64_t>(-m);
}

// The low byte of the integer part of v; v must be finite.
inline std::uint8_t integerLowByte(double v) { return static_cast<std::uint8_t>(integerLowBits(v)); }

}  // namespace pravella
