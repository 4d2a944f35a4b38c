/*
 * Runs the language's picture built-ins and the picture cases of its operators on the calculation
 * stack. Each handler reads its operands in place through `arg` and checks their types and shapes.
 * It then lowers the stack by the argument count through `drop`, `fail` or `finishPicture` before
 * it pushes any result. `vkPictureBuiltin` dispatches by name and returns -1 for a name or
 * argument pattern it does not take, leaving the operands counted. `vkPictureBuiltinEntry` turns
 * that -1 into an "Invalid arguments." report. `vkPictureOperator` claims `'` and the
 * one-character operators only when a picture is among the operands.
 */
#include "lang/builtins/picture_builtins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/color_table.h"
#include "graphics/graph_title.h"
#include "graphics/offscreen.h"
#include "graphics/picture.h"
#include "graphics/picture_clipboard.h"
#include "graphics/picture_files.h"
#include "graphics/picture_ops.h"
#include "graphics/pixel_ops.h"
#include "lang/builtins/work_folders.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "lang/stdlib/low_bits.h"
#include "lang/stdlib/not_finite.h"
#include "lang/values.h"
#include "platform/atomic_file.h"
#include "platform/cformat.h"
#include "platform/notification_center.h"
#include "tools/jpeg_file.h"
#include "tools/pictures/picture_folder.h"

