/*
 * Carries out the calculator's operators on the top entries of a CalcStackEntry stack: arithmetic,
 * power, transpose, factorial, matrix literals, display, element access, relations and logical
 * operators. Each handler checks the operand count, types and sizes, then puts the result where
 * the left operand stood. For two numeric operands, a family's order list picks the first Shape
 * that fits, resultDims gives the result's size, and resultFits refuses sizes past the limit
 * before anything is written. combine then walks forEachPair into a block from resultBlock (the
 * left operand's own, the assigned variable's, or a fresh one), and finishResult installs it.
 * Other results are built in the scratch vk_tc and pushed with PushToStack; DoOperator passes a
 * StoreTarget so that results can land in the variable being assigned.
 */
#include "lang/operators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "lang/assignment_target.h"
#include "lang/matrix_shape.h"
#include "lang/picture_ops.h"
#include "lang/report.h"
#include "lang/run_state.h"
#include "lang/stack.h"
#include "lang/variables.h"
#include "platform/cformat.h"

namespace {

// ---------------------------------------------------------------------------------------
// Shapes.

enum class Shape { None, Same, BScalar, AScalar, BColumn, BRow, OuterColRow, OuterRowCol, Product };

// Filled from each entry's msize as rows and nsize as columns, as combine, arithmetic, power and
// DoRelation do.
struct Dims {
  int r, c, r2, c2;  // a is r by c, b is r2 by c2
};

// Whether the two sizes allow case s; None and any unlisted case never fit.
bool fits(Shape s, const Dims& d) {
  switch (s) {
    case Shape::Same:
      return d.r == d.r2 && d.c == d.c2;
    case Shape::BScalar:
      return d.r2 == 1 && d.c2 == 1;
    case Shape::AScalar:
      return d.r == 1 && d.c == 1;
    case Shape::BColumn:
      return d.c2 == 1 && d.r2 == d.r;
    case Shape::BRow:
      return d.r2 == 1 && d.c2 == d.c;
    case Shape::OuterColRow:
      // A column of any length and a row of any length make a table: a 3x1 with a 1x4 gives 3x4.
      return d.c == 1 && d.r2 == 1;
    case Shape::OuterRowCol:
      // A row and a column: the result takes b's length as rows and a's as columns, so a 1x4 with
      // a 3x1 gives 3x4.
      return d.r == 1 && d.c2 == 1;
    case Shape::Product:
      // Only the inner sizes must agree: 2x3 by 3x5 fits, and 3x2 by 3x5 does not.
      return d.c == d.r2;
    default:
      return false;
  }
}

// Each operator family tries its shape cases in its own order; the first that fits decides.
template <std::size_t N>
Shape firstFit(const Shape (&order)[N], const Dims& d) {
  // Several cases can fit at once: two 1x1 values fit Same, BScalar and AScalar, and two 1x3
  // values fit both Same and BRow. The first case in the family's list wins and sets the result's
  // shape and walk.
  for (Shape s : order)
    if (fits(s, d)) return s;
  return Shape::None;
}

// Addition and subtraction have no OuterRowCol, so a row plus a column (1x3 + 3x1) fits no case
// and is refused, while a column plus a row (3x1 + 1x4) gives 3x4.
constexpr Shape kAddSubOrder[] = {Shape::Same,    Shape::BScalar, Shape::AScalar,
                                  Shape::BColumn, Shape::BRow,    Shape::OuterColRow};
constexpr Shape kElementOrder[] = {Shape::BScalar, Shape::AScalar, Shape::Same,
                                   Shape::BRow,    Shape::BColumn, Shape::OuterColRow};
// Division tries BRow before Same and takes no outer case: a 1 by n divisor is repeated down every
// row of a.
constexpr Shape kDivOrder[] = {Shape::BScalar, Shape::AScalar, Shape::BRow, Shape::Same, Shape::BColumn};
// '*' only scales by a 1x1 value or forms the matrix product; the element-wise product of equal
// shapes is the 'x' operator's.
constexpr Shape kMulOrder[] = {Shape::BScalar, Shape::AScalar, Shape::Product};
// Power is the only family that also takes OuterRowCol.
constexpr Shape kPowOrder[] = {Shape::BScalar, Shape::AScalar,     Shape::Same,       Shape::BRow,
                               Shape::BColumn, Shape::OuterColRow, Shape::OuterRowCol};

// The result has a's shape unless b decides part of it. Example: AScalar gives b's shape, Product
// of 2x3 and 3x5 gives 2x5, and OuterRowCol of a 1x4 with a 3x1 gives 3x4.
void resultDims(Shape s, const Dims& d, int* rows, int* cols) {
  switch (s) {
    case Shape::AScalar:
      *rows = d.r2, *cols = d.c2;
      return;
    case Shape::OuterColRow:
      *rows = d.r, *cols = d.c2;
      return;
    case Shape::OuterRowCol:
      *rows = d.r2, *cols = d.c;
      return;
    case Shape::Product:
      *rows = d.r, *cols = d.c2;
      return;
    default:
      *rows = d.r, *cols = d.c;
      return;
  }
}

// Calls f(k, ia, ib) for every result element k with the indices of its two operands.
template <typename F>
inline void forEachPair(Shape s, const Dims& d, F&& f) {
  // k is always the row-major place in the result; ia and ib are row-major places in a and b.
  switch (s) {
    case Shape::Same: {
      const std::size_t n = static_cast<std::size_t>(d.r) * d.c;
      for (std::size_t k = 0; k < n; ++k) f(k, k, k);
      return;
    }
    case Shape::BScalar: {
      const std::size_t n = static_cast<std::size_t>(d.r) * d.c;
      for (std::size_t k = 0; k < n; ++k) f(k, k, std::size_t{0});
      return;
    }
    case Shape::AScalar: {
      const std::size_t n = static_cast<std::size_t>(d.r2) * d.c2;
      for (std::size_t k = 0; k < n; ++k) f(k, std::size_t{0}, k);
      return;
    }
    case Shape::BColumn:
      for (int i = 0; i < d.r; ++i)
        for (int j = 0; j < d.c; ++j) {
          // b's element is chosen by the row: in a 2x3 a with a 2x1 b, element (1, 2) is k = 5 and
          // reads b[1].
          const std::size_t k = static_cast<std::size_t>(i) * d.c + j;
          f(k, k, static_cast<std::size_t>(i));
        }
      return;
    case Shape::BRow:
      for (int i = 0; i < d.r; ++i)
        for (int j = 0; j < d.c; ++j) {
          const std::size_t k = static_cast<std::size_t>(i) * d.c + j;
          // b's element is chosen by the column: in a 2x3 a with a 1x3 b, element (1, 2) is k = 5
          // and reads b[2].
          f(k, k, static_cast<std::size_t>(j));
        }
      return;
    case Shape::OuterColRow:
      // a is indexed by the row and b by the column: a 3x1 with a 1x4 gives element (2, 3) at k =
      // 11 from a[2] and b[3].
      for (int i = 0; i < d.r; ++i)
        for (int j = 0; j < d.c2; ++j)
          f(static_cast<std::size_t>(i) * d.c2 + j, static_cast<std::size_t>(i), static_cast<std::size_t>(j));
      return;
    // Rows follow b and columns follow a: result (i, j) reads a[j] and b[i], at k = i * c + j.
    case Shape::OuterRowCol:
      for (int i = 0; i < d.r2; ++i)
        for (int j = 0; j < d.c; ++j)
          f(static_cast<std::size_t>(i) * d.c + j, static_cast<std::size_t>(j), static_cast<std::size_t>(i));
      return;
    // None and Product call nothing here; arithmetic computes the product itself and never hands
    // it to combine.
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------
// Element arithmetic.

enum class Arith { Add, Sub, Mul, Div, Pow };

// Chooses the operation for each element, which the mixed integer and real paths of combine use;
// the all-real path writes each operation in a loop of its own instead.
inline double realOp(Arith op, double x, double y) {
  switch (op) {
    case Arith::Add:
      return x + y;
    case Arith::Sub:
      return x - y;
    case Arith::Mul:
      return x * y;
    case Arith::Div:
      return x / y;
    case Arith::Pow:
      return std::pow(x, y);
  }
  return 0.0;
}

// Integer arithmetic wraps modulo 2^32 like the machine's; the quotient truncates toward zero
// and INT_MIN / -1 wraps to INT_MIN instead of trapping.
inline int32_t intOp(Arith op, int32_t x, int32_t y) {
  // The sums are taken on unsigned copies because unsigned overflow is defined to wrap: 2147483647
  // + 1 gives -2147483648.
  const auto ux = static_cast<uint32_t>(x);
  const auto uy = static_cast<uint32_t>(y);
  switch (op) {
    case Arith::Add:
      return static_cast<int32_t>(ux + uy);
    case Arith::Sub:
      return static_cast<int32_t>(ux - uy);
    case Arith::Mul:
      return static_cast<int32_t>(ux * uy);
    case Arith::Div:
      // Dividing by -1 is done as unsigned negation, so -2147483648 / -1 gives -2147483648.
      if (y == -1) return static_cast<int32_t>(0u - ux);
      return x / y;
    // Pow never comes here: power always asks combine for a real result.
    default:
      return 0;
  }
}

inline bool isNumber(int type) { return type == kValueReal || type == kValueInt; }
inline bool isScalarReal(const CalcStackEntry& e) {
  return e.type == kValueReal && e.msize == 1 && e.nsize == 1;
}

// The product is taken in size_t, so two int sizes cannot overflow int here.
inline std::size_t elementsOf(const CalcStackEntry& e) { return static_cast<std::size_t>(e.msize) * e.nsize; }

// Whether any used divisor is zero ("Divide by Zero" when that element is reached; the whole
// result is computed only when none is).
bool hasZero(const CalcStackEntry& b, std::size_t used) {
  if (b.type == kValueReal) {
    const double* p = b.data.doubles();
    for (std::size_t k = 0; k < used; ++k)
      if (p[k] == 0.0) return true;
  } else {
    // Any type other than real is read as 4-byte integers; arithmetic calls this only with
    // numbers.
    const int32_t* p = b.data.ints();
    for (std::size_t k = 0; k < used; ++k)
      if (p[k] == 0) return true;
  }
  return false;
}

// Replaces the two operands on top of the stack by the result built in vk_tc.
int pushResult(CalcStackEntry* stack, int* sp, int type, int rows, int cols) {
  *sp -= 2;
  // The two operands' places are given up first, so the result from vk_tc lands where a stood.
  return PushToStack(stack, sp, vk_tc, type, rows, cols);
}

// Where the statement puts the operator's result: "c = a x b" compiles to a, b, "x", c, "=".
struct StoreTarget {
  // These are the statement's length, its code and the operator's place, as DoOperator passes
  // them. The default target has null code and so never yields a block, as for DoAddSub, DoMulDiv
  // and DoMulDivOP.
  int count = 0;
  vk_Code* code = nullptr;
  int pc = -1;
  VkBytes* block(int type, std::size_t bytes) const {
    return code ? vkAssignmentTargetBlock(count, code, pc, type, bytes) : nullptr;
  }
};

// The block an operator writes its result into: the left operand's own, when it has no other
// owner, the same size and type and every result element depends only on the operand element
// at the same place (so the value is written once, in place); else the block of the variable
// the result is assigned to, when that holds a value of this size that nothing else shares
// (a loop that assigns a large result every turn then writes into memory already mapped,
// instead of faulting in a new block and freeing the old one); else a fresh one. Null after
// reporting when memory cannot be had.
unsigned char* resultBlock(Shape s, CalcStackEntry& a, int type, std::size_t bytes, VkBytes& fresh,
                           const StoreTarget& target) {
  // Same and BScalar read only a's element k for result k, so overwriting a as it goes never reads
  // a changed element. A shared block is left alone so that no other holder sees the change, and
  // results of 64 bytes or less never take this path. Example: a 10x10 real a plus a 1x1 b needs
  // 800 bytes, exactly a's block.
  if ((s == Shape::Same || s == Shape::BScalar) && a.type == type && a.data.size() == bytes && bytes > 64 &&
      !a.data.shared())
    return a.data.data();
  if (bytes > 64) {
    if (VkBytes* into = target.block(type, bytes)) {
      unsigned char* out = into->data();  // its only owner: no copy
      // The result shares the block until the assignment takes it back.
      fresh = *into;
      return out;
    }
  }
  // The only report on this path; combine returns 0 as soon as it gets null.
  if (!fresh.resize(bytes)) {
    error_disp("Memory allocation error.");
    return nullptr;
  }
  return fresh.data();
}

// Replaces the two operands on top of the stack by the result (in `fresh`, or written into the
// left operand when `fresh` is empty).
int finishResult(CalcStackEntry* stack, int* sp, VkBytes& fresh, bool inPlace, int type, int rows, int cols) {
  *sp -= 2;
  // a's entry, now the top, takes the result; when the result was written in place, its data
  // already holds it.
  CalcStackEntry& e = stack[*sp];
  if (!inPlace) e.data = std::move(fresh);
  e.type = type;
  e.msize = rows;
  e.nsize = cols;
  // The right operand's entry is dead now: it must not keep a variable's block alive.
  stack[*sp + 1].data.releaseIfShared();
  ++*sp;
  return 1;
}

// Combines two numeric operands by a shape case and replaces them by the result.
int combine(Arith op, Shape s, CalcStackEntry& a, const CalcStackEntry& b, CalcStackEntry* stack, int* sp,
            const StoreTarget& target, bool realResult = false) {
  const Dims d{a.msize, a.nsize, b.msize, b.nsize};
  int rows = 0, cols = 0;
  resultDims(s, d, &rows, &cols);
  const bool aInt = a.type == kValueInt;
  const bool bInt = b.type == kValueInt;
  const double* pa = a.data.cdoubles();
  const double* pb = b.data.cdoubles();
  const int32_t* ia = a.data.cints();
  const int32_t* ib = b.data.cints();
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  VkBytes fresh;
  // The result is real when power asks for it or when both operands are real; any integer operand
  // otherwise makes it integer.
  if (realResult || (!aInt && !bInt)) {
    // 8 bytes per element: a 3x4 result asks for 96 bytes.
    unsigned char* block = resultBlock(s, a, kValueReal, n * 8, fresh, target);
    if (!block) return 0;
    double* out = reinterpret_cast<double*>(block);
    if (!aInt && !bInt) {
      switch (op) {
        case Arith::Add:
          forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) { out[k] = pa[x] + pb[y]; });
          break;
        case Arith::Sub:
          forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) { out[k] = pa[x] - pb[y]; });
          break;
        case Arith::Mul:
          forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) { out[k] = pa[x] * pb[y]; });
          break;
        case Arith::Div:
          forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) { out[k] = pa[x] / pb[y]; });
          break;
        case Arith::Pow:
          forEachPair(s, d,
                      [&](std::size_t k, std::size_t x, std::size_t y) { out[k] = std::pow(pa[x], pb[y]); });
          break;
      }
    } else {
      // Only power reaches this path, and its exponent is always real, so here a is the integer;
      // each integer is widened to double.
      forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) {
        out[k] = realOp(op, aInt ? ia[x] : pa[x], bInt ? ib[y] : pb[y]);
      });
    }
    // block != fresh.cdata() means the result went into a's block and fresh stayed empty. A block
    // from the assignment target was shared into fresh, so it compares equal and the entry takes
    // fresh.
    return finishResult(stack, sp, fresh, block != fresh.cdata(), kValueReal, rows, cols);
  }
  // 4 bytes per element.
  unsigned char* block = resultBlock(s, a, kValueInt, n * 4, fresh, target);
  if (!block) return 0;
  auto* out = reinterpret_cast<int32_t*>(block);
  if (aInt && bInt) {
    forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) { out[k] = intOp(op, ia[x], ib[y]); });
  } else {
    // One integer and one real operand: the operation in doubles, the result truncated. A nan
    // has no whole number: refused before anything is written (the result may be written into
    // an operand's or the assigned variable's block).
    bool refused = false;
    double nanLeft = 0, nanRight = 0;
    // The first pass only tests. nan can come from a real operand that is nan, and also from an
    // integer 0 times a real infinity. The first such pair is kept for the message.
    forEachPair(s, d, [&](std::size_t, std::size_t x, std::size_t y) {
      const double u = aInt ? ia[x] : pa[x], w = bInt ? ib[y] : pb[y];
      if (!refused && std::isnan(realOp(op, u, w))) {
        refused = true;
        nanLeft = u;
        nanRight = w;
      }
    });
    if (refused) {
      // Indexed by the Arith value, so the symbols follow the enum's order: Add, Sub, Mul, Div,
      // Pow.
      static constexpr char kSymbol[] = {'+', '-', '*', '/', '^'};
      return vkRefuseNanWhole(vkNumberWords(nanLeft) + " " + kSymbol[static_cast<int>(op)] + " " +
                              vkNumberWords(nanRight) + " gives nan");
    }
    forEachPair(s, d, [&](std::size_t k, std::size_t x, std::size_t y) {
      // The same operations as in the test, now written, each cut to an integer by vkTruncToInt.
      out[k] = vkTruncToInt(realOp(op, aInt ? ia[x] : pa[x], bInt ? ib[y] : pb[y]));
    });
  }
  return finishResult(stack, sp, fresh, block != fresh.cdata(), kValueInt, rows, cols);
}

