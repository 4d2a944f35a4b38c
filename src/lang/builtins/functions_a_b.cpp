// Built-ins A and B: one table per letter, in the order of precedence.

#include "lang/builtins/dispatch.h"
#include "lang/builtins/movie_builder_builtins.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "graphics/axis_range.h"
#include "graphics/picture_ops.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/volume_builtins.h"
#include "lang/builtins/volume_process_builtins.h"
#include "lang/stdlib/binary_elements.h"
#include "lang/stdlib/low_bits.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/numeric_kernels.h"
#include "lang/stdlib/random_dist.h"
#include "lang/stdlib/spline.h"

namespace {

// ---------------------------------------------------------------------------------------
// A

// A function of one real matrix, element by element, same shape.
template <double (*F)(double)>
int elementWise(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The argument is popped into the scratch buffer vk_ta and rewritten in place, so the result
  // keeps the argument's shape with no second buffer: a 2 x 3 matrix comes back 2 x 3. Any value
  // that is not real, an integer matrix included, is refused before F runs.
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  for (long long i = 0; i < a.elements(); ++i) vk_ta[i] = F(vk_ta[i]);
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

// Each wrapper is a plain double(double) function whose address can be a template argument; the
// overloaded std functions have no single address to give.
double arcSine(double v) { return std::asin(v); }
double arcCosine(double v) { return std::acos(v); }
double arcTangent(double v) { return std::atan(v); }
double absolute(double v) { return std::fabs(v); }

// The top of the stack is the second argument, x, popped into vk_tb; the first, y, goes to vk_ta.
// Both must be real and of the same shape, with no scalar spread over a matrix. Each element is
// atan2(y, x) in radians, so atan(1, -1) gives about 2.356 rather than the -0.785 of atan(-1).
int atan2Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg x, y;
  if (!vkPopArg(stack, sp, vk_tb, &x)) return 0;
  if (!x.isReal()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &y)) return 0;
  if (!y.isReal() || y.rows != x.rows || y.cols != x.cols) return vkInvalidArguments();
  for (long long i = 0; i < y.elements(); ++i) vk_ta[i] = std::atan2(vk_ta[i], vk_tb[i]);
  return vkPushReals(stack, sp, vk_ta, y.rows, y.cols);
}

// Turns a real matrix of character codes into a string, reading the elements in storage order.
int ascBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  // A code past what a byte holds would become some other character (its low bits).
  if (!pravella::integersFit("Invalid asc code", vk_ta, a.rows, a.cols, pravella::kAnyByte)) return 0;
  // resize can throw std::bad_alloc for a large matrix; it is reported as a memory allocation
  // error and the call fails with nothing pushed.
  std::string text;
  try {
    text.resize(static_cast<std::size_t>(a.elements()));
  } catch (const std::bad_alloc&) {
    error_disp("memory allocation");
    return 0;
  }
  for (long long i = 0; i < a.elements(); ++i) text[i] = static_cast<char>(static_cast<int>(vk_ta[i]));
  // An element 0 ends the string.
  const int length = static_cast<int>(std::strlen(text.c_str()));
  return vkPushString(stack, sp, text.c_str(), length);
}

