// Built-ins G: one table in the order of precedence.

#include "lang/builtins/dispatch.h"
#include "lang/builtins/gl_builtins.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "editors/dropped_files_path.h"
#include "editors/memo_run_settings.h"
#include "graphics/picture_clipboard.h"
#include "graphics/picture_filter.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/clipboard_text.h"
#include "lang/builtins/functions_c_args.h"
#include "lang/builtins/gauss_newton.h"
#include "lang/builtins/hand_editor_builtins.h"
#include "lang/builtins/image_builtins.h"
#include "lang/builtins/picture_builtins.h"
#include "lang/builtins/volume_builtins.h"
#include "lang/builtins/volume_process_builtins.h"
#include "lang/module_eval.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "lang/stdlib/byte_offset.h"
#include "lang/stdlib/cell_label.h"
#include "lang/stdlib/gamma.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/low_bits.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/random_dist.h"
#include "lang/stdlib/string_utils.h"
#include "platform/cformat.h"
#include "platform/font_aliases.h"

namespace {

using namespace pravella::builtins;

// String values live as bytes inside the double scratch buffers such as vk_ta, vk_tb and vk_tc, so
// a buffer is reread as char storage wherever a built-in needs its text.
char* text(double* buffer) { return reinterpret_cast<char*>(buffer); }

// Returns 0, the built-ins' failure value, after showing the message, so a caller can report and
// stop in one statement with `return fail(...)`.
int fail(const char* message) {
  error_disp(message);
  return 0;
}

// The length comes from the std::string's size and is not measured with strlen.
int pushText(CalcStackEntry* stack, int* sp, const std::string& s) {
  return pushString(stack, sp, s.c_str(), static_cast<int>(s.size()));
}

// Pops a string argument into `dst`; "Invalid arguments." for another type.
int popString(CalcStackEntry* stack, int* sp, double* dst) {
  // When vkPopArg itself fails, 0 is returned with whatever it reported. An argument of another
  // type is still popped into `dst` before it is refused.
  VkArg arg;
  if (!vkPopArg(stack, sp, dst, &arg)) return 0;
  return arg.isString() ? 1 : invalidArguments();
}

// ---------------------------------------------------------------------------------------
// Settings and getters of the run.

int graphInsertMode(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The flag goes on to changeGraphInsertMode as a double, untouched. Nothing is pushed, so the
  // built-in leaves no value.
  double flag = 0;
  if (!vkPopNumber(stack, sp, &flag)) return 0;
  changeGraphInsertMode(flag);
  return 1;
}

// This getter and the two after it pop their single table argument only to clear it. The number
// itself is never read.
int getDropedFilesPathOnAmMode(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  return pushText(stack, sp, dragedFilePathString());
}

int getTempDataPath(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  return pushText(stack, sp, vkDataPathString);
}

int getNowFileName(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  return pushText(stack, sp, NowLoadSaveName);
}

// popAny with null outputs accepts an argument of any type, unlike the number-only getters above.
// The same routine is behind both getFormat and getDispFormat.
int getFormat(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popAny(stack, sp, vk_ta, nullptr, nullptr, nullptr)) return 0;
  return pushText(stack, sp, DispFormat);
}

int getSaveFormat(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popAny(stack, sp, vk_ta, nullptr, nullptr, nullptr)) return 0;
  return pushText(stack, sp, SaveFormat);
}

// A non-string argument is refused with the message "Full path list".
int getFileNameFromFullPath(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isString()) return fail("Full path list");
  std::string out;
  if (!DoGetFileNameFromFullPathName(text(vk_ta), out)) return 0;
  return pushText(stack, sp, out);
}