// Whether a result of rows x cols of the given type fits the scratch buffer.
bool resultFits(int rows, int cols, bool integer) {
  // The count is taken in 64 bits since rows times cols of two ints can pass 2^31. An integer
  // result is allowed twice the count, its elements being 4 bytes against a double's 8.
  const int64_t n = static_cast<int64_t>(rows) * cols;
  return integer ? n <= 2 * static_cast<int64_t>(TNumber) : n <= TNumber;
}

// Operands within the limit can make a result past it (an outer product, a column times a
// row): the operator's own message, then the shape check's reason, "a matrix of 625000 x 2
// has 1250000 elements; a value holds at most 1000000". Said before anything is written.
int refuseResultSize(const char* message, int rows, int cols, bool integer) {
  // least is 0 because only the element count is at fault here; the shape check words the reason.
  const std::string reason = integer ? pravella::integerMatrixShapeProblem(rows, cols, 0)
                                     : pravella::matrixShapeProblem(rows, cols, 0);
  error_disp(std::string(message) + ": " + reason + ".");
  return 0;
}

bool needOperands(int* sp, int n) {
  if (*sp >= n) return true;
  // Compiled code always provides the operands; code built by hand may not.
  error_disp("Stack (calc)");
  return false;
}

// ---------------------------------------------------------------------------------------
// Strings.