// A and B side by side: two pictures are joined, two matrices (real or int) with equal rows
// are concatenated by rows.
int addParameterBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The second argument, on top of the stack, goes to vk_tb and the first to vk_ta. Any pairing
  // other than two pictures, or two real or integer matrices with equal row counts, is refused.
  VkArg a, b;
  if (!vkPopArg(stack, sp, vk_tb, &b)) return 0;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (a.isPicture() && b.isPicture()) {
    // For a picture value the row count holds its length in bytes, so each picture is wrapped as a
    // byte array of exactly that size.
    const QByteArray first(reinterpret_cast<const char*>(vk_ta), a.rows);
    const QByteArray second(reinterpret_cast<const char*>(vk_tb), b.rows);
    QByteArray joined;
    // The join draws its second picture first, at the left.
    if (!DoAddPictureToRight(second, first, joined)) return 0;
    return PushToStack(stack, sp, joined.constData(), kValuePicture, static_cast<int>(joined.size()), 0);
  }
  // Real and integer matrices may be mixed. Because the type test comes first, a picture beside a
  // matrix is refused as well.
  const bool matrices = (a.isReal() || a.isInt()) && (b.isReal() || b.isInt());
  if (!matrices || a.rows != b.rows) return vkInvalidArguments();
  // The joined shape, refused with its reason when no value holds it.
  const double joinedCols = static_cast<double>(a.cols) + b.cols;
  int rows = 0, cols = 0;
  if (a.isReal() && b.isReal()) {
    // vkMatrixShape reports the checked shape in rows and cols, and each output row is A's row
    // followed by B's. With A 2 x 2 and B 2 x 1, cols is 3 and B's element in row 1 lands at index
    // 1 * 3 + 2 = 5 of vk_tc.
    if (!vkMatrixShape(a.rows, joinedCols, 0, &rows, &cols)) return 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < a.cols; ++c)
        vk_tc[static_cast<long long>(r) * cols + c] = vk_ta[static_cast<long long>(r) * a.cols + c];
      for (int c = 0; c < b.cols; ++c)
        vk_tc[static_cast<long long>(r) * cols + a.cols + c] = vk_tb[static_cast<long long>(r) * b.cols + c];
    }
    return vkPushReals(stack, sp, vk_tc, rows, cols);
  }
  // Either one integer: the result is integer, real elements truncated toward zero.
  if (!vkIntegerMatrixShape(a.rows, joinedCols, 0, &rows, &cols)) return 0;
  // An integer argument's buffer is read as int32_t values and a real one goes through
  // vkTruncToInt, so 2.9 joins as 2 and -2.9 as -2.
  auto element = [](const VkArg& arg, const double* buf, long long i) -> int32_t {
    return arg.isInt() ? reinterpret_cast<const int32_t*>(buf)[i] : vkTruncToInt(buf[i]);
  };
  // The integer result is written over vk_tc viewed as int32_t, with the same row-major indexing
  // as the real case.
  int32_t* out = reinterpret_cast<int32_t*>(vk_tc);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < a.cols; ++c)
      out[static_cast<long long>(r) * cols + c] = element(a, vk_ta, static_cast<long long>(r) * a.cols + c);
    for (int c = 0; c < b.cols; ++c)
      out[static_cast<long long>(r) * cols + a.cols + c] =
          element(b, vk_tb, static_cast<long long>(r) * b.cols + c);
  }
  // Pushed as kValueInt through PushToStack rather than through vkPushReals.
  return PushToStack(stack, sp, out, kValueInt, rows, cols);
}

// The top of the stack is argument 2, taken as the low end of the axis; argument 1 is the high
// end.
int axisBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double low = 0, high = 0;
  if (!vkPopNumber(stack, sp, &low)) return 0;
  if (!vkPopNumber(stack, sp, &high)) return 0;
  // The negated less-than sends equal ends and any nan end to the refusal. The refusal names
  // argument 2 and its value, and gives argument 1's value as the reason.
  if (!(low < high)) {
    const std::string why = "not below argument 1, " + pravella::numberName(high);
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, low, why.c_str());
  }
  double step = 0;
  // A range past 1e+300 gives no row to use: "Axis range overflow" fails the run.
  if (!AxisGet(&high, &low, &step)) return 0;
  const double row[3] = {high, low, step};
  return vkPushReals(stack, sp, row, 1, 3);
}

// Each entry pairs a name and an argument count with its handler. A name may appear with several
// counts, as atan does with 1 and 2, and aliases such as addP share a handler. Some entries also
// carry a scalar form built from the same element function.
constexpr VkBuiltin kA[] = {
    {"acr_nema", 2, pravella::builtins::volume::acrNema},
    {"acr_nema_list", 1, pravella::builtins::volume::acrNemaList},
    {"angleVolumeData", 2, pravella::builtins::volume::angleVolumeData},
    {"addParameter", 2, addParameterBuiltin},
    {"addP", 2, addParameterBuiltin},
    {"addImageToMovie", 2, pravella::builtins::addImageToMovieBuiltin},
    {"asc", 1, ascBuiltin},
    {"asin", 1, elementWise<arcSine>, vkScalarOf<arcSine>},
    {"acos", 1, elementWise<arcCosine>, vkScalarOf<arcCosine>},
    {"atan", 1, elementWise<arcTangent>, vkScalarOf<arcTangent>},
    {"atan", 2, atan2Builtin},
    {"abs", 1, elementWise<absolute>, vkScalarOf<absolute>},
    {"axis", 2, axisBuiltin},
};