// Width, height, ascent and descent in pixels of `s` drawn in the font. QuickDraw's text face
// bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow, 32 condense, 64 extend.
int getTextDrawSize(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Arguments are popped last first: the face (argument 4), the size (3), the font name (2), then
  // the text (1).
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isNumber()) return fail("Invalid TextFace.");
  // Style bits: the low bits of the integer part, however large.
  if (!std::isfinite(vk_ta[0]))
    return fail(pravella::cformat("Invalid TextFace: %s is a number with no integer part.",
                                  pravella::noIntegerPartName(vk_ta[0]))
                    .c_str());
  // Only the low 32 bits of the integer part are kept as style bits. For example, 3 means bold and
  // italic. The outline (8) and shadow (16) bits are read by none of the setters below, so they
  // change nothing.
  const int face = pravella::integerLow32(vk_ta[0]);
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isNumber()) return fail("Invalid FontSize.");
  // The size is kept as given and is range-tested only after all four arguments have been popped.
  const double sizeGiven = vk_ta[0];
  if (!vkPopArg(stack, sp, vk_tb, &arg)) return 0;
  // A font name longer than 255 bytes is refused just like a non-string.
  if (!arg.isString() || std::strlen(text(vk_tb)) > 255) return fail("Invalid FontName.");
  if (!vkPopArg(stack, sp, vk_tc, &arg)) return 0;
  if (!arg.isString()) return fail("Invalid string.");
  // A pixel size from 1 to 32767, named as given outside it (0.5 is no size).
  if (!(sizeGiven >= 1 && sizeGiven < 32768))
    return pravella::refuseArgument("Invalid FontSize", 3, 0, 1, 1, sizeGiven, "not a size from 1 to 32767");
  // The size is truncated after the range test, so 1.9 becomes 1 and 32767.9 becomes 32767.
  const int size = vkTruncToInt(sizeGiven);
  // Fonts need the GUI application (every process that runs programs has one).
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return fail("Invalid FontName.");
  // The name is mapped through the font alias table before the QFont is built.
  QFont font(pravella::fonts::familyFor(QString::fromUtf8(text(vk_tb))));
  font.setPixelSize(size);
  font.setBold(face & 1);
  font.setItalic(face & 2);
  font.setUnderline(face & 4);
  if (face & 32) font.setStretch(QFont::Condensed);
  // With both 32 and 64 set (face 96) this later call wins, and the stretch is Expanded.
  if (face & 64) font.setStretch(QFont::Expanded);
  const QFontMetrics metrics(font);
  const double ascent = metrics.ascent();
  const double descent = metrics.descent();
  // The result row is [width, ascent + descent, ascent, descent]. For example, ascent 12 and
  // descent 3 give [w, 15, 12, 3].
  const double row[4] = {static_cast<double>(metrics.horizontalAdvance(QString::fromUtf8(text(vk_tc)))),
                         ascent + descent, ascent, descent};
  return pushMatrix(stack, sp, row, 1, 4);
}

// ---------------------------------------------------------------------------------------
// The clipboard.

// The clipboard's text, or 0 after the message for a missing flavour or a too big text.
int clipboardText(const char* missing, std::string& out) {
  // The checks run in order: no clipboard, then the missing flavour, then size. A text of
  // TNumber*8 bytes or more is refused, TNumber*8 being the bytes that TNumber doubles hold.
  if (!hasClipboard()) return fail("Can not get currentScrap");
  auto clip = textFromClipboard();
  if (!clip) return fail(missing);
  if (clip->size() >= static_cast<std::size_t>(TNumber) * 8) return fail("Too Big Text");
  out = std::move(*clip);
  return 1;
}

int getClipText(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  std::string s;
  if (!clipboardText("No Text in ClipBoard", s)) return 0;
  // The value is a zero-terminated text: it ends at the first zero byte.
  s.resize(std::strlen(s.c_str()));
  return pushText(stack, sp, s);
}

int getClipData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  std::string s;
  if (!clipboardText("No TextData in ClipBoard", s)) return 0;
  int rows = 0, cols = 0;
  // The clipboard text is parsed as numbers into vk_tc. The rows and columns the parser reports
  // set the matrix shape.
  if (!ChangeStringToNumValue(s.c_str(), vk_tc, &rows, &cols)) return 0;
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

int getClipPict(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  if (!hasClipboard()) return fail("Can not get currentScrap");
  // An empty byte array means there is no picture. The same TNumber*8 byte limit as for text
  // applies.
  const QByteArray picture = pravella::pictureFromClipboard();
  if (picture.isEmpty()) return fail("No Picture in ClipBoard");
  if (picture.size() >= static_cast<qsizetype>(TNumber) * 8) return fail("Too Big Text");
  // A picture value carries its byte count in the rows slot and 0 columns. filterPicture later
  // reads that count back from `rows`.
  return PushToStack(stack, sp, picture.constData(), kValuePicture, static_cast<int>(picture.size()), 0);
}

