// Built-ins L: the loaders, logarithms, the Laplacian, polyline length and left parts of
// strings, one table in the order of precedence.

#include "lang/builtins/dispatch.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editors/text_services.h"
#include "graphics/picture.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/file_chooser.h"
#include "lang/builtins/picture_builtins.h"
#include "lang/builtins/plot_builtins.h"
#include "lang/builtins/volume_builtins.h"
#include "lang/stack.h"
#include "lang/stdlib/byte_offset.h"
#include "lang/stdlib/file_load_save.h"
#include "lang/stdlib/file_slots.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/string_utils.h"
#include "lang/variables.h"
#include "platform/cformat.h"

namespace {

// A read-only view of a popped string, stored as bytes inside a double buffer.
const char* text(const double* buffer) { return reinterpret_cast<const char*>(buffer); }

// Fixed name fields of the typed binary loader hold 255 bytes and the terminator.
constexpr std::size_t kNameField = 255;

// A string argument (a file name, say); "Invalid arguments." for any other value.
int popText(CalcStackEntry* stack, int* sp, std::string& out) {
  // The string is popped through vk_ta and then copied into `out`, so later pops can reuse vk_ta
  // without losing the text.
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isString()) return vkInvalidArguments();
  out = text(vk_ta);
  return 1;
}

// A file name argument; the empty name asks the chooser.
int popFileName(CalcStackEntry* stack, int* sp, std::string& out) {
  // The chooser runs only when the pop succeeded, because && stops at the first failure.
  return popText(stack, sp, out) && vkFileNameOrChooser(stack, sp, out);
}

// Unlike vkPopArg alone, this refuses strings and any other value that is not real.
int popMatrix(CalcStackEntry* stack, int* sp, double* dst, VkArg& arg) {
  if (!vkPopArg(stack, sp, dst, &arg)) return 0;
  return arg.isReal() ? 1 : vkInvalidArguments();
}

// The length comes from strlen, so anything after an embedded NUL byte is not pushed.
int pushText(CalcStackEntry* stack, int* sp, const std::string& s) {
  return vkPushString(stack, sp, s.c_str(), static_cast<int>(std::strlen(s.c_str())));
}

// ---------------------------------------------------------------------------------------
// Loaders.

int loadRTFD(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // A value that is not a string gives this function's own message, and an empty name does not
  // open the chooser here.
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isString()) {
    error_disp("Need fileName");
    return 0;
  }
  std::string out;
  if (!getRTFDDocumentFromFilePath(text(vk_ta), out)) return 0;
  return pushText(stack, sp, out);
}

int listVariables(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The single argument is popped and discarded; the listing does not depend on it.
  if (!PopFromStack(stack, sp, vk_ta, nullptr, nullptr, nullptr)) return 0;
  std::string listing;
  listVariableTable(listing);
  return pushText(stack, sp, listing);
}

int loadPicture(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string path;
  if (!popFileName(stack, sp, path)) return 0;
  QByteArray picture;
  if (!vkLoadPictureFile(path, picture)) return 0;
  // The file's bytes are pushed as a picture value, with its byte count as the size.
  return PushToStack(stack, sp, picture.constData(), kValuePicture, static_cast<int>(picture.size()), 0);
}

int loadText(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string path, out;
  if (!popFileName(stack, sp, path)) return 0;
  if (!DoProgramList(path.c_str(), out)) return 0;
  return pushText(stack, sp, out);
}

// Shared by load1 and load2; load1 passes an offset of 0, so reading starts at the beginning of
// the file.
int loadTable(CalcStackEntry* stack, int* sp, int64_t offset) {
  std::string path;
  if (!popFileName(stack, sp, path)) return 0;
  int rows = 0, cols = 0;
  if (!DoLoadNumvalue(path.c_str(), vk_tb, &rows, &cols, offset)) return 0;
  return vkPushReals(stack, sp, vk_tb, rows, cols);
}

int load1(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) { return loadTable(stack, sp, 0); }

int load2(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double number = 0;
  // The offset is the second argument, so it is on top of the stack and is validated before the
  // file name is popped.
  if (!vkPopNumber(stack, sp, &number)) return 0;
  int64_t offset = 0;
  if (!pravella::byteOffsetOf(number, "Invalid arguments", &offset)) return 0;
  return loadTable(stack, sp, offset);
}

int loadFixedTextData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg form;
  if (!vkPopArg(stack, sp, vk_tb, &form)) return 0;
  std::vector<double> pairs;
  if (form.isString()) {
    const std::size_t length = std::strlen(text(vk_tb));
    // Two values per character plus one extra pair give spritString room before the vector is cut
    // to its n pairs.
    pairs.resize(2 * length + 2);
    const int n = spritString(text(vk_tb), pairs.data());
    if (n < 1) return vkInvalidArguments();
    pairs.resize(2 * static_cast<std::size_t>(n));
  } else if (form.isReal() && form.cols == 2 && form.rows >= 1) {
    // A form given as n x 2 is copied as n pairs, with each row's two values kept together.
    pairs.assign(vk_tb, vk_tb + 2 * static_cast<std::size_t>(form.rows));
  } else {
    return vkInvalidArguments();
  }
  std::string path;
  if (!popFileName(stack, sp, path)) return 0;
  int rows = 0, cols = 0;
  if (!DoLoadFixedTextData(path.c_str(), vk_tc, &rows, &cols, pairs.data(),
                           static_cast<int>(pairs.size() / 2)))
    return 0;
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

