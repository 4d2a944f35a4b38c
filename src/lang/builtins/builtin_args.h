#pragma once
// Small helpers of the letter dispatchers for popping and testing arguments and pushing
// results, so that each built-in reads as its argument tests and its work.

#include <cmath>
#include <cstdint>

#include "platform/cformat.h"

#include "lang/matrix_shape.h"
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
// toward zero): refused with its reason before anything is written (see matrixShapeProblem).
// Otherwise the counts, ready to use.
inline int vkMatrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  return pravella::matrixShape(rowsAsked, colsAsked, least, rows, cols);
}

// The same for an integer matrix, which holds twice as many elements.
inline int vkIntegerMatrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  return pravella::integerMatrixShape(rowsAsked, colsAsked, least, rows, cols);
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
