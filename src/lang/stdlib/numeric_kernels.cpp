/*
 * Elementwise numeric built-ins over row-major double matrices. DoBitCalc applies a bitwise
 * operator to 32-bit integers taken from the doubles and overwrites a with the results. It returns
 * 0 for an unknown operator and -1 after a message. DoBibunN estimates a derivative down each
 * column from a window of 2k + 1 rows. DoLimit clamps data against a scalar or same-sized limit.
 * DoDistance fills the full n x n matrix of Euclidean distances and can be stopped by the break
 * test.
 */
#include "lang/stdlib/numeric_kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/stdlib/low_bits.h"
#include "lang/values.h"

int DoBitCalc(double* a, const double* b, int rows, int cols, const char* op) {
  enum { kAnd, kOr, kLeft, kRight, kXor, kNot } mode;
  if (std::strcmp(op, "&") == 0)
    mode = kAnd;
  else if (std::strcmp(op, "|") == 0)
    mode = kOr;
  else if (std::strcmp(op, "<<") == 0)
    mode = kLeft;
  else if (std::strcmp(op, ">>") == 0)
    mode = kRight;
  else if (std::strcmp(op, "^") == 0)
    mode = kXor;
  else if (std::strcmp(op, "~") == 0)
    mode = kNot;
  else
    return 0;
  const long long n = static_cast<long long>(rows) * cols;
  if (!pravella::refuseNoIntegerPart(a, rows, cols, "the first argument")) return -1;
  if (mode != kNot && !pravella::refuseNoIntegerPart(b, rows, cols, "the second argument")) return -1;
  // A shift count must exceed -1: -0.5 is accepted and truncates to a shift of 0, and 2.7 shifts
  // by 2.
  const bool shift = mode == kLeft || mode == kRight;
  if (shift)
    for (long long i = 0; i < n; ++i)
      if (b[i] <= -1) {
        error_disp(
            pravella::cformat("Invalid arguments: element (%lld, %lld) of the second argument is %.17g, a "
                              "negative shift count.",
                              i / cols + 1, i % cols + 1, b[i]));
        return -1;
      }
  for (long long i = 0; i < n; ++i) {
    const int32_t x = pravella::integerLow32(a[i]);
    const int32_t y = mode == kNot || shift ? 0 : pravella::integerLow32(b[i]);
    int32_t r = 0;
    switch (mode) {
      case kAnd:
        r = x & y;
        break;
      case kOr:
        r = x | y;
        break;
      // A count of 32 or more shifts every bit out, as the value's own arithmetic would (a
      // count taken modulo 32 would bring bits back: 1 << 33 is not 2). Shifts of signed
      // values are two's complement (left) and arithmetic (right).
      case kLeft:
        // Shifting through uint32_t keeps bits carried into the sign well defined: x = 1, count 31
        // gives INT32_MIN.
        r = b[i] >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(x) << static_cast<int>(b[i]));
        break;
      case kRight:
        // A count of 32 or more fills with the sign bit: -5 gives -1, 5 gives 0.
        r = b[i] >= 32 ? (x < 0 ? -1 : 0) : x >> static_cast<int>(b[i]);
        break;
      case kXor:
        r = x ^ y;
        break;
      case kNot:
        r = ~x;
        break;
    }
    // Every int32_t is exactly representable as a double, so the stored result loses nothing.
    a[i] = r;
  }
  return 1;
}

int DoBibunN(const double* in, double* out, int rows, int cols, int k, int* outRows, int* outCols) {
  double denominator = 0.0;
  // The sum of j squared from -k to k is k(k + 1)(2k + 1) / 3; for k = 1 it is 2, so each output
  // is (in[r + 2] - in[r]) / 2, a central difference.
  for (int j = -k; j <= k; ++j) denominator += static_cast<double>(j) * j;
  // Output row r is centred on input row r + k; for example, 5 rows with k = 1 give 3 rows.
  const int n = rows - 2 * k;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < n; ++r) {
      double sum = 0.0;
      for (int j = -k; j <= k; ++j) sum += j * in[static_cast<std::size_t>(r + k + j) * cols + c];
      out[static_cast<std::size_t>(r) * cols + c] = sum / denominator;
    }
  *outRows = n;
  *outCols = cols;
  return 1;
}

int DoLimit(const double* limit, const double* data, double* out, int limitRows, int limitCols, int dataRows,
            int dataCols, int mode) {
  const bool scalar = limitRows == 1 && limitCols == 1;
  if (!scalar && (limitRows != dataRows || limitCols != dataCols)) {
    error_disp("Invalid size.");
    return 0;
  }
  const long long n = static_cast<long long>(dataRows) * dataCols;
  for (long long i = 0; i < n; ++i) {
    const double l = scalar ? limit[0] : limit[i];
    // Mode 1 caps each value at the limit; any other mode raises it to the limit. A NaN in the
    // data or the limit makes both comparisons false, so the data value is kept.
    if (mode == 1)
      out[i] = data[i] >= l ? l : data[i];
    else
      out[i] = l >= data[i] ? l : data[i];
  }
  return 1;
}

int DoDistance(const double* points, double* out, int n, int d) {
  if (d <= 1) {
    error_disp("Invalid arguments (distance)");
    return 0;
  }
  // n x n distances over d coordinates: many points of many coordinates take minutes.
  VkBreakByWork breakTest;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Each pair is charged d units of work to the break test, and the check comes before that
      // pair's distance is written.
      if (breakTest.held(d)) {
        error_disp(kVkBreakMessage);
        return 0;
      }
      double sum = 0.0;
      for (int c = 0; c < d; ++c) {
        const double diff =
            points[static_cast<std::size_t>(i) * d + c] - points[static_cast<std::size_t>(j) * d + c];
        sum += diff * diff;
      }
      // The whole matrix is computed, both halves of the symmetric pair and the zero diagonal
      // included.
      out[static_cast<std::size_t>(i) * n + j] = std::sqrt(sum);
    }
  return 1;
}