// ---------------------------------------------------------------------------------------
// B

int byteOrderBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The string is popped into vk_ta viewed as characters. Matching is exact and case-sensitive, so
  // "BIG" matches nothing.
  char* text = reinterpret_cast<char*>(vk_ta);
  if (!vkPopString(stack, sp, text)) return 0;
  static const char* const kBig[] = {"BigEndian", "bigEndian", "Big", "big", "ppc"};
  static const char* const kLittle[] = {"LittleEndian", "littleEndian", "Little", "little",
                                        "i386",         "Default",      "default"};
  // A recognised name sets ByteOrderBigEndian and returns with nothing pushed. "ppc" counts as
  // big-endian, and "i386" or "Default" as little-endian.
  for (const char* name : kBig)
    if (std::strcmp(text, name) == 0) {
      ByteOrderBigEndian = 1;
      return 1;
    }
  for (const char* name : kLittle)
    if (std::strcmp(text, name) == 0) {
      ByteOrderBigEndian = 0;
      return 1;
    }
  // Any other string, the empty one included, leaves the setting alone and pushes its current
  // name, so the call doubles as a query.
  const char* current = ByteOrderBigEndian ? "BigEndian" : "LittleEndian";
  return vkPushString(stack, sp, current, static_cast<int>(std::strlen(current)));
}

int byteOrderBigEndianBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  // 1 chooses big-endian, and 0 or anything above 1 (2, 1.5) chooses little-endian; neither pushes
  // anything.
  if (v == 1) {
    ByteOrderBigEndian = 1;
    return 1;
  }
  if (v == 0 || v > 1) {
    ByteOrderBigEndian = 0;
    return 1;
  }
  // Values below 1 other than 0, such as -1 or 0.5, query the setting and push 1 or 0.
  return vkPushScalar(stack, sp, ByteOrderBigEndian ? 1.0 : 0.0);
}

int beepSoundStatusBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  // 0 turns the status off and any positive number, 0.5 included, turns it on, pushing nothing; a
  // negative number pushes the current status instead.
  if (v == 0) {
    pvSoundStatus = 0;
    return 1;
  }
  if (v > 0) {
    pvSoundStatus = 1;
    return 1;
  }
  return vkPushScalar(stack, sp, pvSoundStatus.load());
}

// The low 32 bits of the magnitude of v's integer part, exact at any size: the bit displays
// show a negative number by the digits of its absolute value.
uint32_t magnitudeLow32(double v) { return static_cast<uint32_t>(pravella::integerLowBits(std::fabs(v))); }

// Each element becomes a number whose decimal digits spell its low 8 bits: 5 gives 101, -5 also
// gives 101, and 300 (low byte 44) gives 101100.
int bitDispBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  if (!pravella::refuseNoIntegerPart(vk_ta, a.rows, a.cols, "the argument")) return 0;
  for (long long i = 0; i < a.elements(); ++i) {
    uint32_t v = magnitudeLow32(vk_ta[i]);
    double digits = 0, place = 1;
    // One decimal place per bit, lowest bit first. With 8 bits the largest result is 11111111,
    // which a double holds exactly.
    for (int bit = 0; bit < 8; ++bit, v /= 2, place *= 10)
      if (v % 2 != 0) digits += place;
    vk_ta[i] = digits;
  }
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