// ---------------------------------------------------------------------------------------
// Strings.

int getStringLine(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popString(stack, sp, vk_ta)) return 0;
  const char* s = text(vk_ta);
  const std::size_t length = std::strlen(s);
  // The count is the number of newlines, plus one when the text does not end in a newline. For
  // example, "a\nb" gives 2, "a\n" gives 1 and "" gives 0.
  double lines = 0;
  if (length > 0) {
    for (std::size_t i = 0; i < length; ++i)
      if (s[i] == '\n') ++lines;
    if (s[length - 1] != '\n') ++lines;
  }
  return pushMatrix(stack, sp, &lines, 1, 1);
}

int getNthString(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  // The line number is the second argument, so it is popped before the string.
  if (!vkPopNumber(stack, sp, &n) || !popString(stack, sp, vk_ta)) return 0;
  std::string out;
  if (!(n >= 1)) return pravella::refuseArgument("over string", 2, 0, 1, 1, n, "not a line of 1 or more");
  // A line number past the text's last line makes DoGetNthString fail, and that is reported as
  // "over string".
  if (!DoGetNthString(text(vk_ta), vkTruncToInt(n), out)) return fail("over string");
  return pushText(stack, sp, out);
}

int getNthItemFromString(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!vkPopNumber(stack, sp, &n) || !popString(stack, sp, vk_ta)) return 0;
  std::string out;
  // Here n goes to the helper with no range test. The text pushed is whatever the helper left in
  // `out`.
  getNtheItemFromString(text(vk_ta), vkTruncToInt(n), out);
  return pushText(stack, sp, out);
}

int getString(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Three strings are popped last first: the third into vk_tc, the second into vk_tb and the first
  // into vk_ta. Each of the two words may be at most 255 bytes.
  if (!popString(stack, sp, vk_tc) || !popString(stack, sp, vk_tb) || !popString(stack, sp, vk_ta)) return 0;
  if (std::strlen(text(vk_tb)) > 255 || std::strlen(text(vk_tc)) > 255) return invalidArguments();
  std::string out;
  if (!getAllStringWithTwoWord(text(vk_ta), text(vk_tb), text(vk_tc), out)) return 0;
  return pushText(stack, sp, out);
}

int getCommandArgNBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popString(stack, sp, vk_ta)) return 0;
  // The count comes back as a double and is pushed as a 1 by 1 matrix.
  const double n = getCommandArgN(text(vk_ta));
  return pushMatrix(stack, sp, &n, 1, 1);
}

int getCommandNthArgBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!vkPopNumber(stack, sp, &n) || !popString(stack, sp, vk_ta)) return 0;
  std::string out;
  // A failed lookup is reported as "more string".
  if (!getCommandNthArg(text(vk_ta), vkTruncToInt(n), out)) return fail("more string");
  return pushText(stack, sp, out);
}