namespace {

// Operands are read in place and dropped together once the case is known: the stack keeps
// its buffers, so nothing is copied that is not needed.
const CalcStackEntry& arg(const CalcStackEntry* stack, int sp, int argc, int k) {
  // `k` counts from the first argument pushed. With argc 3 and sp 10, k 0 is stack[7] and k 2 is
  // stack[9], the top.
  return stack[sp - argc + k];
}

bool isPicture(const CalcStackEntry& e) { return e.type == kValuePicture; }
bool isReal(const CalcStackEntry& e) { return e.type == kValueReal; }
// A lone number is a real of 1 row and 1 column; for reals, msize and nsize are the rows and
// columns.
bool isNumber(const CalcStackEntry& e) { return e.type == kValueReal && e.msize == 1 && e.nsize == 1; }
bool isString(const CalcStackEntry& e) { return e.type == kValueString; }
bool isRealShape(const CalcStackEntry& e, int rows, int columns) {
  return e.type == kValueReal && e.msize == rows && e.nsize == columns;
}

// For pictures and strings, msize is read as the length in bytes.
QByteArray bytesOf(const CalcStackEntry& e) {
  return QByteArray(reinterpret_cast<const char*>(e.data.data()), static_cast<qsizetype>(e.msize));
}
std::string textOf(const CalcStackEntry& e) {
  // A negative msize yields an empty string rather than a huge length.
  return std::string(e.data.chars(), static_cast<std::size_t>(std::max(0, e.msize)));
}
double number(const CalcStackEntry& e, int k = 0) { return e.data.doubles()[k]; }

// Only lowers the stack pointer; the entries themselves are not touched here.
void drop(int* sp, int n) { *sp -= n; }

// A null message drops the operands silently, for callers whose own check has already reported.
int fail(int* sp, int argc, const char* message) {
  drop(sp, argc);
  if (message) error_disp(message);
  return 0;
}

// The message after a failed JPEG save: none where the file's write failed, which has said why
// (a full disk is no fault of the picture).
// 2: the picture did not draw or encode; 3: the write failed (reported, an empty name too).
const char* jpegFailure(int code) { return code == 3 ? nullptr : "Invalid PICT."; }

// The picture goes on as one value: its byte count fills the row place and the column place is 0.
int pushPicture(CalcStackEntry* stack, int* sp, const QByteArray& picture) {
  return PushToStack(stack, sp, picture.constData(), kValuePicture, static_cast<int>(picture.size()), 0);
}

int pushReals(CalcStackEntry* stack, int* sp, const double* values, int rows, int columns) {
  return PushToStack(stack, sp, values, kValueReal, rows, columns);
}

// A picture routine's result replaces the operands; a failed routine has reported.
int finishPicture(CalcStackEntry* stack, int* sp, int argc, int ok, const QByteArray& out) {
  drop(sp, argc);
  // The operands are gone on both paths, so a failure leaves none of them behind.
  if (!ok) return 0;
  return pushPicture(stack, sp, out);
}

int graphTitleBuiltin(int argc, CalcStackEntry* stack, int* sp) {
  // Accepted forms are 3 arguments (slot, text, place), 4 (adding a color) and 6 (adding a font
  // name and size); 5 is refused.
  if (argc != 3 && argc != 4 && argc != 6) return fail(sp, argc, "Invalid arguments.");
  const CalcStackEntry& slot = arg(stack, *sp, argc, 0);
  const CalcStackEntry& text = arg(stack, *sp, argc, 1);
  const CalcStackEntry& at = arg(stack, *sp, argc, 2);
  if (!isNumber(slot) || !isString(text) || !isRealShape(at, 1, 2))
    return fail(sp, argc, "Invalid arguments.");
  // Defaults when not given are black, no font name and size 9.
  std::string color = "black", font;
  int size = 9;
  if (argc >= 4) {
    if (!isString(arg(stack, *sp, argc, 3))) return fail(sp, argc, "Invalid arguments.");
    color = textOf(arg(stack, *sp, argc, 3));
  }
  if (argc == 6) {
    if (!isString(arg(stack, *sp, argc, 4)) || !isNumber(arg(stack, *sp, argc, 5)))
      return fail(sp, argc, "Invalid arguments.");
    font = textOf(arg(stack, *sp, argc, 4));
    const double given = number(arg(stack, *sp, argc, 5));
    // The low 16 bits of the integer part, however large; nan and the infinities have none.
    if (!std::isfinite(given)) {
      const std::string reason =
          pravella::cformat("Invalid arguments: the font size is %s, a number with no integer part.",
                            pravella::noIntegerPartName(given));
      return fail(sp, argc, reason.c_str());
    }
    // The low bits are read as a signed 16-bit size, so a given 40000 comes out as -25536.
    size = static_cast<std::int16_t>(pravella::integerLowBits(given));
  }
  // The slot as given is named: -0.5 would be cut to slot 0.
  const double slotGiven = number(slot);
  // The negated test also refuses not-a-number, and any value just below kGraphTitleSlots passes
  // and is cut to the last slot.
  if (!(slotGiven >= 0 && slotGiven < kGraphTitleSlots)) {
    const std::string reason =
        pravella::cformat("Invalid arguments: argument 1 is %s, not a slot of 0 to %d.",
                          pravella::numberName(slotGiven).c_str(), kGraphTitleSlots - 1);
    return fail(sp, argc, reason.c_str());
  }
  const auto index = static_cast<std::uint32_t>(vkTruncToInt(slotGiven));
  // The place is the two numbers of argument 3, each cut to an int; argc is handed on with the
  // defaults.
  setGraphTitle(static_cast<int>(index), textOf(text), vkTruncToInt(number(at, 0)),
                vkTruncToInt(number(at, 1)), argc, color, font, size);
  drop(sp, argc);
  return 1;
}

int densityPlotBuiltin(int argc, CalcStackEntry* stack, int* sp) {
  if (argc != 1 && argc != 2) return fail(sp, argc, "Invalid arguments.");
  const CalcStackEntry& m = arg(stack, *sp, argc, 0);
  // The data needs at least 2 rows and 2 columns.
  if (!isReal(m) || m.msize < 2 || m.nsize < 2) return fail(sp, argc, "Invalid arguments.");
  // Without argument 2, both bounds stay 0.
  double upper = 0, lower = 0;
  if (argc == 2) {
    const CalcStackEntry& range = arg(stack, *sp, argc, 1);
    if (!isRealShape(range, 1, 2)) return fail(sp, argc, "Invalid arguments.");
    upper = number(range, 0);
    lower = number(range, 1);
    // `allFinite` has reported on failure, so only the operands remain to go.
    if (!pravella::allFinite("Invalid densityPlot range", range.data.doubles(), 1, 2, pravella::kNoPlace)) {
      drop(sp, argc);
      return 0;
    }
  }
  // A copy of the matrix, row after row, is what the checks and DoDensityPlot read.
  std::vector<double> values(m.data.doubles(),
                             m.data.doubles() + static_cast<std::size_t>(m.msize) * m.nsize);
  // A value that is not finite has no shade in a range made from the values (it would take the
  // whole range); a given range takes an infinity as any value past it, but not-a-number is
  // past nothing.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    // With a given range, an infinity passes and not-a-number fails; without a range, both fail.
    if (std::isnan(v) || (argc == 1 && !std::isfinite(v))) {
      drop(sp, argc);
      // `i` is the flat index of the first bad value; refuseElement names it using the matrix's
      // rows and columns.
      return pravella::refuseElement("Invalid densityPlot data", static_cast<long long>(i), m.msize, m.nsize,
                                     pravella::notFiniteName(v), pravella::kNoPlace);
    }
  }
  QByteArray out;
  const int ok = DoDensityPlot(values.data(), m.msize, m.nsize, upper, lower, out);
  return finishPicture(stack, sp, argc, ok, out);
}

