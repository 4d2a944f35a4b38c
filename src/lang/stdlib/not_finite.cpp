#include "lang/stdlib/not_finite.h"

#include <cmath>

#include "lang/report.h"
#include "platform/cformat.h"

namespace pravella {

const char* notFiniteName(double v) { return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf"; }

std::string elementName(long long index, int rows, int cols) {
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

long long firstNotFinite(const double* values, long long n, long long stride) {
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