int loadBinFile(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg arg;
  if (!popMatrix(stack, sp, vk_ta, arg)) return 0;
  if (arg.rows != 1 || arg.cols != 5) return vkInvalidArguments();
  double form[5];
  // The form is copied out of vk_ta before anything else is popped; the name then goes to vk_tb,
  // and DoLoadBinFile writes into vk_tc.
  std::memcpy(form, vk_ta, sizeof form);
  VkArg name;
  if (!vkPopArg(stack, sp, vk_tb, &name)) return 0;
  if (!name.isString()) return vkInvalidArguments();
  std::string path = text(vk_tb);
  if (!vkFileNameOrChooser(stack, sp, path)) return 0;
  int rows = 0, cols = 0;
  if (!DoLoadBinFile(path.c_str(), form, vk_tc, &rows, &cols)) return 0;
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

int loadDoubleBinary(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string path;
  if (!popFileName(stack, sp, path)) return 0;
  int rows = 0, cols = 0;
  if (!DoLoadBinaryDouble(path.c_str(), &rows, &cols, vk_tb)) return 0;
  return vkPushReals(stack, sp, vk_tb, rows, cols);
}

// loadB, loadBS and loadBSwap with (file name, element type name, (rows, columns, offset)).
int loadTyped(CalcStackEntry* stack, int* sp, int swap) {
  // The arguments are (file, type, form), so the 1 x 3 form (rows, columns, offset) is on top of
  // the stack and popped first.
  VkArg arg;
  if (!popMatrix(stack, sp, vk_ta, arg)) return 0;
  if (arg.rows != 1 || arg.cols != 3) return vkInvalidArguments();
  if (!pravella::refuseNoIntegerPartOf(vk_ta[0], "invalid form structure", "row count") ||
      !pravella::refuseNoIntegerPartOf(vk_ta[1], "invalid form structure", "column count"))
    return 0;
  int rows = 0, cols = 0;
  if (!vkMatrixShape(vk_ta[0], vk_ta[1], 0, &rows, &cols)) return 0;
  int64_t offset = 0;
  if (!pravella::byteOffsetOf(vk_ta[2], "invalid form structure", &offset)) return 0;
  std::string type;
  if (!popText(stack, sp, type)) return 0;
  // A name of 255 bytes or more cannot fit its field together with the terminator, so it is
  // refused.
  if (type.size() >= kNameField) return vkInvalidArguments();
  std::string path;
  if (!popFileName(stack, sp, path)) return 0;
  if (path.size() >= kNameField) return vkInvalidArguments();
  if (!DoLoadBinary_next(path.c_str(), type.c_str(), rows, cols, offset, vk_tc, swap)) return 0;
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

int loadB3(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The 3-argument loadB swaps bytes only on a big-endian host, while loadBS and loadBSwap always
  // swap.
  return loadTyped(stack, sp, ByteOrderBigEndian ? 1 : 0);
}

int loadBSwap(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) { return loadTyped(stack, sp, 1); }

// ---------------------------------------------------------------------------------------
// Numbers.

// linePlot(y): each column of y as a line against the row index 0 .. rows - 1; linePlot(x, y)
// and linePlot(x, y, range).
int linePlot(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return vkPlotForms(1, false, code, pc, stack, sp);
}

int length(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg arg;
  if (!popMatrix(stack, sp, vk_ta, arg)) return 0;
  // Expects points as n x 2 rows of (x, y). Example: (0,0), (3,4), (3,10) gives steps of 5 and 6,
  // for a total of 11.
  if (arg.cols != 2 || arg.rows < 2) return vkInvalidArguments();
  double total = 0;
  for (int i = 1; i < arg.rows; ++i) {
    const double dx = vk_ta[2 * i] - vk_ta[2 * (i - 1)];
    const double dy = vk_ta[2 * i + 1] - vk_ta[2 * (i - 1) + 1];
    total += std::hypot(dx, dy);  // steps past 1e+154 have lengths their squares have not
  }
  return vkPushScalar(stack, sp, total);
}

// log and ln: no domain test, 0 gives minus infinity and a negative number not-a-number.
template <double (*F)(double)>
int elementwise(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg arg;
  if (!popMatrix(stack, sp, vk_ta, arg)) return 0;
  // The function is applied in place in vk_ta, and the input's shape is pushed back unchanged.
  for (long long i = 0; i < arg.elements(); ++i) vk_ta[i] = F(vk_ta[i]);
  return vkPushReals(stack, sp, vk_ta, arg.rows, arg.cols);
}

double log10Of(double v) { return std::log10(v); }
double lnOf(double v) { return std::log(v); }

int laplace(CalcStackEntry* stack, int* sp, bool negate) {
  VkArg arg;
  if (!popMatrix(stack, sp, vk_ta, arg)) return 0;
  // At least 3 x 3 is required; any smaller image is refused.
  if (arg.rows <= 2 || arg.cols <= 2) return vkInvalidArguments();
  if (!DoLaplace(vk_ta, arg.rows, arg.cols, vk_tc)) return 0;
  if (negate)
    for (long long i = 0; i < arg.elements(); ++i) vk_tc[i] = -vk_tc[i] + 0.0;
  return vkPushReals(stack, sp, vk_tc, arg.rows, arg.cols);
}

// Laplacian pushes the negated result of DoLaplace, while Laplace pushes it as computed.
int laplacian(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) { return laplace(stack, sp, true); }
int laplaceBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) { return laplace(stack, sp, false); }

// ---------------------------------------------------------------------------------------
// Strings.

int leftStringUTF8Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!vkPopNumber(stack, sp, &n)) return 0;
  std::string source;
  if (!popText(stack, sp, source)) return 0;
  std::string out;
  // The count is cut toward zero before the call, so 2.7 keeps 2 characters.
  if (!leftStringUTF8(source.c_str(), vkTruncToInt(n), out)) {
    // Only a text of bytes that are no UTF-8 can grow so: each becomes a 3-byte replacement.
    const QString whole = QString::fromUtf8(source.data(), static_cast<qsizetype>(source.size()));
    // The count is clamped to the text's length only to measure the prefix's byte size for the
    // message.
    const qsizetype k = std::clamp<qsizetype>(vkTruncToInt(n), 0, whole.size());
    // TNumber doubles of 8 bytes each give the capacity, and one byte of that is kept for the
    // terminator.
    const std::size_t bytes = static_cast<std::size_t>(TNumber) * 8;
    error_disp(pravella::cformat(
        "Too big data: the first %lld characters have %lld bytes as UTF-8; a string holds at most %zu.",
        static_cast<long long>(k), static_cast<long long>(whole.left(k).toUtf8().size()), bytes > 0 ? bytes - 1 : 0));
    return 0;
  }
  return pushText(stack, sp, out);
}