int getStringFromFile(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  // The second argument must be a 1 by 2 row holding [start end]. The first argument is the file
  // name.
  if (!popMatrix(stack, sp, vk_tb, &rows, &cols)) return 0;
  if (rows != 1 || cols != 2) return invalidArguments();
  if (!popString(stack, sp, vk_ta)) return 0;
  int64_t start = 0, end = 0;
  // A start before the file's is named as an element, however far before it lies.
  if (vk_tb[0] <= -1)
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 2, vk_tb[0],
                                    "not a byte offset of 0 or more");
  // Both ends become 64-bit byte offsets, and byteOffsetOf reports its own failures. The -1 test
  // above runs before this, so a start such as -1e30 is named as element 1 of the pair.
  if (!pravella::byteOffsetOf(vk_tb[0], "Invalid arguments", &start) ||
      !pravella::byteOffsetOf(vk_tb[1], "Invalid arguments", &end))
    return 0;
  // The span is tested as a difference that cannot overflow: the ends may lie anywhere in 64 bits.
  if (start < 0)
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 2, vk_tb[0],
                                    "not a byte offset of 0 or more");
  // The end must lie past the start, so [10 10] is refused, and the refusal names the end along
  // with the start.
  if (start >= end) {
    const std::string why = "not past the start, " + pravella::numberName(vk_tb[0]);
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 1, 1, 2, vk_tb[1], why.c_str());
  }
  // start is 0 or more and end is greater here, so the unsigned difference is exact. For example,
  // start 0 with end TNumber is refused.
  if (static_cast<uint64_t>(end) - static_cast<uint64_t>(start) >= static_cast<uint64_t>(TNumber)) {
    const std::string why = pravella::cformat("%d bytes or more past the start", TNumber);
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 1, 1, 2, vk_tb[1], why.c_str());
  }
  std::string out;
  // A negative result has already been reported by getFileString. Zero means the file could not be
  // opened. Anything else carries the text read.
  const int read = getFileString(text(vk_ta), start, end, out);
  if (read < 0) return 0;  // past the file's end, said so
  if (read == 0) return fail("Can not open a file");
  return pushText(stack, sp, out);
}

// ---------------------------------------------------------------------------------------
// Numbers.

constexpr double kGammaOverflow = 172.0;

int gammaBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // The element count is a long long so that rows*cols cannot overflow int.
  const long long n = static_cast<long long>(rows) * cols;
  // Gamma has poles at 0 and the negative integers, and is taken above 0 only; NaN and infinity
  // are refused as well.
  if (!pravella::argumentHolds(
          pravella::kInvalidArguments, 1, vk_ta, rows, cols,
          [](double v) { return v > 0.0 && std::isfinite(v); }, pravella::kNotAboveZero))
    return 0;
  // Values above 172 get HUGE_VAL without calling SubGamma, so 200 yields HUGE_VAL while 172
  // itself still goes to SubGamma.
  for (long long i = 0; i < n; ++i) {
    // SubGamma steps its argument down by 1 at a time, which would never end for a huge one;
    // gamma overflows the doubles from about 171.7 on anyway.
    if (vk_ta[i] > kGammaOverflow)
      vk_tc[i] = HUGE_VAL;
    else
      SubGamma(vk_ta[i], &vk_tc[i]);
  }
  // The results in vk_tc keep the argument's shape.
  return pushMatrix(stack, sp, vk_tc, rows, cols);
}

int gcdBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  // Any non-empty matrix is accepted, and the divisor of all its elements comes back as a 1 by 1
  // value.
  if (rows < 1 || cols < 1) return invalidArguments();
  double out = 0;
  if (!nGreatestCommonDivisor(vk_ta, rows, cols, &out)) return 0;
  return pushMatrix(stack, sp, &out, 1, 1);
}

int getMaxCellBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_tb, &rows, &cols)) return 0;
  // Both sides must be at least 2. The result is pushed as outRows rows of 3 columns, and outCols
  // is not read.
  if (rows <= 1 || cols <= 1) return invalidArguments();
  int outRows = 0, outCols = 0;
  if (!getMaxCell(vk_tb, vk_ta, rows, cols, &outRows, &outCols)) return 0;
  return pushMatrix(stack, sp, vk_ta, outRows, 3);
}

// ---------------------------------------------------------------------------------------
// Kernel filters.

// The kernel (on top of the stack) must be square with an odd side; its side goes to *side.
int popKernel(CalcStackEntry* stack, int* sp, int* side) {
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_tb, &rows, &cols)) return 0;
  // Sides of 1, 3, 5 and so on pass, while 2 by 2 or 3 by 5 is refused. The kernel stays in vk_tb
  // for the caller.
  if (rows < 1 || rows != cols || rows % 2 == 0) return invalidArguments();
  *side = rows;
  return 1;
}

int filterPicture(CalcStackEntry* stack, int* sp, const VkArg& picture, int side, int offset) {
  // A picture's kernel weighs whole levels: an element with no integer part has no weight.
  if (!pravella::allFinite("Invalid gProcess kernel", vk_tb, side, side, pravella::kNoIntegerPart)) return 0;
  QByteArray out;
  // The picture's bytes in vk_ta are taken with their length from picture.rows, the byte count a
  // picture value carries.
  if (!DoGraphProcess(QByteArray(text(vk_ta), picture.rows), vk_tb, side, offset, out)) return 0;
  return PushToStack(stack, sp, out.constData(), kValuePicture, static_cast<int>(out.size()), 0);
}

