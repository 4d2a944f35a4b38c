#pragma once
// Small helpers of the letter dispatchers for popping and testing arguments and pushing
// results, so that each built-in reads as its argument tests and its work.

#include <cmath>
#include <cstdint>

#include "platform/cformat.h"

#include "lang/report.h"
#include "lang/stack.h"
#include "lang/stdlib/low_bits.h"
#include "lang/values.h"

// A popped argument's type and shape.
struct VkArg {
  int type = 0;
  int rows = 0;
  int cols = 0;
  long long elements() const { return static_cast<long long>(rows) * cols; }
  bool isReal() const { return type == kValueReal; }
  bool isNumber() const { return type == kValueReal && rows == 1 && cols == 1; }
  bool isString() const { return type == kValueString; }
  bool isPicture() const { return type == kValuePicture; }
  bool isInt() const { return type == kValueInt; }
};

// Pops the top argument into `dst` (a scratch buffer). 0 when the pop failed (it reported).
inline int vkPopArg(CalcStackEntry* stack, int* sp, void* dst, VkArg* arg) {
  return PopFromStack(stack, sp, dst, &arg->type, &arg->rows, &arg->cols);
}

// The frame's message for an argument that fails its test.
inline int vkInvalidArguments() {
  error_disp("Invalid arguments.");
  return 0;
}

// The shape of a matrix a built-in makes, as the program asked for it (rows and columns cut
// toward zero): refused with its reason before anything is written where a count is not a
// number, is below `least` or past an int, or the elements are more than one value holds (`TNumber`).
// Otherwise the counts, ready to use.
inline int vkMatrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  const double r = std::trunc(rowsAsked), c = std::trunc(colsAsked);
  if (r != r || c != c) {
    error_disp(
        pravella::cformat("Invalid arguments: a matrix of %g x %g; rows and columns are counts.", r, c));
    return 0;
  }
  if (r < least || c < least) {
    error_disp(pravella::cformat(
        "Invalid arguments: a matrix of %.15g x %.15g; rows and columns start at %d.", r, c, least));
    return 0;
  }
  // An empty shape with one huge count is no value either: each count must be an int.
  if (r > INT32_MAX || c > INT32_MAX) {
    error_disp(pravella::cformat(
        "Invalid arguments: a matrix of %.15g x %.15g; rows and columns are at most %d.", r, c, INT32_MAX));
    return 0;
  }
  if (r * c > TNumber) {
    error_disp(
        pravella::cformat("Invalid arguments: a matrix of %.15g x %.15g has %.15g elements; a value holds "
                          "at most %d.",
                          r, c, r * c, TNumber));
    return 0;
  }
  *rows = static_cast<int>(r);
  *cols = static_cast<int>(c);
  return 1;
}

// For a built-in that works on the bits of its numbers: each element of a real matrix replaced,
// in place, by the low 32 bits of its integer part as a signed word, exact at any magnitude
// (4294967303 is 7, 3000000000 is -1294967296, where a saturating cut gives all ones). A matrix
// holding nan or an infinity is refused, naming the element, before any element changes.
inline int vkIntegerParts(double* values, const VkArg& arg, const char* which) {
  if (!pravella::refuseNoIntegerPart(values, arg.rows, arg.cols, which)) return 0;
  for (long long i = 0; i < arg.elements(); ++i) values[i] = pravella::integerLow32(values[i]);
  return 1;
}

inline int vkPushReals(CalcStackEntry* stack, int* sp, const double* values, int rows, int cols) {
  return PushToStack(stack, sp, values, kValueReal, rows, cols);
}

inline int vkPushString(CalcStackEntry* stack, int* sp, const char* text, int length) {
  return PushToStack(stack, sp, text, kValueString, length, 0);
}
