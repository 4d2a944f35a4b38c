#pragma once
// The low bits of a number's integer part, as a byte, a word or a long of the integer is made:
// the integer part taken modulo 2^64, in two's complement. A conversion that saturates first
// (vkTruncToInt) gives all ones past its range, so 2147483653 would go out as the byte 255
// rather than its own low byte 5; this stays exact for every finite double (past 2^53 they
// are all integers, and fmod is exact).

#include <cmath>
#include <cstdint>
#include <string>

#include "lang/report.h"
#include "platform/cformat.h"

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

// The low 32 bits of the integer part of v as a signed word (4294967303 is 7, 3000000000 is
// -1294967296); v must be finite.
inline std::int32_t integerLow32(double v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(integerLowBits(v)));
}

// The name a number with no integer part is shown by in a refusal ("nan", "inf" or "-inf").
inline const char* noIntegerPartName(double v) { return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf"; }

// Refuses a rows x cols matrix (the argument named by `which`) holding a number with no integer
// part, naming the first such element; 1 when every element is finite.
inline int refuseNoIntegerPart(const double* values, int rows, int cols, const char* which) {
  const long long n = static_cast<long long>(rows) * cols;
  for (long long i = 0; i < n; ++i) {
    if (std::isfinite(values[i])) continue;
    error_disp(cformat("Invalid arguments: element (%lld, %lld) of %s is %s, a number with no integer part.",
                       i / cols + 1, i % cols + 1, which, noIntegerPartName(values[i])));
    return 0;
  }
  return 1;
}

}  // namespace pravella