int stringOperator(char op, const CalcStackEntry& a, const CalcStackEntry& b, CalcStackEntry* stack,
                   int* sp) {
  // Each text is read up to the first zero in its block.
  const std::string_view left(a.data.chars());
  const std::string_view right(b.data.chars());
  std::string result;
  int msize = 0, nsize = 0;
  if (op == '+') {
    // A string holds 8 bytes for every element a value may have, its closing zero among them.
    const std::size_t bytes = static_cast<std::size_t>(TNumber) * 8;
    if (left.size() + right.size() + 1 > bytes) {
      error_disp(
          pravella::cformat("Too big data: the joined string has %zu bytes; a string holds at most %zu.",
                            left.size() + right.size(), bytes > 0 ? bytes - 1 : 0));
      return 0;
    }
    result.reserve(left.size() + right.size());
    result.append(left).append(right);
    // The joined string's msize and nsize are the sums of the two entries' own, not its length.
    msize = a.msize + b.msize;
    nsize = a.nsize + b.nsize;
  } else if (op == '-') {
    // '-' keeps the text before the first occurrence of right: 'abcabc' - 'ca' gives 'ab'. An
    // empty right finds place 0 and gives an empty string, and a right that does not occur keeps
    // all of left.
    const std::size_t at = right.empty() ? 0 : left.find(right);
    result.assign(left.substr(0, at == std::string_view::npos ? left.size() : at));
    msize = static_cast<int>(result.size());
  } else {
    // '/' removes the first occurrence of right: 'abcabc' / 'ca' gives 'abbc'. An empty right
    // removes nothing.
    const std::size_t at = right.empty() ? std::string_view::npos : left.find(right);
    result.assign(left);
    if (at != std::string_view::npos) result.erase(at, right.size());
    msize = static_cast<int>(result.size());
  }
  *sp -= 2;
  // The operands are popped only after the result string is built, because left and right view
  // their blocks.
  return PushToStack(stack, sp, result.c_str(), kValueString, msize, nsize);
}