int gProcess2(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  int side = 0;
  if (!popKernel(stack, sp, &side)) return 0;
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  // A picture is filtered with offset 128, while gProcess3 passes the offset it is given.
  if (arg.isPicture()) return filterPicture(stack, sp, arg, side, 128);
  // A real matrix must be at least as large as the kernel on both sides. The result is the same
  // shape, built in vk_tc.
  if (!arg.isReal() || arg.rows < side || arg.cols < side) return invalidArguments();
  if (!DoGraphProcessNumMatrix(vk_ta, arg.rows, arg.cols, vk_tb, side, vk_tc)) return 0;
  return pushMatrix(stack, sp, vk_tc, arg.rows, arg.cols);
}

int gProcess3(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double offset = 0;
  int side = 0;
  // The offset is the third argument, so it is popped before the kernel. It is truncated before
  // use.
  if (!vkPopNumber(stack, sp, &offset) || !popKernel(stack, sp, &side)) return 0;
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isPicture()) return invalidArguments();
  return filterPicture(stack, sp, arg, side, vkTruncToInt(offset));
}

// ---------------------------------------------------------------------------------------
// The Gauss-Newton fit of a user module.

// Pops a real matrix and keeps a copy of its own (the module runs clobber the scratch
// buffers). "memory allocation" when the copy cannot be made.
int popCopy(CalcStackEntry* stack, int* sp, std::vector<double>& copy, int* rows, int* cols) {
  if (!popMatrix(stack, sp, vk_ta, rows, cols)) return 0;
  try {
    // The size is computed in size_t so rows*cols cannot overflow int before the copy is made.
    copy.assign(vk_ta, vk_ta + static_cast<std::size_t>(*rows) * *cols);
  } catch (const std::bad_alloc&) {
    return fail("memory allocation");
  }
  return 1;
}

int gaussNewton(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Seven arguments are popped last first: the module name, [tolerance damping], extra, steps,
  // params, y, then x.
  if (!popString(stack, sp, vk_ta)) return 0;
  int module = 0;
  // The name must find a numeric module, and that module must take exactly 3 arguments. Anything
  // else is reported as an unknown function.
  if (!pravella::vkFindNumericModule(text(vk_ta), 3, &module) || UFNtable[module].argc != 3)
    return fail("Unknown Usr function.");
  int rows = 0, cols = 0;
  if (!popMatrix(stack, sp, vk_ta, &rows, &cols)) return 0;
  if (rows != 1 || cols != 2) return invalidArguments();
  // Both values are read now, before popCopy pops the next argument into vk_ta over them.
  const double tolerance = vk_ta[0];
  const double damping = vk_ta[1];
  std::vector<double> x, y, params, steps, extra;
  int er = 0, ec = 0, dr = 0, dc = 0, pr = 0, pc = 0, yr = 0, yc = 0, xr = 0, xc = 0;
  if (!popCopy(stack, sp, extra, &er, &ec)) return 0;
  if (!popCopy(stack, sp, steps, &dr, &dc)) return 0;
  // Steps form a 1 by n row with n of at least 1, and params must be 1 by the same n. For example,
  // three parameters need a 1 by 3 step row.
  if (dr != 1 || dc < 1) return invalidArguments();
  if (!popCopy(stack, sp, params, &pr, &pc)) return 0;
  if (pr != 1 || pc != dc) return invalidArguments();
  if (!popCopy(stack, sp, y, &yr, &yc)) return 0;
  if (yr < 1 || yc < 1) return invalidArguments();
  if (!popCopy(stack, sp, x, &xr, &xc)) return 0;
  if (xr < 1 || xc < 1) return invalidArguments();
  // One output is kept for each parameter, and they are pushed as a 1 by pc row.
  std::vector<double> out(static_cast<std::size_t>(pc));
  // The fit is handed the stack and its pointer along with the copies, which is why every matrix
  // was copied out of the scratch buffers first.
  if (!Do_Gauss_Newton_2(x.data(), xr, xc, y.data(), yr, yc, params.data(), steps.data(), pr, pc,
                         extra.data(), er, ec, tolerance, damping, module, out.data(), stack, sp))
    return 0;
  return pushMatrix(stack, sp, out.data(), 1, pc);
}