// The top of the stack, argument 2, goes to vk_tb. It may be a 1 x 1 applied to every element of
// A, or a matrix of A's shape; a scalar A with a matrix B is refused.
template <int (*Op)(int32_t, int32_t)>
int bitBinary(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a, b;
  if (!vkPopArg(stack, sp, vk_tb, &b)) return 0;
  if (!b.isReal()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  const bool scalar = b.rows == 1 && b.cols == 1;
  if (!scalar && (a.rows != b.rows || a.cols != b.cols)) return vkInvalidArguments();
  // Both buffers are checked, each under its own name, before any element is cast to int32_t.
  if (!vkIntegerParts(vk_ta, a, "the first argument") || !vkIntegerParts(vk_tb, b, "the second argument"))
    return 0;
  // bit_and([6, 5], 3) gives [2, 1]. The results go back into vk_ta as reals, in A's shape.
  for (long long i = 0; i < a.elements(); ++i)
    vk_ta[i] = Op(static_cast<int32_t>(vk_ta[i]), static_cast<int32_t>(scalar ? vk_tb[0] : vk_tb[i]));
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

int bitAnd(int32_t x, int32_t y) { return x & y; }
int bitOr(int32_t x, int32_t y) { return x | y; }
int bitXor(int32_t x, int32_t y) { return x ^ y; }

// A logical complement of the integer part, not a bitwise one: 0 and 0.4 give 1, while 2.7 or -3
// give 0.
int bitNotBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  if (!pravella::refuseNoIntegerPart(vk_ta, a.rows, a.cols, "the argument")) return 0;
  for (long long i = 0; i < a.elements(); ++i) vk_ta[i] = std::trunc(vk_ta[i]) == 0 ? 1.0 : 0.0;
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

// The low `bits` bits of each element in reverse order.
int bitReverse(CalcStackEntry* stack, int* sp, const VkArg& a, int bits, const char* which) {
  // Bits above the low `bits` are ignored. Each set bit adds a weight that starts at 2^(bits - 1)
  // and halves: with 8 bits, 1 gives 128 and 6 (00000110) gives 64 + 32 = 96.
  if (!pravella::refuseNoIntegerPart(vk_ta, a.rows, a.cols, which)) return 0;
  for (long long i = 0; i < a.elements(); ++i) {
    uint32_t v = magnitudeLow32(vk_ta[i]);
    // ldexp builds the power of two exactly, up to 2^31 for 32 bits.
    double weight = std::ldexp(1.0, bits - 1), sum = 0;
    for (int bit = 0; bit < bits; ++bit, v /= 2, weight /= 2)
      if (v % 2 != 0) sum += weight;
    vk_ta[i] = sum;
  }
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

int bitRev1Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  return bitReverse(stack, sp, a, 8, "the argument");
}

// The bit count is argument 2, on top of the stack, and it is checked before argument 1 is popped.
int bitRev2Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!vkPopNumber(stack, sp, &n)) return 0;
  const int bits = vkTruncToInt(n);
  // The range is tested on the value itself, so 32.9 passes and becomes 32 bits, while 0.5, 33 and
  // nan are refused with their value.
  if (!(n >= 1 && n < 33))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, n,
                                    "not a count of 1 to 32 bits");
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  return bitReverse(stack, sp, a, bits, "the first argument");
}

// Arguments come off in reverse: B into vk_tb, the operator name as a string into vk_tc, then A
// into vk_ta, which must match B's shape. DoBitCalc leaves its result in vk_ta.
int bitCalc3Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a, op, b;
  if (!vkPopArg(stack, sp, vk_tb, &b)) return 0;
  if (!b.isReal()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_tc, &op)) return 0;
  if (!op.isString()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal() || a.rows != b.rows || a.cols != b.cols) return vkInvalidArguments();
  const int done = DoBitCalc(vk_ta, vk_tb, a.rows, a.cols, reinterpret_cast<const char*>(vk_tc));
  // A negative return fails the call without a message from here; a return of 0 is reported as an
  // invalid mode.
  if (done < 0) return 0;
  if (!done) {
    error_disp("Invalid calc.mode");
    return 0;
  }
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