// ---------------------------------------------------------------------------------------
// The arithmetic families.

int arithmetic(char op, CalcStackEntry* stack, int* sp, const StoreTarget& target = {}) {
  if (!needOperands(sp, 2)) return 0;
  CalcStackEntry& a = stack[*sp - 2];
  const CalcStackEntry& b = stack[*sp - 1];

  // Scalars: the common case, computed in place without the scratch buffers.
  if (isScalarReal(a) && isScalarReal(b)) {
    // Both values are 1x1 reals: the result is written over a's element, and b is dropped by
    // lowering sp.
    const double x = a.data.doubles()[0];
    const double y = b.data.doubles()[0];
    double r;
    switch (op) {
      case '+':
        r = x + y;
        break;
      case '-':
        r = x - y;
        break;
      case '*':
      // For single numbers '*' and 'x' are the same product.
      case 'x':
        r = x * y;
        break;
      case '/':
        // '/' and '%' refuse a zero divisor before dividing; a nan or infinite divisor goes
        // through.
        if (y == 0.0) {
          error_disp("Divide by zero");
          return 0;
        }
        r = x / y;
        break;
      default:  // '%'
        if (y == 0.0) {
          error_disp("Divide by Zero");
          return 0;
        }
        r = x / y;
        break;
    }
    a.data.doubles()[0] = r;
    --*sp;
    return 1;
  }

  if (isNumber(a.type) && isNumber(b.type)) {
    const Dims d{a.msize, a.nsize, b.msize, b.nsize};
    // Any integer operand makes the result integer here; only power keeps a real result for an
    // integer base.
    const bool intResult = a.type == kValueInt || b.type == kValueInt;
    int rows = 0, cols = 0;
    if (op == '+' || op == '-') {
      const Shape s = firstFit(kAddSubOrder, d);
      if (s == Shape::None) {
        error_disp("Invalid data structure.");
        return 0;
      }
      resultDims(s, d, &rows, &cols);
      // Checked before combine writes anything, since a column plus a row of allowed lengths can
      // make a table past the limit.
      if (!resultFits(rows, cols, intResult)) return refuseResultSize("Too big data", rows, cols, intResult);
      return combine(op == '+' ? Arith::Add : Arith::Sub, s, a, b, stack, sp, target);
    }
    if (op == 'x' || op == '%') {
      const Shape s = firstFit(kElementOrder, d);
      if (s == Shape::None) {
        error_disp("Invalid data size.");
        return 0;
      }
      resultDims(s, d, &rows, &cols);
      if (!resultFits(rows, cols, intResult)) return refuseResultSize("size overflow", rows, cols, intResult);
      // In every shape of this family each element of b is used as a divisor, so any zero refuses
      // the whole operation. The test runs only when the result has elements.
      if (op == '%' && rows * static_cast<int64_t>(cols) > 0 && hasZero(b, elementsOf(b))) {
        error_disp("Divide by Zero");
        return 0;
      }
      return combine(op == 'x' ? Arith::Mul : Arith::Div, s, a, b, stack, sp, target);
    }
    if (op == '/') {
      const Shape s = firstFit(kDivOrder, d);
      if (s == Shape::None) {
        error_disp("Invalid data structure.");
        return 0;
      }
      // A 1x1 zero divisor is refused here, before the size is checked.
      if (s == Shape::BScalar && hasZero(b, 1)) {
        error_disp("Divide by zero");
        return 0;
      }
      resultDims(s, d, &rows, &cols);
      if (!resultFits(rows, cols, intResult))
        return refuseResultSize("Elements overflow", rows, cols, intResult);
      if (rows * static_cast<int64_t>(cols) > 0 && hasZero(b, elementsOf(b))) {
        error_disp("Divide by Zero");
        return 0;
      }
      return combine(Arith::Div, s, a, b, stack, sp, target);
    }
    // '*': scaling by a 1 by 1 value, or the matrix product.
    const Shape s = firstFit(kMulOrder, d);
    if (s == Shape::None) {
      error_disp("Invalid data structure.");
      return 0;
    }
    resultDims(s, d, &rows, &cols);
    if (!resultFits(rows, cols, intResult))
      return refuseResultSize("Invalid data structure", rows, cols, intResult);
    // Scaling by a 1x1 value goes through combine; only the product is computed below, in vk_tc.
    if (s != Shape::Product) return combine(Arith::Mul, s, a, b, stack, sp, target);
    // k is the inner size shared by both operands, a.nsize == b.msize.
    const int k = a.nsize;
    const std::size_t n = static_cast<std::size_t>(rows) * cols;
    if (!intResult) {
      // vkMatrixProduct writes the real product into vk_tc; a false return is reported with the
      // break message.
      if (!vkMatrixProduct(a.data.cdoubles(), b.data.cdoubles(), vk_tc, rows, k, cols)) {
        error_disp(kVkBreakMessage);
        return 0;
      }
      return pushResult(stack, sp, kValueReal, rows, cols);
    }
    auto* out = reinterpret_cast<int32_t*>(vk_tc);
    if (a.type == kValueInt && b.type == kValueInt) {
      const int32_t* pa = a.data.cints();
      const int32_t* pb = b.data.cints();
      // Zeroed first because each result element accumulates over m.
      std::fill(out, out + n, 0);
      // The break test runs once per result row, so a long product can be stopped.
      for (int i = 0; i < rows; ++i) {
        if (vkBreakHeld()) {
          error_disp(kVkBreakMessage);
          return 0;
        }
        // For each m, element (i, m) of a scales row m of b into result row i. Both rows are
        // walked in order, and the sums wrap modulo 2^32 through unsigned arithmetic.
        for (int m = 0; m < k; ++m) {
          const auto x = static_cast<uint32_t>(pa[static_cast<std::size_t>(i) * k + m]);
          const int32_t* brow = pb + static_cast<std::size_t>(m) * cols;
          int32_t* crow = out + static_cast<std::size_t>(i) * cols;
          for (int j = 0; j < cols; ++j)
            crow[j] =
                static_cast<int32_t>(static_cast<uint32_t>(crow[j]) + x * static_cast<uint32_t>(brow[j]));
        }
      }
    } else {
      // Mixed: the running sum is an integer, truncated after every addition.
      for (int i = 0; i < rows; ++i) {
        if (vkBreakHeld()) {
          error_disp(kVkBreakMessage);
          return 0;
        }
        for (int j = 0; j < cols; ++j) {
          // The sum is cut to an integer after every term: a row [0.6, 0.6] times an integer
          // column [1, 1] gives 0, not 1.
          int32_t sum = 0;
          for (int m = 0; m < k; ++m) {
            const std::size_t ia = static_cast<std::size_t>(i) * k + m;
            const std::size_t ib = static_cast<std::size_t>(m) * cols + j;
            const double x = a.type == kValueInt ? a.data.cints()[ia] : a.data.cdoubles()[ia];
            const double y = b.type == kValueInt ? b.data.cints()[ib] : b.data.cdoubles()[ib];
            // nan appears when x or y is nan or when infinity meets zero; it is refused at the
            // first such term.
            if (std::isnan(sum + x * y))
              return vkRefuseNanWhole(pravella::cformat("%d + ", sum) + vkNumberWords(x) + " * " +
                                      vkNumberWords(y) + " gives nan");
            sum = vkTruncToInt(sum + x * y);
          }
          out[static_cast<std::size_t>(i) * cols + j] = sum;
        }
      }
    }
    return pushResult(stack, sp, kValueInt, rows, cols);
  }

  if (a.type == kValueString && b.type == kValueString) {
    if (op == '+' || op == '-' || op == '/') return stringOperator(op, a, b, stack, sp);
    error_disp("Invalid data type.");
    return 0;
  }
  // A picture on the left takes this path whatever b is. Copies of both entries are taken before
  // the pop, so DoPictureOperator may push over their places.
  if (a.type == kValuePicture || (b.type == kValuePicture && a.type == kValuePicture)) {
    const CalcStackEntry left = a;
    const CalcStackEntry right = b;
    *sp -= 2;
    return DoPictureOperator(op, left, right, stack, sp);
  }
  // Any other pairing, such as a number with a string, is refused.
  error_disp(op == '+' || op == '-' ? "Invalid data structure." : "Invalid data type.");
  return 0;
}

