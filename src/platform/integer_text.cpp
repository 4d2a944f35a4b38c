/*
 * Reads text as an int. An exact integer parse is tried first; otherwise a finite double is
 * truncated toward zero, so "-3.9" is -3, and kept only within 32 bits.
 */
#include "platform/integer_text.h"

#include <cmath>

namespace pravella {

std::optional<int> integerOfText(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  const int n = t.toInt(&ok);
  if (ok) return n;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  const double whole = std::trunc(v);
  if (whole < -2147483648.0 || whole > 2147483647.0) return std::nullopt;
  return static_cast<int>(whole);
}

}  // namespace pravella