int leftString(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!vkPopNumber(stack, sp, &n)) return 0;
  VkArg arg;
  // The string is popped into vk_tc and cut in place there, by writing a terminator.
  if (!vkPopArg(stack, sp, vk_tc, &arg)) return 0;
  if (!arg.isString()) return vkInvalidArguments();
  char* s = reinterpret_cast<char*>(vk_tc);
  const std::size_t size = std::strlen(s);
  // A negative count gives the empty string, one past the end the whole string.
  const int count = vkTruncToInt(n);
  // This counts bytes, not characters. Example: "hello" with 3 gives "hel", with -1 gives "", and
  // with 10 gives "hello".
  const std::size_t keep = count < 0 ? 0 : std::min(size, static_cast<std::size_t>(count));
  s[keep] = '\0';
  return vkPushString(stack, sp, s, static_cast<int>(keep));
}

// Some names appear once per arity (linePlot, load, loadB), and loadBS and loadBSwap share a
// single handler.
constexpr VkBuiltin kL[] = {
    {"loadVolumeData", 1, pravella::builtins::volume::loadVolumeData},
    {"loadRTFD", 1, loadRTFD},
    {"listVariableTable", 1, listVariables},
    {"loadPicture", 1, loadPicture},
    {"loadText", 1, loadText},
    {"linePlot", 1, linePlot},
    {"linePlot", 2, linePlot},
    {"linePlot", 3, linePlot},
    {"length", 1, length},
    {"log", 1, elementwise<log10Of>, vkScalarOf<log10Of>},
    {"Laplacian", 1, laplacian},
    {"Laplace", 1, laplaceBuiltin},
    {"ln", 1, elementwise<lnOf>, vkScalarOf<lnOf>},
    {"leftStringUTF8", 2, leftStringUTF8Builtin},
    {"leftString", 2, leftString},
    {"load", 1, load1},
    {"load", 2, load2},
    {"loadFixedTextData", 2, loadFixedTextData},
    {"loadBinFile", 2, loadBinFile},
    {"loadB", 1, loadDoubleBinary},
    {"loadB", 3, loadB3},
    {"loadBS", 3, loadBSwap},
    {"loadBSwap", 3, loadBSwap},
};

}  // namespace

int DoFunctionL(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // Matches the call against kL in table order; vkBuiltinTableL exposes the same table as a
  // read-only span.
  return vkRunBuiltinChain(kL, count, code, pc, stack, sp);
}
std::span<const VkBuiltin> vkBuiltinTableL() { return kL; }
