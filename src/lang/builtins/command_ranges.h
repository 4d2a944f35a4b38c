#pragma once
// What the numbers of the application commands may be, command by command: a colour part is 0
// to 1, a font size 1 to 10000, a table colour mode 0 to 3. The windows did nothing (or took
// another value) for a number outside, and the command ended .OK.; the bridge refuses it
// before anything is posted, naming the argument, the element and the value.

#include <span>
#include <string_view>

namespace pravella {

struct CalNumberRange {
  std::string_view command;
  int element = 0;  // the number it bounds, counted from 1 along the command's row; 0: each
  double low = 0, high = 0;
  bool aboveLow = false;  // low itself is not taken
};

// Every row, for the tests that check each names a command of the table.
std::span<const CalNumberRange> calNumberRanges();

// The range of number `element` (from 1) of `command`; null where the command takes any finite
// number there (a slider's value, a switch's state, a place in a text).
const CalNumberRange* calNumberRange(std::string_view command, int element);

// Whether the numbers of argument `position` (rows x cols, from `first` along the command's
// numbers) lie in their ranges; false after "Invalid arguments: element 2 of argument 1 is 2,
// not from 0 to 1." for the first that does not. A whole-number field is judged by its integer
// part (font size 12.9 is 12), named as given.
bool calNumbersInRange(std::string_view command, int position, const double* values, int rows, int cols,
                       bool wholeNumbers);

}  // namespace pravella