// ---------------------------------------------------------------------------------------
// One-operand operators.

int transpose(CalcStackEntry* stack, int* sp) {
  if (!needOperands(sp, 1)) return 0;
  const CalcStackEntry& a = stack[*sp - 1];
  if (a.type == kValuePicture) {
    const CalcStackEntry picture = a;
    --*sp;
    return DoPictureTranspose(picture, stack, sp);
  }
  if (!isNumber(a.type)) {
    error_disp("Invalid data type.");
    return 0;
  }
  // Element (i, j) of an r by c matrix goes to place j * r + i in vk_tc, and the result is pushed
  // as c by r: in a 2x3 matrix, (0, 2) at place 2 moves to place 4.
  const int r = a.msize, c = a.nsize;
  if (a.type == kValueReal) {
    const double* p = a.data.doubles();
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < c; ++j)
        vk_tc[static_cast<std::size_t>(j) * r + i] = p[static_cast<std::size_t>(i) * c + j];
  } else {
    const int32_t* p = a.data.ints();
    auto* out = reinterpret_cast<int32_t*>(vk_tc);
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < c; ++j)
        out[static_cast<std::size_t>(j) * r + i] = p[static_cast<std::size_t>(i) * c + j];
  }
  const int type = a.type;
  --*sp;
  return PushToStack(stack, sp, vk_tc, type, c, r);
}

