#pragma once
// A byte offset into a file as a program gives it: the integer part of a number, in 64 bits.
// A 32-bit cut saturated past 2 GB, so that an offset of 3,000,000,000 read from 2,147,483,647,
// and a plain cast of nan or an infinity is undefined.

#include <cmath>
#include <cstdint>

#include "lang/report.h"
#include "lang/stdlib/low_bits.h"
#include "platform/cformat.h"

namespace pravella {

// 1 when v is finite; else 0 after "<refusal>: the <name> is nan, a number with no integer
// part." A count or an offset cut from nan would silently be 0.
inline int refuseNoIntegerPartOf(double v, const char* refusal, const char* name) {
  if (std::isfinite(v)) return 1;
  error_disp(cformat("%s: the %s is %s, a number with no integer part.", refusal, name, noIntegerPartName(v)));
  return 0;
}

// The integer part of v as an offset, exact for every offset a file can have. nan and the
// infinities are refused with "<refusal>: the offset is nan, a number with no integer part.",
// a number past the 64-bit range (1e+300) with "<refusal>: the offset is 1e+300, past the
// largest offset a file can have." (-1e+300: "..., before the file's start."): taken as the
// nearest end it was reported as a read past the file's end at a byte the program never named.
inline int byteOffsetOf(double v, const char* refusal, std::int64_t* offset) {
  if (!refuseNoIntegerPartOf(v, refusal, "offset")) return 0;
  const double t = std::trunc(v);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (t >= kTwoTo63) {
    error_disp(cformat("%s: the offset is %.15g, past the largest offset a file can have.", refusal, v));
    return 0;
  }
  if (t < -kTwoTo63) {
    error_disp(cformat("%s: the offset is %.15g, before the file's start.", refusal, v));
    return 0;
  }
  *offset = static_cast<std::int64_t>(t);
  return 1;
}

}  // namespace pravella