int pastePictWithPath(int argc, CalcStackEntry* stack, int* sp) {
  const CalcStackEntry& picture = arg(stack, *sp, argc, 0);
  const CalcStackEntry& comment = arg(stack, *sp, argc, 1);
  if (argc != 2 || !isPicture(picture) || !isString(comment)) return fail(sp, argc, "Invalid arguments.");
  // The comment is limited to 255 bytes, the same limit saveJPEG puts on a file name.
  if (comment.msize >= 256) return fail(sp, argc, "Invalid file name.");
  // Numbered per process, so that every pasted picture keeps a file of its own.
  static long tempPictNum = 1;
  // The work folder as start-up set it, or made under the home folder when nothing did (a
  // run without the window): never a name at the filesystem's root.
  const std::string path =
      pravella::languageWorkFolder() + pravella::cformat("/tempPict%05ld.jpg", tempPictNum++);
  // The counter has already advanced even when the save fails. The first paste writes
  // tempPict00001.jpg and the next tempPict00002.jpg.
  if (const int failed = SaveJPEG_x(path, bytesOf(picture))) return fail(sp, argc, jpegFailure(failed));
  const std::string text = textOf(comment);
  // The arguments go before the memo takes the picture.
  drop(sp, argc);
  // The JPEG file is written first; only then is the comment written into that file on disk.
  if (!pravella::writeCommentToJPEGFile(path, text)) {
    error_disp("Invalid PICT.");
    return 0;
  }
  return 1;
}

}  // namespace

int vkPictureOperands(char c, const CalcStackEntry& a, const CalcStackEntry& b, CalcStackEntry* stack,
                      int* sp) {
  // With two pictures, + and - combine pixels, * and / join them, and x applies OpePict. With a
  // picture and a number, only + - * / are taken.
  const bool addSub = c == '+' || c == '-';
  const bool mulDiv = c == '*' || c == '/';
  QByteArray out;
  int ok = 0;
  if (isPicture(a) && isPicture(b)) {
    if (addSub) {
      ok = DoGraphOpeCalc2(bytesOf(a), bytesOf(b), c, out);
    } else if (c == '*') {
      // The joins take the right operand as picture 1: it goes right of, or below, the left.
      ok = DoAddPictureToRight(bytesOf(b), bytesOf(a), out);
    } else if (c == '/') {
      ok = DoAddPictureToBelow(bytesOf(b), bytesOf(a), out);
    } else if (c == 'x') {
      ok = OpePict(bytesOf(a), bytesOf(b), out);
    } else {
      error_disp("Invalid data type.");
      return 0;
    }
  } else if (isPicture(a) && isReal(b) && (addSub || mulDiv)) {
    // A lone number is used for all three channels. A row such as [10 20 30] passes r 10, g 20 and
    // bl 30, while a lone 5 passes 5 three times.
    if (b.msize != 1 || (b.nsize != 1 && b.nsize != 3)) {
      error_disp("Invalid data structure.");
      return 0;
    }
    const double r = number(b, 0);
    const double g = b.nsize == 3 ? number(b, 1) : r;
    const double bl = b.nsize == 3 ? number(b, 2) : r;
    ok = DoGraphOpeCalc(bytesOf(a), c, r, g, bl, out);
  } else {
    // This branch catches a non-picture on the left, a right operand that is neither picture nor
    // real, and x or % with a number.
    error_disp(addSub ? "Invalid data structure." : "Invalid data type.");
    return 0;
  }
  // The caller has dropped the operands already, so the result takes their place.
  return ok ? pushPicture(stack, sp, out) : 0;
}

int vkPictureTransposed(const CalcStackEntry& a, CalcStackEntry* stack, int* sp) {
  QByteArray out;
  if (!DoTrnPicture(bytesOf(a), out)) return 0;
  return pushPicture(stack, sp, out);
}