int factorial(CalcStackEntry* stack, int* sp) {
  if (!needOperands(sp, 1)) return 0;
  const CalcStackEntry& a = stack[*sp - 1];
  if (!isNumber(a.type)) {
    error_disp("Invalid data type.");
    return 0;
  }
  const std::size_t n = elementsOf(a);
  if (a.type == kValueReal) {
    const double* p = a.data.doubles();
    // The factors are counted by the argument's whole number, which nan has not.
    for (std::size_t k = 0; k < n; ++k)
      if (std::isnan(p[k]))
        return vkRefuseNanWhole(
            n == 1 ? std::string("the factorial's argument is nan")
                   : pravella::cformat("element %zu of the factorial's argument is nan", k + 1));
    for (std::size_t k = 0; k < n; ++k) {
      // Each element is cut to an integer before the factors are counted: 3.9 gives 3! = 6, and
      // zero or a negative number gives 1.
      const int32_t m = vkTruncToInt(p[k]);
      double f = 1.0;
      // Past 170! a double is infinite; further factors change nothing.
      for (int32_t i = 2; i <= m && i <= 171; ++i) f *= i;
      vk_tc[k] = f;
    }
  } else {
    const int32_t* p = a.data.ints();
    auto* out = reinterpret_cast<int32_t*>(vk_tc);
    for (std::size_t k = 0; k < n; ++k) {
      // A negative element runs no factor and gives 1; the loop stops as soon as the wrapped
      // product is 0.
      uint32_t f = 1;
      // Modulo 2^32 the product is 0 from 34! on.
      for (int32_t i = 2; i <= p[k] && f != 0; ++i) f *= static_cast<uint32_t>(i);
      out[k] = static_cast<int32_t>(f);
    }
  }
  const int type = a.type, r = a.msize, c = a.nsize;
  --*sp;
  return PushToStack(stack, sp, vk_tc, type, r, c);
}

int power(CalcStackEntry* stack, int* sp, const StoreTarget& target) {
  if (!needOperands(sp, 2)) return 0;
  CalcStackEntry& a = stack[*sp - 2];
  const CalcStackEntry& b = stack[*sp - 1];
  // The exponent may be any shape but must be real; an integer exponent is refused.
  if (b.type != kValueReal) {
    error_disp("Invalid data type.");
    return 0;
  }
  // The base is read as reals; an integer base is converted, a string or picture is refused.
  if (!isNumber(a.type)) {
    error_disp("Invalid data type.");
    return 0;
  }
  if (isScalarReal(a) && isScalarReal(b)) {
    a.data.doubles()[0] = std::pow(a.data.doubles()[0], b.data.doubles()[0]);
    --*sp;
    return 1;
  }
  const Dims d{a.msize, a.nsize, b.msize, b.nsize};
  const Shape s = firstFit(kPowOrder, d);
  if (s == Shape::None) {
    error_disp("Invalid data structure.");
    return 0;
  }
  int rows = 0, cols = 0;
  resultDims(s, d, &rows, &cols);
  // The result is always real, so the real element limit applies even for an integer base.
  if (!resultFits(rows, cols, false)) return refuseResultSize("Too big data", rows, cols, false);
  return combine(Arith::Pow, s, a, b, stack, sp, target, true);
}

// ---------------------------------------------------------------------------------------
// Matrix literal, display, element access.

int matrixLiteral(const vk_Code& rec, CalcStackEntry* stack, int* sp) {
  // The record carries the literal's shape: jump holds the rows and argc the columns. The elements
  // are the top n entries, first pushed lowest, in row-major order.
  const int rows = rec.jump;
  const int cols = rec.argc;
  const int64_t n = static_cast<int64_t>(rows) * cols;
  // A negative count or one past the limit is refused; only the limit case words a reason here,
  // and a short stack is reported by needOperands.
  if (n < 0 || n > TNumber || !needOperands(sp, static_cast<int>(n))) {
    if (n > TNumber) error_disp("Too big data: " + pravella::matrixShapeProblem(rows, cols, 0) + ".");
    return 0;
  }
  // The lowest of the n entries becomes element (1, 1), and the literal's result replaces all n of
  // them.
  const int base = *sp - static_cast<int>(n);
  for (int k = 0; k < n; ++k) {
    const CalcStackEntry& e = stack[base + k];
    if (!isScalarReal(e)) {
      error_disp("Illegal type of matrix element.");
      return 0;
    }
    vk_tc[k] = e.data.doubles()[0];
  }
  *sp = base;
  return PushToStack(stack, sp, vk_tc, kValueReal, rows, cols);
}

// ';' shows a value only when exactly one is on the stack, and pops it; with none, or with more,
// it succeeds without showing anything.
int display(CalcStackEntry* stack, int* sp) {
  if (*sp < 0) {
    error_disp("Invalid stack count before ';'.");
    return 0;
  }
  if (*sp != 1) return 1;
  const CalcStackEntry& e = stack[0];
  --*sp;
  return DispData(e.data.data(), e.type, e.msize, e.nsize);
}

