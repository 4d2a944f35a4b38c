/*
 * Picks the stride of labelled ticks by measuring the widest label over every tick and dividing
 * it, plus a gap, by the tick spacing.
 */
#include "graphics/tick_labels.h"

#include <algorithm>
#include <cmath>

#include "graphics/axis_range.h"

long long labelEvery(const pravella::OffScreenWorld& world, double lo, double hi, double step, int precision,
                     double spacing) {
  constexpr int kPlainPrecision = 6;
  constexpr int kGap = 6;  // pixels between two labels
  constexpr long long kTickLimit = 10002;
  if (precision <= kPlainPrecision || !(spacing > 0)) return 1;
  int widest = 0;
  forEachStep(lo, hi, step, kTickLimit, [&](double v) {
    widest = std::max(widest, world.stringWidth(QString::fromStdString(tickLabel(v, precision))));
  });
  // Example: widest 90, gap 6, spacing 20 gives ceil(96 / 20) = 5.
  return std::max(1LL, static_cast<long long>(std::ceil((widest + kGap) / spacing)));
}