int vkPictureOperator(const std::string& op, CalcStackEntry* stack, int* sp) {
  if (op == "'") {
    // A -1 tells the caller this is not a picture operator; nothing has been dropped then.
    if (*sp < 1 || !isPicture(stack[*sp - 1])) return -1;
    const CalcStackEntry a = stack[*sp - 1];
    drop(sp, 1);
    return vkPictureTransposed(a, stack, sp);
  }
  if (op.size() != 1 || std::strchr("+-*/x%", op[0]) == nullptr) return -1;
  // One picture operand is enough to claim the operator. A number on the left is then refused in
  // vkPictureOperands.
  if (*sp < 2 || (!isPicture(stack[*sp - 2]) && !isPicture(stack[*sp - 1]))) return -1;
  // The left operand sits second from the top and the right operand on top.
  const CalcStackEntry a = stack[*sp - 2];
  const CalcStackEntry b = stack[*sp - 1];
  drop(sp, 2);
  return vkPictureOperands(op[0], a, b, stack, sp);
}

int vkLoadPictureFile(const std::string& path, QByteArray& out) {
  if (canImportPicture(path)) return DoLoadPicture(path, out);
  // A readable file that no reader knows (text, an empty file, garbage under a picture's
  // name) is a failure, not the no-image picture passed off as what was loaded. One that is
  // missing or unreadable fails with the system's reason (canImportPicture hands it on). The
  // file is named as the program named it, as the decoder's reasons name it.
  error_disp("Cannot load \"" + path + "\": not a picture file");
  return 0;
}