// '@' is followed by the variable's record and, for an assignment, by '='. The four bounds lie on
// top of the stack: first row, last row, first column, last column, the first pushed lowest; an
// assigned value lies below them.
int elementAccess(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  if (*pc + 1 >= count) {
    error_disp("Undefined variable");
    return 0;
  }
  vk_Code& varRec = code[*pc + 1];
  const bool assignment = *pc + 2 < count && code[*pc + 2].name == "=";
  const int v = vkLookupVariable(varRec);
  if (v < 0) {
    error_disp("Undefined variable");
    return 0;
  }
  if (!needOperands(sp, 4)) return 0;
  // If any bound is not real, the step skips the variable record (and the '=') and succeeds with
  // the stack untouched.
  for (int k = 1; k <= 4; ++k) {
    if (stack[*sp - k].type != kValueReal) {
      *pc += assignment ? 2 : 1;
      return 1;
    }
  }
  static constexpr const char* kBoundNames[4] = {"first row", "last row", "first column", "last column"};
  int bounds[4];  // row-from, row-to, column-from, column-to
  // Popping from the top fills bounds from the last column back to the first row.
  for (int k = 3; k >= 0; --k) {
    const CalcStackEntry& e = stack[--*sp];
    if (e.msize != 1 || e.nsize != 1) {
      error_disp(pravella::cformat(
          "Invalid arguments: the %s of %s is given as a matrix of %d x %d, not one number.", kBoundNames[k],
          varRec.name.c_str(), e.msize, e.nsize));
      return 0;
    }
    // A place is a whole number from 1 (0 for a last row or column: the first one's); nan,
    // one below 0 or past the integers names none.
    const double b = e.data.doubles()[0];
    // Written so that nan fails the test too; 2147483648 is 2^31, the first value past int.
    if (!(b >= 0.0 && b < 2147483648.0)) {
      error_disp(pravella::cformat("Invalid arguments: the %s of %s is %s, not a place in it.",
                                   kBoundNames[k], varRec.name.c_str(), vkNumberWords(b).c_str()));
      return 0;
    }
    bounds[k] = vkTruncToInt(b);
  }
  int rf = bounds[0], rt = bounds[1], cf = bounds[2], ct = bounds[3];
  // A last of 0 means the same as its first, so bounds 2, 0, 3, 0 name element (2, 3) alone.
  if (rt == 0) rt = rf;
  if (ct == 0) ct = cf;
  // The places named as the program gave them: one element, or rows and columns from .. to.
  const bool single = rt == rf && ct == cf;
  const auto places = [&] {
    return single ? pravella::cformat("element (%d, %d) of %s", rf, cf, varRec.name.c_str())
                  : pravella::cformat("rows %d to %d and columns %d to %d of %s", rf, rt, cf, ct,
                                      varRec.name.c_str());
  };
  if (rt < rf || ct < cf || rf < 1 || cf < 1) {
    error_disp("Invalid arguments: " + places() + (single ? " is no place" : " are no places") +
               ": rows and columns count from 1, and a last is not before its first.");
    return 0;
  }
  VariableRecord& var = variableTable[v];
  const bool numeric = var.kind == kVarReal || var.kind == kVarInt;
  // Only the upper ends are checked here; the lower ones were refused above when below 1.
  const auto inRange = [&] { return var.state == 1 && numeric && rt <= var.msize && ct <= var.nsize; };
  const auto refuseOutside = [&] {
    if (var.state == 1 && numeric)
      error_disp("Invalid arguments: " + places() + (single ? " lies" : " lie") +
                 pravella::cformat(" outside it, a matrix of %d x %d.", var.msize, var.nsize));
    else
      error_disp("Invalid arguments: " + varRec.name + " holds no matrix of numbers to take elements of.");
    return 0;
  };
  // The size of the named block: rows 2 to 4 give 3 rows.
  const int rows = rt - rf + 1, cols = ct - cf + 1;
  const bool intVar = var.kind == kVarInt;

  if (!assignment) {
    if (!inRange()) return refuseOutside();
    // Copies the block row by row into vk_tc from place (rf - 1 + i, cf - 1 + j) of the variable's
    // row-major storage; the result keeps the variable's type.
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const std::size_t from = static_cast<std::size_t>(rf - 1 + i) * var.nsize + (cf - 1 + j);
        const std::size_t to = static_cast<std::size_t>(i) * cols + j;
        if (intVar)
          reinterpret_cast<int32_t*>(vk_tc)[to] = var.data.cints()[from];
        else
          vk_tc[to] = var.data.cdoubles()[from];
      }
    // Steps over the variable record, so it is not also pushed as a whole.
    ++*pc;
    return PushToStack(stack, sp, vk_tc, intVar ? kValueInt : kValueReal, rows, cols);
  }

  if (!needOperands(sp, 1)) return 0;
  // The assigned value sits below the four bounds, now on top.
  const CalcStackEntry& value = stack[--*sp];
  const std::size_t n = elementsOf(value);
  // One number fills every named place; otherwise only the counts must match, not the shapes: a
  // 1x6 value fills rows 1 to 2 and columns 1 to 3 in row-major order.
  if (n != 1 && n != static_cast<std::size_t>(rows) * cols) {
    error_disp("Invalid arguments: " + places() + (single ? " takes" : " take") +
               pravella::cformat(" one number or a matrix of %d x %d, not one of %d x %d.", rows, cols,
                                 value.msize, value.nsize));
    return 0;
  }
  if (!isNumber(value.type)) {
    error_disp("Invalid data tupe.");
    return 0;
  }
  if (!inRange()) return refuseOutside();
  // Nothing is stored before every element is known to have a whole number.
  if (intVar && value.type == kValueReal)
    for (std::size_t k = 0; k < n; ++k)
      if (std::isnan(value.data.cdoubles()[k])) {
        // The place named in the message: the first named place for a single value, otherwise
        // place k of the block in row-major order.
        const int i = n == 1 ? 0 : static_cast<int>(k / cols), j = n == 1 ? 0 : static_cast<int>(k % cols);
        return vkRefuseNanWhole(
            pravella::cformat("element (%d, %d) of %s is given nan", rf + i, cf + j, varRec.name.c_str()));
      }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const std::size_t src = n == 1 ? 0 : static_cast<std::size_t>(i) * cols + j;
      // The value is read as a double for a real variable. An integer variable takes an integer
      // value unchanged and a real one cut by vkTruncToInt.
      const double x = value.type == kValueInt ? value.data.ints()[src] : value.data.doubles()[src];
      const std::size_t to = static_cast<std::size_t>(rf - 1 + i) * var.nsize + (cf - 1 + j);
      if (intVar) {
        var.data.ints()[to] = value.type == kValueInt ? value.data.ints()[src] : vkTruncToInt(x);
      } else {
        var.data.doubles()[to] = x;
      }
    }
  *pc += 2;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------

int DoAddSub(vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // DoAddSub, DoMulDiv and DoMulDivOP pass no StoreTarget, so their results never go into an
  // assigned variable's block.
  return arithmetic(code[*pc].name[0], stack, sp);
}

int DoMulDiv(vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return arithmetic(code[*pc].name[0], stack, sp);
}

int DoMulDivOP(vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return arithmetic(code[*pc].name[0], stack, sp);
}

