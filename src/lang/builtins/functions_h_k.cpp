// Built-ins H to K: one table per letter, in the order of precedence. K holds the dictionary
// searches, whose hits eBookMidashiList turns into headings.

#include "lang/builtins/dictionary_builtins.h"
#include "lang/builtins/dispatch.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "diary/calendar_arithmetic.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/functions_c_args.h"
#include "lang/run_state.h"
#include "lang/stdlib/calculus.h"
#include "lang/stdlib/czt.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/kanji_code.h"
#include "lang/stdlib/linear_algebra.h"
#include "lang/stdlib/matrix_utils.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/random_dist.h"
#include "lang/stdlib/shape_refusal.h"
#include "lang/stdlib/spline.h"
#include "lang/stdlib/statistics.h"
#include "lang/text_services.h"
#include "lang/variables.h"
#include "platform/cformat.h"

namespace {

using namespace pravella::builtins;

// Views a double buffer as the bytes of a string: string arguments are popped into these same
// buffers, and this reads them back as text.
char* text(double* buffer) { return reinterpret_cast<char*>(buffer); }

// Pops a 1 x 1 real through `buffer` into *value; "Invalid arguments." otherwise.
int popNumber(CalcStackEntry* stack, int* sp, double* buffer, double* value) {
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  // Only a single real counts: a string or a matrix of any other shape is refused here, so callers
  // can read buffer[0] with no further test.
  if (!arg.isNumber()) return invalidArguments();
  *value = buffer[0];
  return 1;
}

// Pops a string argument into `buffer`, where text() then reads it; any other kind of value
// returns what invalidArguments() gives.
int popString(CalcStackEntry* stack, int* sp, double* buffer) {
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  return arg.isString() ? 1 : invalidArguments();
}

// Truncation toward zero into an int; values beyond the int range are clamped so that the
// tests that follow refuse them instead of wrapping.
// ---------------------------------------------------------------------------------------
// H

int hex2dec(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The string is left in vk_ta and read from there by HexToDec.
  if (!popString(stack, sp, vk_ta)) return 0;
  const double value = HexToDec(text(vk_ta));
  // A result of infinity or not-a-number is reported as too large; every finite result is pushed
  // as a 1 x 1 value.
  if (!std::isfinite(value)) {
    error_disp("The hexadecimal number is too large.");
    return 0;
  }
  return pushMatrix(stack, sp, &value, 1, 1);
}

// DoHendouKeisu writes into vk_tc and reports the result's own shape, which can differ from the
// input's; this function shows no message when it fails.
int hendou(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  int outRows = 0, outCols = 0;
  if (!DoHendouKeisu(vk_ta, vk_tc, rows, cols, &outRows, &outCols)) return 0;
  return pushMatrix(stack, sp, vk_tc, outRows, outCols);
}

int hankel(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double m = 0;
  // The count is the second argument, so it sits on top of the stack and is popped before the
  // column it applies to.
  if (!popNumber(stack, sp, vk_ta, &m)) return 0;
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // The first argument must be a single column, of any length.
  if (cols != 1) return invalidArguments();
  // A count of columns below 1 makes no matrix: named, rather than cut to 0 and called a size.
  if (!(m >= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, m,
                                    "not a count of 1 or more columns");
  int outRows = 0, outCols = 0;
  // A shape that exists but no value holds says so; one that does not exist is the size's fault.
  const double columnsAsked = std::trunc(m), rowsMade = rows - columnsAsked + 1;
  if (columnsAsked >= 1 && rowsMade >= 1 && !vkMatrixShape(rowsMade, columnsAsked, 1, &outRows, &outCols))
    return 0;
  if (rowsMade < 1) {
    const std::string why = pravella::cformat("more columns than the column's %d values", rows);
    return pravella::refuseArgument("Invalid matrix size", 2, 0, 1, 1, m, why.c_str());
  }
  // DoHankel receives the same truncated count that columnsAsked used, and it fills in the
  // result's shape itself.
  if (!DoHankel(vk_ta, rows, vkTruncToInt(m), &outRows, &outCols, vk_tc)) {
    error_disp("Invalid matrix size.");
    return 0;
  }
  return pushMatrix(stack, sp, vk_tc, outRows, outCols);
}

// The new size: with 2 arguments a 1 x 2 row (columns, rows), with 3 the numbers rows, columns.
// The size a resampling makes, refused with the shape check's reason.
int popNewSize(int count, CalcStackEntry* stack, int* sp, int* newRows, int* newCols) {
  // The arity comes from the caller, so one function serves both the 2-argument and the 3-argument
  // table entries.
  if (count == 2) {
    VkArg arg;
    if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
    if (!arg.isReal() || arg.rows != 1 || arg.cols != 2) return invalidArguments();
    // The pair is stored as (columns, rows), but vkMatrixShape takes rows first, so the two
    // elements are passed in reverse order.
    return vkMatrixShape(vk_ta[1], vk_ta[0], 1, newRows, newCols);
  }
  double r = 0, c = 0;
  // Columns are the last argument, so they are popped first; both numbers are copied out before
  // the matrix pop reuses vk_ta.
  if (!popNumber(stack, sp, vk_ta, &c) || !popNumber(stack, sp, vk_ta, &r)) return 0;
  return vkMatrixShape(r, c, 1, newRows, newCols);
}

// The first pass resamples the rows to the new width: that matrix must be a value too.
int firstPassShape(int rows, int newCols) {
  // The shape is checked and then thrown away; r and c exist only so the check can report a shape
  // that cannot be made.
  int r = 0, c = 0;
  return vkMatrixShape(rows, newCols, 1, &r, &c);
}

int hokan(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // The argument count is read from the current instruction and tells popNewSize which form of the
  // size to expect.
  const int count = code[*pc].argc;
  int newRows = 0, newCols = 0, rows = 0, cols = 0;
  if (!popNewSize(count, stack, sp, &newRows, &newCols)) return 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // An empty matrix has nothing to resample, so it is refused before any size checks.
  if (rows < 1 || cols < 1) return invalidArguments();
  // Checking rows x newCols here means an intermediate matrix that is too large is refused with a
  // reason, rather than failing inside DoHokan.
  if (!firstPassShape(rows, newCols)) return 0;
  if (!DoHokan(vk_ta, vk_tb, vk_tc, rows, cols, newRows, newCols)) return 0;
  return pushMatrix(stack, sp, vk_tc, newRows, newCols);
}

int hokanN(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  int newRows = 0, newCols = 0, rows = 0, cols = 0;
  if (!popNewSize(count, stack, sp, &newRows, &newCols)) return 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // The 2-argument form always requires 3 x 3; only the 3-argument form allows the exceptions
  // below.
  if (count == 2) {
    if (rows < 3 || cols < 3) {
      error_disp(pravella::cformat("Invalid arguments: hokanN takes a matrix of at least 3 x 3; this one is %d x %d.", rows, cols));
      return 0;
    }
  } else {
    // A dimension that keeps its size (or is a single line) needs no three samples.
    const bool accepted = newRows >= 1 && newCols >= 1 &&
                          ((rows >= 3 && (cols >= 3 || cols == newCols || cols == 1)) ||
                           (rows >= 1 && rows < 3 && cols >= 3 && (rows == newRows || rows == 1)));
    if (!accepted) {
      // Rows are tried before columns, and the first non-empty reason from whyNotResampled is
      // shown; if neither gives a reason, the generic message after the loop is used.
      for (const auto& [what, from, to] : {std::tuple{"rows", rows, newRows}, std::tuple{"columns", cols, newCols}})
        if (const std::string why = whyNotResampled(what, from, to, 3); !why.empty()) {
          error_disp(why);
          return 0;
        }
      error_disp(pravella::cformat("Invalid arguments: hokanN needs a side of at least 3 values; this matrix is %d x %d.",
                         rows, cols));
      return 0;
    }
  }
  if (!firstPassShape(rows, newCols)) return 0;
  if (!DoHokanN(vk_ta, vk_tb, vk_tc, rows, cols, newRows, newCols)) return 0;
  return pushMatrix(stack, sp, vk_tc, newRows, newCols);
}

// Each entry pairs a name and an argument count with its handler; hokan and hokanN have one entry
// per arity, and both entries call the same function, which reads argc to tell them apart.
constexpr std::array kH{
    VkBuiltin{"hex2dec", 1, hex2dec}, VkBuiltin{"hendou", 1, hendou}, VkBuiltin{"hankel", 2, hankel},
    VkBuiltin{"hokan", 2, hokan},     VkBuiltin{"hokanN", 2, hokanN}, VkBuiltin{"hokan", 3, hokan},
    VkBuiltin{"hokanN", 3, hokanN},
};

// ---------------------------------------------------------------------------------------
// I

using WindowStat = int (*)(const double*, int, int, int, double*);

// A window's half-width, below 1.
constexpr const char* kNoWindow = "a window of no width";

// Serves both imageMean and imageSD, which take an (image, half-width) pair and differ only in the
// routine that fills vk_tc.
template <WindowStat Routine>
int imageWindowStat(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double kValue = 0;
  // The half-width is popped into vk_tc, so it cannot overwrite the image that is popped next into
  // vk_ta; the test !(kValue >= 1) also refuses not-a-number.
  if (!popNumber(stack, sp, vk_tc, &kValue)) return 0;
  if (!(kValue >= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, kValue, kNoWindow);
  const int k = vkTruncToInt(kValue);
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // Example: for a 5 x 8 image, 4.9 truncates to k = 4 and is accepted; k = 5 is refused because
  // it is not less than the 5 rows.
  if (rows < 2 || cols < 2 || k >= rows || k >= cols) return invalidArguments();
  if (!Routine(vk_ta, rows, cols, k, vk_tc)) return 0;
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

// Unlike the mean and deviation, the window is not tested against the image size.
int imageCorrelationAB(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The two images and the half-width each use their own buffer: k goes to vk_tc, b to vk_tb and a
  // to vk_ta.
  double kValue = 0;
  if (!popNumber(stack, sp, vk_tc, &kValue)) return 0;
  if (!(kValue >= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 3, 0, 1, 1, kValue, kNoWindow);
  // A half-width past the image's side takes the whole image, however far past it lies.
  const int k = vkClampToInt(kValue);
  // b is the later argument, so it is popped before a; the shape test on a therefore compares it
  // against b's stored rows and columns.
  VkArg a, b;
  if (!vkPopArg(stack, sp, vk_tb, &b)) return 0;
  if (!b.isReal()) return invalidArguments();
  if (b.rows < 2 || b.cols < 2)
    return pravella::refuseShape(2, b.rows, b.cols, "an image needs 2 rows and 2 columns at least");
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return invalidArguments();
  if (a.rows != b.rows || a.cols != b.cols)
    return pravella::refuseShapes(2, b.rows, b.cols, 1, a.rows, a.cols,
                                  "the two images must be of one shape");
  if (!doImageCorrelationAB(vk_ta, vk_tb, a.rows, a.cols, k, vk_tc)) return 0;
  return pushMatrix(stack, sp, vk_tc, a.rows, a.cols);
}

// Returns the lower half of the rows without copying: for a 4 x 3 input, rows 2 and 3 are pushed
// as a 2 x 3 result. An odd row count is refused.
int imaginaryPart(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  if (rows % 2 != 0) return invalidArguments();
  const int half = rows / 2;
  return pushMatrix(stack, sp, vk_ta + static_cast<std::size_t>(half) * cols, half, cols);
}

// An unknown name is not an error: it gives 0, as does a variable whose state is not 1 or whose
// data is empty.
int inUse(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popString(stack, sp, vk_ta)) return 0;
  int index = 0;
  double found = 0.0;
  if (findVariable(text(vk_ta), &index)) {
    const VariableRecord& record = variableTable[static_cast<std::size_t>(index)];
    if (record.state == 1 && record.data.size() > 0) found = 1.0;
  }
  return pushMatrix(stack, sp, &found, 1, 1);
}

template <double (*Round)(double)>
int roundEach(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // The element count is computed in long long, so rows * cols cannot overflow int before the
  // loop.
  const long long n = static_cast<long long>(rows) * cols;
  for (long long i = 0; i < n; ++i) vk_ta[i] = Round(vk_ta[i]);
  return pushMatrix(stack, sp, vk_ta, rows, cols);
}

// These back int and intL (floor) and intH (ceiling): -2.5 gives -3 and -2, and 2.5 gives 2 and 3.
double roundDown(double v) { return std::floor(v); }
double roundUp(double v) { return std::ceil(v); }

// The degrees of freedom are popped first because they are the last argument; they are passed on
// untruncated, and anything below 1 or not-a-number is refused.
template <int (*Routine)(const double*, int, int, double, double*)>
int tDistribution(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!popNumber(stack, sp, vk_tb, &n)) return 0;
  if (!(n >= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, n, pravella::kBelowOneDegree);
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  if (!Routine(vk_ta, rows, cols, n, vk_tc)) return 0;
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

// Each row (m, s, a, b) produces one element of an n x 1 result; every other column count is
// refused.
int intNormalDist(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  if (cols != 4) return invalidArguments();
  for (int i = 0; i < rows; ++i) {
    const double* row = vk_ta + static_cast<std::size_t>(i) * 4;
    const double m = row[0], s = row[1], a = row[2], b = row[3];
    // The index i * 4 + 1 is the position of s in row-major order, so the refusal points at the
    // exact element.
    if (!(s > 0))
      return pravella::refuseArgument(pravella::kInvalidArguments, 1, i * 4 + 1, rows, 4, s,
                                      "not a standard deviation above 0");
    // The constant is the square root of 2, so (x - m) / c scales a bound for the error-function
    // routine.
    const double c = s * 1.4142135623730951;
    double A = 0, B = 0;
    DoErrorFunctionSub((a - m) / c, &A);
    DoErrorFunctionSub((b - m) / c, &B);
    A = std::fabs(A);
    B = std::fabs(B);
    // Example: a = m - s and b = m + s lie on opposite sides and give (A + B) / 2; a = m + s and b
    // = m + 2s lie on one side and give |A - B| / 2.
    const bool sameSide = (a >= m && b >= m) || (a <= m && b <= m);
    // On one side the farther bound has the larger |erf|, so the difference is the area between.
    vk_tc[i] = sameSide ? std::fabs(A - B) * 0.5 : (A + B) * 0.5;
  }
  return pushMatrix(stack, sp, vk_tc, rows, 1);
}

int integration(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // A single row cannot be integrated; a failure inside DoIntegration is also reported as invalid
  // arguments rather than passed on silently.
  if (rows < 2) return invalidArguments();
  if (!DoIntegration(rows, cols, vk_ta, vk_tb, vk_tc)) return invalidArguments();
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

int intChiSquare(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  // n is copied out of vk_ta before the matrix pop overwrites vk_ta, so reusing the buffer is
  // harmless.
  if (!popNumber(stack, sp, vk_ta, &n)) return 0;
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // The degrees of freedom stay a double: a count past the int range is still a count.
  if (!(n >= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, n, pravella::kBelowOneDegree);
  // Fractional degrees are cut toward zero: 3.9 becomes 3.
  n = std::trunc(n);
  const long long count = static_cast<long long>(rows) * cols;
  for (long long i = 0; i < count; ++i) {
    // Infinite degrees of freedom to an infinite bound has no limit to give.
    if (n == HUGE_VAL && vk_ta[i] == HUGE_VAL) {
      error_disp("Invalid arguments: a bound of inf with inf degrees of freedom has no limit.");
      return 0;
    }
    // A bound of zero or less, or not-a-number, is refused along with its position in row-major
    // order.
    if (!(vk_ta[i] > 0))
      return pravella::refuseArgument(pravella::kInvalidArguments, 1, i, rows, cols, vk_ta[i],
                                      pravella::kNotAboveZero);
    // With many degrees of freedom an element takes a long series.
    if (vkBreakHeld()) {
      error_disp(kVkBreakMessage);
      return 0;
    }
    if (!DoIntegrateChiSquare(vk_ta[i], n, vk_tc + i)) return 0;
  }
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

int inverse(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // At least one pivot is allocated, so data() points to storage even when there are zero rows;
  // the determinant is computed but not pushed.
  std::vector<int> pivots(static_cast<std::size_t>(rows > 0 ? rows : 1));
  double det = 0;
  if (!DoInv(vk_ta, pivots.data(), vk_tc, rows, cols, &det)) return 0;
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

// int and intL are the same entry, as are integrate and integration; "Image" is the name under
// which imaginaryPart is called.
constexpr std::array kI{
    VkBuiltin{"imageMean", 2, imageWindowStat<doImageMean>},
    VkBuiltin{"imageSD", 2, imageWindowStat<doImageSD>},
    VkBuiltin{"imageCorrelationAB", 3, imageCorrelationAB},
    VkBuiltin{"Image", 1, imaginaryPart},
    VkBuiltin{"inUse", 1, inUse},
    VkBuiltin{"int", 1, roundEach<roundDown>, vkScalarOf<roundDown>},
    VkBuiltin{"intL", 1, roundEach<roundDown>, vkScalarOf<roundDown>},
    VkBuiltin{"intH", 1, roundEach<roundUp>, vkScalarOf<roundUp>},
    VkBuiltin{"intTDistUp", 2, tDistribution<DoIntTDistUp>},
    VkBuiltin{"intTDistDown", 2, tDistribution<DoIntTDistDown>},
    VkBuiltin{"intNormalDist", 1, intNormalDist},
    VkBuiltin{"integrate", 1, integration},
    VkBuiltin{"integration", 1, integration},
    VkBuiltin{"intChiSquare", 2, intChiSquare},
    VkBuiltin{"inv", 1, inverse},
};

// ---------------------------------------------------------------------------------------
// J

int jis2sjis(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popString(stack, sp, vk_ta)) return 0;
  // The conversion runs in place in vk_ta, so the length is measured only after it finishes.
  if (!DoJis2sJis(text(vk_ta))) return 0;
  return pushString(stack, sp, text(vk_ta), static_cast<int>(std::strlen(text(vk_ta))));
}

int jImageCZT3(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double threshold = 0;
  // The threshold is the last argument, so it is popped first and into vk_tb, which keeps it apart
  // from the image in vk_ta.
  if (!popNumber(stack, sp, vk_tb, &threshold)) return 0;
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  if (rows < 3 || cols < 3) return invalidArguments();
  long long found = 0;
  // Only interior pixels are visited, because each one needs a full 3 x 3 neighbourhood; a 3 x 3
  // image has exactly one such pixel, (1, 1).
  for (int i = 1; i <= rows - 2; ++i) {
    for (int j = 1; j <= cols - 2; ++j) {
      if (vk_ta[static_cast<std::size_t>(i) * cols + j] < threshold) continue;
      // The imaginary part starts at zero, because the neighbourhood is real data.
      double re[9], im[9] = {};
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v)
          re[u * 3 + v] = vk_ta[static_cast<std::size_t>(i - 1 + u) * cols + (j - 1 + v)];
      // If the transform fails, that pixel is skipped without an error and the scan continues.
      if (!fft_czt2(re, im, 3, 3, 1)) continue;
      // One more row than a value holds is refused with the shape's reason, not in silence.
      int shapeRows = 0, shapeCols = 0;
      // Row `found` is checked before it is written, so vk_tc never holds more rows than a value
      // may have, and the int cast at the end cannot overflow.
      if (!vkMatrixShape(found + 1.0, 7, 0, &shapeRows, &shapeCols)) return 0;
      double* out = vk_tc + found * 7;
      // Each output row holds the pixel's row and column, followed by the magnitudes of five of
      // the transform's nine terms.
      out[0] = i;
      out[1] = j;
      constexpr int kTaps[5] = {0, 1, 3, 4, 5};  // (0,0) (0,1) (1,0) (1,1) (1,2)
      for (int k = 0; k < 5; ++k)
        out[2 + k] = std::hypot(re[kTaps[k]], im[kTaps[k]]);  // no square to overflow
      ++found;
    }
  }
  return pushMatrix(stack, sp, vk_tc, static_cast<int>(found), 7);
}

int jst2mjd(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // Only rows of 3 or 6 values are accepted; each produces a row of 2 values in the result.
  if (cols != 3 && cols != 6) return invalidArguments();
  // Row by row, so that widening n x 3 rows to six columns never needs more than one buffer.
  for (int i = 0; i < rows; ++i) {
    // The zero fill gives a 3-column row zeros in its last three places, so doJST2MJD always reads
    // six values.
    double row[6] = {};
    std::memcpy(row, vk_ta + static_cast<std::size_t>(i) * cols,
                sizeof(double) * static_cast<std::size_t>(cols));
    if (!doJST2MJD(row, 1, vk_tc + static_cast<std::size_t>(i) * 2)) return 0;
  }
  return pushMatrix(stack, sp, vk_tc, rows, 2);
}

constexpr std::array kJ{
    VkBuiltin{"jis2sjis", 1, jis2sjis},
    VkBuiltin{"jImageCZT3", 2, jImageCZT3},
    VkBuiltin{"jst2mjd", 1, jst2mjd},
};

// kensakuJikkou_Kana takes either 3 or 4 arguments, and both arities go to the same entry
// function.
constexpr std::array kK{
    VkBuiltin{"kensakuJikkou_Hyouki", 3, kensakuJikkouHyoukiEntry},
    VkBuiltin{"kensakuJikkou_Cond", 3, kensakuJikkouCondEntry},
    VkBuiltin{"kensakuJikkou_Kana", 3, kensakuJikkouKanaEntry},
    VkBuiltin{"kensakuJikkou_Kana", 4, kensakuJikkouKanaEntry},
};

}  // namespace

int DoFunctionH(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // Matches the call against kH, whose order sets the precedence; the same table is exposed below
  // as a read-only span.
  return vkRunBuiltinChain(kH, count, code, pc, stack, sp);
}
std::span<const VkBuiltin> vkBuiltinTableH() { return kH; }

int DoFunctionI(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return vkRunBuiltinChain(kI, count, code, pc, stack, sp);
}
std::span<const VkBuiltin> vkBuiltinTableI() { return kI; }

int DoFunctionJ(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return vkRunBuiltinChain(kJ, count, code, pc, stack, sp);
}
std::span<const VkBuiltin> vkBuiltinTableJ() { return kJ; }

int DoFunctionK(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return vkRunBuiltinChain(kK, count, code, pc, stack, sp);
}
std::span<const VkBuiltin> vkBuiltinTableK() { return kK; }