// With no second operand only the unary operator makes sense; a binary one would combine A
// with whatever an earlier built-in left in a scratch buffer.
int bitCalc2Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a, op;
  if (!vkPopArg(stack, sp, vk_tc, &op)) return 0;
  if (!op.isString()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal()) return vkInvalidArguments();
  const char* name = reinterpret_cast<const char*>(vk_tc);
  // Only "~" passes. Any other name, including a binary operator's, is reported as an invalid mode
  // before DoBitCalc runs, and DoBitCalc gets no second buffer.
  if (std::strcmp(name, "~") != 0) {
    error_disp("Invalid calc.mode");
    return 0;
  }
  if (DoBitCalc(vk_ta, nullptr, a.rows, a.cols, name) != 1) return 0;
  return vkPushReals(stack, sp, vk_ta, a.rows, a.cols);
}

// Marks the edge of non-zero regions. An element is 1 when it is non-zero and one of its eight
// neighbours inside the matrix is zero, and 0 otherwise. Cells beyond the border do not count as
// zero, so an all-ones 3 x 3 gives all zeros, while one with a zero centre marks its eight outer
// cells.
int boundaryBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg m;
  if (!vkPopArg(stack, sp, vk_ta, &m)) return 0;
  // Matrices smaller than 3 x 3 in either direction are refused.
  if (!m.isReal() || m.rows <= 2 || m.cols <= 2) return vkInvalidArguments();
  const int rows = m.rows, cols = m.cols;
  auto at = [&](int r, int c) { return vk_ta[static_cast<long long>(r) * cols + c]; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      double mark = 0.0;
      // The loops stop at the first zero neighbour: the break leaves the column loop, and the test
      // on mark ends the row loop.
      if (at(r, c) != 0)
        for (int i = r - 1; i <= r + 1 && mark == 0; ++i)
          for (int j = c - 1; j <= c + 1; ++j)
            if (i >= 0 && i < rows && j >= 0 && j < cols && at(i, j) == 0) {
              mark = 1.0;
              break;
            }
      // The marks go to vk_tc, not vk_ta, so every neighbour test reads the original values.
      vk_tc[static_cast<long long>(r) * cols + c] = mark;
    }
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

// Argument 2 is popped into vk_tb and argument 1 into vk_ta.
int betaBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg p, q;
  if (!vkPopArg(stack, sp, vk_tb, &q)) return 0;
  if (!q.isReal()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &p)) return 0;
  if (!p.isReal()) return vkInvalidArguments();
  int n = 0;
  bool pScalar = false, qScalar = false;
  // Both must be columns, either of equal length or with one of them 1 x 1 and paired with every
  // row of the other. Two 1 x 1 arguments take the first branch, giving n = 1; any other shape is
  // an invalid size.
  if (p.rows == q.rows && p.cols == 1 && q.cols == 1) {
    n = p.rows;
  } else if (p.rows == 1 && p.cols == 1 && q.cols == 1) {
    n = q.rows;
    pScalar = true;
  } else if (q.rows == 1 && q.cols == 1 && p.cols == 1) {
    n = p.rows;
    qScalar = true;
  } else {
    error_disp("Invalid size.");
    return 0;
  }
  // Like gamma, the beta function is taken of arguments above 0 (its gammas give no meaningful
  // value at or below 0, and B(inf, -1) no number at all); infinity is the limit there.
  const auto above0 = [](double v) { return v > 0; };
  if (!pravella::argumentHolds(pravella::kInvalidArguments, 1, vk_ta, p.rows, p.cols, above0,
                               pravella::kNotAboveZero) ||
      !pravella::argumentHolds(pravella::kInvalidArguments, 2, vk_tb, q.rows, q.cols, above0,
                               pravella::kNotAboveZero))
    return 0;
  // The result is an n x 1 column in vk_tc, each element from DoBeta on the paired values.
  for (int i = 0; i < n; ++i) DoBeta(vk_ta[pScalar ? 0 : i], vk_tb[qScalar ? 0 : i], &vk_tc[i]);
  return vkPushReals(stack, sp, vk_tc, n, 1);
}

