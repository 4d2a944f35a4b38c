#include "lang/builtins/command_ranges.h"

#include <cmath>
#include <string>

#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace pravella {

namespace {

// A widget's side or place (Qt's largest widget size).
constexpr double kWidgetSize = 16777215;

constexpr CalNumberRange kRanges[] = {
    // The colour modes of the tables: 0 to 3 (a mode outside was taken as 0).
    {"cal_changeFileTableForeColor", 0, 0, 3},
    {"cal_changeFileTableColor", 0, 0, 3},
    {"cal_changeMonthTableForeColor", 0, 0, 3},
    {"cal_changeMonthTableColor", 0, 0, 3},
    {"cal_changeIndexTableForeColor", 0, 0, 3},
    {"cal_changeIndexTableColor", 0, 0, 3},
    {"cal_changeBookMarkTableForeColor", 0, 0, 3},
    {"cal_changeBookMarkTableColor", 0, 0, 3},
    // The two reckonings of the moon's age, the two pictures of the load monitor.
    {"cal_changeCalMoonAge", 0, 0, 1},
    {"cal_changeCPUMonitor", 0, 0, 1},
    // What a click on a day's document does: nothing, open it in the memo, open it outside.
    {"cal_clickNumberOnDiaryFileTable", 0, 0, 2},
    // A function's button: one of the 20 memo menu buttons, 0 for none, or below 0 one of
    // its own.
    {"cal_setSaveButtonNumber", 0, -2147483648.0, 20},
    {"cal_setNoDurtyButtonNumber", 0, -2147483648.0, 20},
    {"cal_setBeforeyButtonNumber", 0, -2147483648.0, 20},
    {"cal_setBeforeButtonNumber", 0, -2147483648.0, 20},
    {"cal_setNextButtonNumber", 0, -2147483648.0, 20},
    // The titles of the ten memo menu buttons a script can name.
    {"cal_getDocMenuTitle", 0, 1, 10},
    {"cal_selectLauncherCategory", 0, 0, 19},
    // Font sizes in points.
    {"cal_setMemoFontSize", 0, 1, 10000},
    {"cal_setDocFontSize", 0, 1, 10000},
    {"cal_changeDocFontSize", 0, 1, 10000},
    {"cal_setAmModeDocFontSize", 0, 1, 10000},
    // The indent step in points.
    {"cal_indentWidth", 0, 0, 1000000, true},
    // Colours: red, green and blue parts.
    {"cal_setMemoFontColor", 0, 0, 1},
    {"cal_setDocFontColor", 0, 0, 1},
    {"cal_setAmModeDocFontColor", 0, 0, 1},
    // Boxes and controls of the tool drawer, in pixels.
    {"cal_setAmModeBox", 0, 0, kWidgetSize},
    {"cal_setAmModeButtonFrame", 1, -kWidgetSize, kWidgetSize},
    {"cal_setAmModeButtonFrame", 2, -kWidgetSize, kWidgetSize},
    {"cal_setAmModeButtonFrame", 3, 0, kWidgetSize},
    {"cal_setAmModeButtonFrame", 4, 0, kWidgetSize},
    {"cal_setAmModeImageViewMagFactor", 0, 0, 1000, true},
    // A tool button's title: alignment (left, centre, right), size in points, colour parts.
    {"cal_setAmModeButtonTitle_X", 1, 0, 2},
    {"cal_setAmModeButtonTitle_X", 2, 0, 10000, true},
    {"cal_setAmModeButtonTitle_X", 3, 0, 1},
    {"cal_setAmModeButtonTitle_X", 4, 0, 1},
    {"cal_setAmModeButtonTitle_X", 5, 0, 1},
    // A user menu item's modifiers: bit 0 Alt, bit 1 Shift (beside Ctrl).
    {"cal_addUserMenuItem", 0, 0, 3},
};

}  // namespace

std::span<const CalNumberRange> calNumberRanges() { return kRanges; }

const CalNumberRange* calNumberRange(std::string_view command, int element) {
  for (const CalNumberRange& r : kRanges)
    if (r.command == command && (r.element == 0 || r.element == element)) return &r;
  return nullptr;
}

bool calNumbersInRange(std::string_view command, int position, const double* values, int rows, int cols,
                       bool wholeNumbers) {
  const long long n = static_cast<long long>(rows) * cols;
  for (long long i = 0; i < n; ++i) {
    const CalNumberRange* r = calNumberRange(command, static_cast<int>(i) + 1);
    if (!r) continue;
    const double v = wholeNumbers ? std::trunc(values[i]) : values[i];
    if ((r->aboveLow ? v > r->low : v >= r->low) && v <= r->high) continue;
    const std::string why = r->aboveLow ? cformat("not above %.15g and at most %.15g", r->low, r->high)
                                        : cformat("not from %.15g to %.15g", r->low, r->high);
    refuseArgument(kInvalidArguments, position, i, rows, cols, values[i], why.c_str());
    return false;
  }
  return true;
}

}  // namespace pravella
