/*
 * Builds and reports the refusal messages for values a routine cannot use. Elements are counted
 * from 1, named by row and column only when the matrix has more than one of each. Numbers print as
 * nan, inf or -inf, or else to 15 significant digits. Each refuse function passes its message to
 * error_disp and returns 0, so a caller can return its result directly; argumentHolds and
 * allFinite check values row by row and report only the first that fails.
 */
#include "lang/stdlib/not_finite.h"

#include <cmath>

#include "lang/report.h"
#include "platform/cformat.h"

namespace pravella {

const char* notFiniteName(double v) { return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf"; }

std::string elementName(long long index, int rows, int cols) {
  // Index 5 of a 2 x 3 matrix is "(2, 3)"; index 2 of a 1 x 4 or a 4 x 1 matrix is just "3".
  if (rows > 1 && cols > 1) return cformat("(%lld, %lld)", index / cols + 1, index % cols + 1);
  return cformat("%lld", index + 1);
}

int refuseElement(const char* what, long long index, int rows, int cols, const std::string& value,
                  const char* why) {
  error_disp(
      cformat("%s: element %s is %s, %s.", what, elementName(index, rows, cols).c_str(), value.c_str(), why));
  return 0;
}

int refuseNotFinite(const char* what, const char* name, double v, const char* why) {
  error_disp(cformat("%s: %s is %s, %s.", what, name, notFiniteName(v), why));
  return 0;
}

std::string numberName(double v) {
  // With 15 significant digits, an integer such as 4294967308 prints in full rather than in
  // exponent form.
  return std::isfinite(v) ? cformat("%.15g", v) : std::string(notFiniteName(v));
}

int refuseNumber(const char* what, const char* name, double v, const char* why) {
  error_disp(cformat("%s: the %s is %s, %s.", what, name, numberName(v).c_str(), why));
  return 0;
}

int refuseArgument(const char* what, int position, long long index, int rows, int cols, double v,
                   const char* why) {
  if (rows == 1 && cols == 1)
    error_disp(cformat("%s: argument %d is %s, %s.", what, position, numberName(v).c_str(), why));
  else
    error_disp(cformat("%s: element %s of argument %d is %s, %s.", what,
                       elementName(index, rows, cols).c_str(), position, numberName(v).c_str(), why));
  return 0;
}

bool argumentHolds(const char* what, int position, const double* values, int rows, int cols,
                   bool (*holds)(double), const char* why) {
  const long long n = static_cast<long long>(rows) * cols;
  for (long long i = 0; i < n; ++i)
    if (!holds(values[i])) {
      refuseArgument(what, position, i, rows, cols, values[i], why);
      return false;
    }
  return true;
}

int refuseNotFiniteArgument(int position, long long index, int rows, int cols, double v) {
  return refuseArgument(kInvalidArguments, position, index, rows, cols, v, kNotFinite);
}

bool integerPartIn(double v, long long lo, long long hi, const char* name, long long* out) {
  if (!std::isfinite(v)) {
    error_disp(cformat("Invalid arguments: the %s is %s, %s.", name, notFiniteName(v), kNoIntegerPart));
    return false;
  }
  // The range test is on the truncated value, so 2147483647.9 with hi 2147483647 passes and yields
  // 2147483647; the message shows v as given and names lo or hi, whichever side t fell past.
  const double t = std::trunc(v);
  if (t < static_cast<double>(lo) || t > static_cast<double>(hi)) {
    error_disp(cformat("Invalid arguments: the %s is %.15g, past %lld.", name, v, t < lo ? lo : hi));
    return false;
  }
  *out = static_cast<long long>(t);
  return true;
}

long long firstNotFinite(const double* values, long long n, long long stride) {
  // The returned position counts examined values, not memory offsets: with stride 3, a failure at
  // values[6] returns 2.
  for (long long i = 0; i < n; ++i)
    if (!std::isfinite(values[i * stride])) return i;
  return -1;
}

bool allFinite(const char* what, const double* values, int rows, int cols, const char* why) {
  const long long at = firstNotFinite(values, static_cast<long long>(rows) * cols);
  if (at < 0) return true;
  refuseElement(what, at, rows, cols, notFiniteName(values[at]), why);
  return false;
}

}  // namespace pravella