// The window width, argument 2, comes off the stack first.
int bibun2Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double kv = 0;
  if (!vkPopNumber(stack, sp, &kv)) return 0;
  VkArg m;
  if (!vkPopArg(stack, sp, vk_ta, &m)) return 0;
  if (!m.isReal()) return vkInvalidArguments();
  // A window of no width divides by zero, and one wider than the data leaves no rows.
  if (!(kv >= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, kv, "a window of no width");
  // The width is truncated, so 2.9 is a window of 2; nan and values below 1 were refused above.
  const int k = vkTruncToInt(kv);
  // The data need more than 2k rows: 10 rows take k up to 4 (leaving 2), while k = 5 leaves 0 and
  // is refused. The subtraction is done in long long so a huge k cannot overflow.
  if (static_cast<long long>(m.rows) - 2LL * k < 1) return vkInvalidArguments();
  int rows = 0, cols = 0;
  // DoBibunN writes into vk_tc and reports the result's shape through rows and cols.
  DoBibunN(vk_ta, vk_tc, m.rows, m.cols, k, &rows, &cols);
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

// Derivative of each column of Y by the cubic spline over x, at the points xi.
int bibun3Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The points xi are the third argument and come off first, into vk_tc; Y goes to vk_tb and x to
  // vk_ta. xi and x must be columns, and x must have one row per row of Y.
  VkArg xi, y, x;
  if (!vkPopArg(stack, sp, vk_tc, &xi)) return 0;
  if (!xi.isReal() || xi.cols != 1) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_tb, &y)) return 0;
  if (!y.isReal()) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &x)) return 0;
  if (!x.isReal() || x.cols != 1 || x.rows != y.rows) return vkInvalidArguments();
  // The p x m result is built where the points were, so it must fit a value.
  int rows = 0, cols = 0;
  // Only the check matters here. The shape it reports is not used, since the push gives xi.rows x
  // y.cols itself.
  if (!vkMatrixShape(xi.rows, y.cols, 0, &rows, &cols)) return 0;
  // The points are copied out because DoSplineDif writes its result over vk_tc, where they were
  // popped.
  const std::vector<double> points(vk_tc, vk_tc + xi.rows);
  // DoSplineDif receives y.rows - 1, one less than the number of data rows; a false return fails
  // the call.
  if (!DoSplineDif(vk_ta, vk_tb, points.data(), y.rows - 1, y.cols, xi.rows, vk_tc)) return 0;
  return vkPushReals(stack, sp, vk_tc, xi.rows, y.cols);
}

// As in kA, a name with two argument counts (bit_rev, bitCalc, bibun) has an entry for each.
constexpr VkBuiltin kB[] = {
    {"byteOrder", 1, byteOrderBuiltin},
    {"byteOrderBigEndian", 1, byteOrderBigEndianBuiltin},
    {"beepSoundStatus", 1, beepSoundStatusBuiltin},
    {"bit_disp", 1, bitDispBuiltin},
    {"bit_and", 2, bitBinary<bitAnd>},
    {"bit_or", 2, bitBinary<bitOr>},
    {"bit_xor", 2, bitBinary<bitXor>},
    {"bit_not", 1, bitNotBuiltin},
    {"bit_rev", 1, bitRev1Builtin},
    {"bit_rev", 2, bitRev2Builtin},
    {"bitCalc", 3, bitCalc3Builtin},
    {"bitCalc", 2, bitCalc2Builtin},
    {"boundary", 1, boundaryBuiltin},
    {"beta", 2, betaBuiltin},
    {"bibun", 2, bibun2Builtin},
    {"bibun", 3, bibun3Builtin},
};

}  // namespace

// Hands the call unchanged to vkRunBuiltinChain over kA.
int DoFunctionA(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return vkRunBuiltinChain(kA, count, code, pc, stack, sp);
}
// The same table, read-only, for code that needs its names and counts.
std::span<const VkBuiltin> vkBuiltinTableA() { return kA; }

int DoFunctionB(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return vkRunBuiltinChain(kB, count, code, pc, stack, sp);
}
std::span<const VkBuiltin> vkBuiltinTableB() { return kB; }