// Only one-character names are handled here; '@' moves pc past the records that follow it itself.
int DoOperator(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const std::string& name = code[*pc].name;
  if (name.size() == 1) {
    switch (name[0]) {
      case ';':
        return display(stack, sp);
      case '|':
        return matrixLiteral(code[*pc], stack, sp);
      case '+':
      case '-':
      case '*':
      case '/':
      case 'x':
      case '%':
        return arithmetic(name[0], stack, sp, StoreTarget{count, code, *pc});
      case '\'':
        return transpose(stack, sp);
      case '!':
        return factorial(stack, sp);
      case '^':
        return power(stack, sp, StoreTarget{count, code, *pc});
      case '@':
        return elementAccess(count, code, pc, stack, sp);
      default:
        break;
    }
  }
  error_disp("Unknown operator (calc).");
  return 0;
}

// ---------------------------------------------------------------------------------------
// Relations and logical operators.

namespace {

int relationOf(vk_Code& rec) {
  const int op = rec.op ? rec.op : vkOpcodeOf(rec);
  return op >= kRelGt && op <= kRelNe ? op : kOpOther;
}

// Turns a strcmp result into 1 or 0 for the relation: strcmp("abc", "abd") is negative, so kRelLt
// gives 1.
inline double relateCmp(int r, int c) {
  switch (r) {
    case kRelGt:
      return c > 0;
    case kRelGe:
      return c >= 0;
    case kRelEq:
      return c == 0;
    case kRelLe:
      return c <= 0;
    case kRelLt:
      return c < 0;
    case kRelNe:
      return c != 0;
    default:
      return 0.0;
  }
}

}  // namespace

int DoRelation(vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  if (!needOperands(sp, 2)) return 0;
  CalcStackEntry& a = stack[*sp - 2];
  const CalcStackEntry& b = stack[*sp - 1];
  const int rel = relationOf(code[*pc]);
  // Two 1x1 reals: the result overwrites a's element and b is dropped.
  if (isScalarReal(a) && isScalarReal(b) && rel != kOpOther) {
    a.data.doubles()[0] = vkRelate(rel, a.data.doubles()[0], b.data.doubles()[0]);
    --*sp;
    return 1;
  }
  if (a.type == kValueString && b.type == kValueString) {
    if (rel == kOpOther) {
      error_disp("Invalid Relation Code.");
      return 0;
    }
    // Strings are compared byte by byte up to their first zero and give one 1x1 real.
    const double r = relateCmp(rel, std::strcmp(a.data.chars(), b.data.chars()));
    *sp -= 2;
    return vkPushScalar(stack, sp, r);
  }
  if (a.type != kValueReal || b.type != kValueReal) {
    error_disp("Invalid data type.");
    return 0;
  }
  const Dims d{a.msize, a.nsize, b.msize, b.nsize};
  Shape s = Shape::None;
  // Relations take only equal shapes or a 1x1 on either side, with no row or column broadcasting.
  if (fits(Shape::Same, d))
    s = Shape::Same;
  else if (fits(Shape::AScalar, d))
    s = Shape::AScalar;
  else if (fits(Shape::BScalar, d))
    s = Shape::BScalar;
  if (s == Shape::None) {
    error_disp("Invalid data size");
    return 0;
  }
  if (rel == kOpOther) {
    error_disp(s == Shape::Same ? "Invalid Relation code." : "Invalid Relation Code.");
    return 0;
  }
  int rows = 0, cols = 0;
  resultDims(s, d, &rows, &cols);
  const double* pa = a.data.cdoubles();
  const double* pb = b.data.cdoubles();
  // Each element pair gives vkRelate's value in vk_tc, which then replaces both operands.
  forEachPair(s, d,
              [&](std::size_t k, std::size_t x, std::size_t y) { vk_tc[k] = vkRelate(rel, pa[x], pb[y]); });
  return pushResult(stack, sp, kValueReal, rows, cols);
}

int DoLogical(vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const std::string& name = code[*pc].name;
  // 'not' gives 1 where an element's integer part is 0, else 0, so 0.7 gives 1; 'notF' gives 1 -
  // x, so 0.25 gives 0.75.
  if (name == "not" || name == "notF") {
    if (!needOperands(sp, 1)) return 0;
    CalcStackEntry& a = stack[*sp - 1];
    if (a.type != kValueReal) {
      error_disp("Invalid data type.");
      return 0;
    }
    double* p = a.data.doubles();
    const std::size_t n = elementsOf(a);
    // The value is replaced in place: same shape, same type.
    for (std::size_t k = 0; k < n; ++k)
      p[k] = name == "not" ? (vkTruncToInt(p[k]) == 0 ? 1.0 : 0.0) : 1.0 - p[k];
    return 1;
  }
  if (!needOperands(sp, 2)) return 0;
  CalcStackEntry& a = stack[*sp - 2];
  const CalcStackEntry& b = stack[*sp - 1];
  if (a.type != kValueReal || b.type != kValueReal) {
    error_disp("Invalid data type.");
    return 0;
  }
  // Both operands must have exactly the same shape; a 1x1 value is not spread over a matrix here.
  if (a.msize != b.msize || a.nsize != b.nsize) {
    error_disp("Invalid data size.");
    return 0;
  }
  int which;
  if (name == "and")
    which = 0;
  else if (name == "or")
    which = 1;
  else if (name == "andF")
    which = 2;
  else if (name == "orF")
    which = 3;
  else {
    error_disp("Invalid Logical code.");
    return 0;
  }
  double* pa = a.data.doubles();
  const double* pb = b.data.doubles();
  const std::size_t n = elementsOf(a);
  // Results are written over a's elements and b is then dropped. and/or test integer parts, so 0.5
  // and 1 gives 0; andF/orF take the minimum and maximum, so andF of 0.3 and 0.8 gives 0.3.
  for (std::size_t k = 0; k < n; ++k) {
    const double x = pa[k], y = pb[k];
    switch (which) {
      case 0:
        pa[k] = (vkTruncToInt(x) != 0 && vkTruncToInt(y) != 0) ? 1.0 : 0.0;
        break;
      case 1:
        pa[k] = (vkTruncToInt(x) != 0 || vkTruncToInt(y) != 0) ? 1.0 : 0.0;
        break;
      case 2:
        pa[k] = x < y ? x : y;
        break;
      default:
        pa[k] = x > y ? x : y;
        break;
    }
  }
  --*sp;
  return 1;
}