int vkPictureBuiltin(const std::string& name, int argc, CalcStackEntry* stack, int* sp) {
  // A count the stack cannot hold returns -1 before any operand is read.
  if (argc < 0 || *sp < argc) return -1;
  // Evaluated afresh on each call because `arg` depends on the current *sp.
  auto first = [&]() -> const CalcStackEntry& { return arg(stack, *sp, argc, 0); };

  if (name == "flipH" || name == "flipHorizontal" || name == "flipV" || name == "flipVertical") {
    if (argc != 1 || !isPicture(first())) return -1;
    QByteArray out;
    // flipV and flipVertical pass 1; flipH and flipHorizontal pass 0.
    const int flag = (name == "flipV" || name == "flipVertical") ? 1 : 0;
    return finishPicture(stack, sp, 1, DoFlipPicture(bytesOf(first()), flag, out), out);
  }
  if (name == "smooth") {
    if (argc < 1 || argc > 2 || !isPicture(first())) return -1;
    // Without argument 2, all three switches are on.
    int flags[3] = {1, 1, 1};
    if (argc == 2) {
      const CalcStackEntry& f = arg(stack, *sp, argc, 1);
      if (!isRealShape(f, 1, 3)) return fail(sp, argc, "Invalid arguments.");
      if (!pravella::allFinite("Invalid smooth switches", f.data.doubles(), 1, 3, pravella::kNoIntegerPart))
        return fail(sp, argc, nullptr);
      // Each switch is cut to an int: [1 0 2.7] gives 1, 0 and 2.
      for (int k = 0; k < 3; ++k) flags[k] = vkTruncToInt(number(f, k));
    }
    QByteArray out;
    return finishPicture(stack, sp, argc, DoSmoothGraph(bytesOf(first()), flags[0], flags[1], flags[2], out),
                         out);
  }
  if (name == "save") {
    if (argc != 2 || !isPicture(first())) return -1;
    const CalcStackEntry& file = arg(stack, *sp, argc, 1);
    if (!isString(file)) return fail(sp, argc, "Invalid arguments.");
    // An empty name is refused before any save is tried.
    if (file.msize == 0) return fail(sp, argc, "Need saveFileName");
    const int ok = DoSavePicture2(textOf(file), bytesOf(first()));
    drop(sp, argc);
    // The operands go whatever DoSavePicture2 answers, and its answer is the built-in's.
    return ok;
  }
  if (name == "changeCopyBitsMode") {
    if (argc != 1 || !isNumber(first())) return fail(sp, argc, "Invalid arguments.");
    doChangeCopyBitsMode(vkTruncToInt(number(first())));
    drop(sp, argc);
    return 1;
  }
  if (name == "copyPicture" || name == "copyPictureToScrap") {
    if (argc != 1 || !isPicture(first())) return fail(sp, argc, "Invalid arguments.");
    const int ok = DoCopyPictureToScrap(bytesOf(first()));
    drop(sp, argc);
    return ok;
  }
  if (name == "getPictSize") {
    if (argc != 1 || !isPicture(first())) return fail(sp, argc, "Invalid arguments.");
    // The result is one row holding the width, then the height.
    const QRect frame = pravella::Picture(bytesOf(first())).frame();
    const double size[2] = {static_cast<double>(frame.width()), static_cast<double>(frame.height())};
    drop(sp, argc);
    return pushReals(stack, sp, size, 1, 2);
  }
  if (name == "graphTitle") return graphTitleBuiltin(argc, stack, sp);
  if (name == "densityPlot") return densityPlotBuiltin(argc, stack, sp);
  if (name == "graphBlendLevel") {
    if (argc != 1 || !isRealShape(first(), 1, 3)) return fail(sp, argc, "Invalid arguments.");
    const int ok = DoBlendLevel(number(first(), 0), number(first(), 1), number(first(), 2));
    drop(sp, argc);
    return ok;
  }
  if (name == "graphOpeMode") {
    if (argc != 1 || !isNumber(first())) return fail(sp, argc, "Invalid arguments.");
    const double mode = number(first());
    // Modes run from 1 to 10. A given 10.9 passes and is cut to 10, while not-a-number fails the
    // negated test.
    if (!(mode >= 1 && mode < 11)) {
      drop(sp, argc);
      return pravella::refuseArgument("Invalid data", 1, 0, 1, 1, mode, "not a mode of 1 to 10");
    }
    const int ok = DoChangeOpeMode(vkTruncToInt(mode));
    drop(sp, argc);
    return ok;
  }
  if (name == "loadPicture") {
    if (argc != 1 || !isString(first())) return fail(sp, argc, "Invalid arguments.");
    QByteArray out;
    return finishPicture(stack, sp, argc, vkLoadPictureFile(textOf(first()), out), out);
  }
  if (name == "pastePictWithPath") return pastePictWithPath(argc, stack, sp);
  if (name == "popRGBColor") {
    if (argc != 1 || (!isString(first()) && !isNumber(first()))) return fail(sp, argc, "Invalid arguments.");
    // The table has 256 rows of red, green and blue.
    std::vector<double> table(768);
    const bool text = isString(first());
    // Only the argument matching the type passed is given; the other is an empty string or 0.
    const int ok = vkColorTable_RGB(text ? textOf(first()) : std::string(), text ? 0.0 : number(first()),
                                    text ? kValueString : kValueReal, table.data());
    drop(sp, argc);
    return ok ? pushReals(stack, sp, table.data(), 256, 3) : 0;
  }
  if (name == "setJpegQuality") {
    if (argc != 1 || !isNumber(first())) return fail(sp, argc, "Invalid arguments.");
    const double quality = number(first());
    if (!DoSetJpegQuality(quality)) {
      drop(sp, argc);
      return pravella::refuseNumber("Invalid value", "JPEG quality", quality, "not in 0 < q <= 1024");
    }
    drop(sp, argc);
    return 1;
  }
  if (name == "saveJPEG") {
    if (argc != 2 || !isPicture(first()) || !isString(arg(stack, *sp, argc, 1)))
      return fail(sp, argc, "Invalid arguments.");
    const CalcStackEntry& file = arg(stack, *sp, argc, 1);
    // 255 bytes is the longest name accepted.
    if (file.msize > 255) return fail(sp, argc, "Invalid file name.");
    if (const int failed = SaveJPEG_x(textOf(file), bytesOf(first())))
      return fail(sp, argc, jpegFailure(failed));
    drop(sp, argc);
    return 1;
  }
  if (name == "unixColor") {
    if (argc != 1 || !isString(first())) return fail(sp, argc, "Invalid arguments.");
    double rgb[3];
    DoGetUnixColor(textOf(first()), rgb);
    drop(sp, argc);
    // The colour is pushed as a row of 1 x 3.
    return pushReals(stack, sp, rgb, 1, 3);
  }
  // An unhandled name returns -1 with its operands still on the stack.
  return -1;
}

int vkPictureBuiltinEntry(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const vk_Code& rec = code[*pc];
  const int result = vkPictureBuiltin(rec.name, rec.argc, stack, sp);
  // A 0 or 1 passes through as the built-in's answer; only -1 becomes the error below.
  if (result >= 0) return result;
  error_disp("Invalid arguments.");
  return 0;
}
