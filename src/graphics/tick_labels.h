#pragma once
// Which x-axis ticks of a plot carry their labels.

#include "graphics/offscreen_world.h"

// 1 (every tick labelled, as the plots' "%G" labels always are) unless the labels need more
// than its 6 digits to tell the ticks apart (precision from tickPrecision): such labels
// (100000000000000016 beside 100000000000000032) would be drawn over each other at ticks
// `spacing` pixels apart, so only every so many ticks carries one, the first among them.
long long labelEvery(const pravella::OffScreenWorld& world, double lo, double hi, double step, int precision,
                     double spacing);