// ---------------------------------------------------------------------------------------

constexpr VkBuiltin kG[] = {
    {"getVolumeData", 1, pravella::builtins::volume::getVolumeData},
    {"getVolumeData", 2, pravella::builtins::volume::getVolumeData},
    {"getVolumeImage", 3, pravella::builtins::volume::getVolumeImage},
    {"getVolume_correlation", 3, pravella::builtins::volume::getVolumeCorrelation},
    {"getVolume_correlation", 4, pravella::builtins::volume::getVolumeCorrelation},
    {"gradVolumeData", 1, pravella::builtins::volume::gradVolumeData},
    // OpenGL plot windows (lang/builtins/gl_builtins.h).
    {"getGLPicture", 1, pravella::builtins::getGLPicture},
    {"getGLPict", 1, pravella::builtins::getGLPicture},
    {"gazoHosei", 1, vkGazoHoseiBuiltin},
    {"gazoHosei", 2, vkGazoHoseiBuiltin},
    {"gazoHosei", 3, vkGazoHoseiBuiltin},
    {"graphInsertMode", 1, graphInsertMode},
    {"getDropedFilesPathOnAmMode", 1, getDropedFilesPathOnAmMode},
    {"getTextDrawSize", 4, getTextDrawSize},
    {"getTempDataPath", 1, getTempDataPath},
    {"getFileNameFromFullPath", 1, getFileNameFromFullPath},
    {"getNowFileName", 1, getNowFileName},
    {"graphTitle", 3, vkPictureBuiltinEntry},
    {"graphTitle", 4, vkPictureBuiltinEntry},
    {"graphTitle", 6, vkPictureBuiltinEntry},
    {"gauss_newton", 7, gaussNewton},
    {"getClipText", 1, getClipText},
    {"getClipData", 1, getClipData},
    {"getClipPict", 1, getClipPict},
    {"getStringLine", 1, getStringLine},
    {"getPictSize", 1, vkPictureBuiltinEntry},
    {"graphBlendLevel", 1, vkPictureBuiltinEntry},
    {"graphOpeMode", 1, vkPictureBuiltinEntry},
    {"getNthString", 2, getNthString},
    {"getFormat", 1, getFormat},
    {"getDispFormat", 1, getFormat},
    {"getSaveFormat", 1, getSaveFormat},
    {"getMaxCell", 1, getMaxCellBuiltin},
    {"GCD", 1, gcdBuiltin},
    {"gProcess", 2, gProcess2},
    {"gProcess", 3, gProcess3},
    {"gamma", 1, gammaBuiltin},
    {"getStringFromFile", 2, getStringFromFile},
    {"getNthItemFromString", 2, getNthItemFromString},
    {"getString", 3, getString},
    {"getCommandArgN", 1, getCommandArgNBuiltin},
    {"getCommandNthArg", 2, getCommandNthArgBuiltin},
    // Hand editors (lang/builtins/hand_editor_builtins.h).
    {"grEdit", 2, grEditBuiltin},
    {"grEdit", 3, grEditBuiltin},
    {"getPictPoints", 1, getPictPointsBuiltin},
    {"getPictPoints", 2, getPictPointsBuiltin},
    {"getPictPoints", 3, getPictPointsBuiltin},
    {"getPictPointsData", 1, getPictPointsDataBuiltin},
    {"getDensityPlotEditPointsData", 1, getPictPointsDataBuiltin},
};

}  // namespace

int DoFunctionG(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // kG lists some names more than once with different argument counts, such as gazoHosei with 1, 2
  // or 3. Aliases such as getGLPict and getGLPicture share one routine.
  return vkRunBuiltinChain(kG, count, code, pc, stack, sp);
}
// The same table that DoFunctionG runs through is exposed here as a read-only span.
std::span<const VkBuiltin> vkBuiltinTableG() { return kG; }
