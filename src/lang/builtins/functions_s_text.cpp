// Built-ins S: string search, replacement and comparison, number formats, saving and the shell.

#include <QString>
#include <QStringList>

#include <cstring>
#include <string>

#include "editors/text_services.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/functions_c_args.h"
#include "lang/builtins/functions_s_parts.h"
#include "lang/builtins/picture_builtins.h"
#include "lang/builtins/run_command_line.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "lang/stdlib/byte_offset.h"
#include "lang/stdlib/file_load_save.h"
#include "lang/stdlib/number_format.h"
#include "lang/stdlib/shift_jis_file.h"
#include "lang/stdlib/string_utils.h"
#include "lang/text_services.h"
#include "platform/cformat.h"

namespace pravella::builtins::s {

namespace {

// Pops a string of at most `limit` bytes into `out`; "Invalid arguments." otherwise.
int popName(CalcStackEntry* stack, int* sp, std::string& out, std::size_t limit = 255) {
  // The limit defaults to 255 bytes and is inclusive, so a name of exactly 255 bytes is kept.
  if (!vkPopString(stack, sp, text(vk_tc))) return 0;
  out = text(vk_tc);
  return out.size() <= limit ? 1 : invalidArguments();
}

// Pops the name of a file to write, of at most `limit` bytes; a longer one is refused with the
// system's own words for it, the length and the limit.
int popFileName(CalcStackEntry* stack, int* sp, std::string& out, std::size_t limit) {
  if (!vkPopString(stack, sp, text(vk_tc))) return 0;
  out = text(vk_tc);
  // The limit is inclusive. For example, with a limit of 255, a 256-byte name gives "the name is
  // 256 bytes; it may be at most 255."
  if (out.size() <= limit) return 1;
  error_disp(pravella::cformat("File name too long: the name is %zu bytes; it may be at most %zu.",
                               out.size(), limit));
  return 0;
}

// A format from the user reaches printf only when it takes exactly one double and has a
// bounded width: a stray %s or %n would read or write through a missing argument.
int storeFormat(CalcStackEntry* stack, int* sp, std::string& target) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  const std::string_view format(text(vk_ta));
  // The format must be strictly shorter than kFormatBytes, so the longest one kept has
  // kFormatBytes - 1 bytes.
  if (format.size() >= static_cast<std::size_t>(kFormatBytes) || !vkIsSafeNumberFormat(format))
    return invalidArguments();
  target = format;
  return 1;
}

}  // namespace

int swapTextStringEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // The replacement may be empty, but the search text may not.
  if (!a.isString() || std::strlen(text(vk_ta)) > 255) return fail("Too big swap string");
  const std::string replacement = text(vk_ta);
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // A search argument that is not a string counts as length 0, so it is refused with the same
  // message as an empty one.
  const std::size_t searchLength = a.isString() ? std::strlen(text(vk_ta)) : 0;
  if (searchLength == 0 || searchLength > 255) return fail("Invalid string.");
  const std::string search = text(vk_ta);
  // The text is the first argument, so it is popped last.
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  std::string out;
  if (!swapTextString(text(vk_ta), search, replacement, out)) return fail("Invalid data");
  return pushString(stack, sp, out.c_str(), static_cast<int>(out.size()));
}

int searchStringUTF8Entry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The search text is the second argument, so it is popped before the text it searches.
  if (!vkPopString(stack, sp, text(vk_tb))) return 0;
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  return vkPushScalar(stack, sp, searchStringUTF8(text(vk_ta), text(vk_tb)));
}

int searchStringEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_tb))) return 0;
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  const std::string_view haystack(text(vk_ta)), needle(text(vk_tb));
  // An empty search text answers the text's length.
  if (needle.empty()) return vkPushScalar(stack, sp, static_cast<double>(haystack.size()));
  // The answer is a zero-based byte offset, or -1 when the text is absent. For example, searching
  // "abcabc" for "ca" gives 2.
  const std::size_t at = haystack.find(needle);
  return vkPushScalar(stack, sp, at == std::string_view::npos ? -1.0 : static_cast<double>(at));
}

int strcmpEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_tb))) return 0;
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // The raw strcmp result is pushed: only its sign is meaningful, since the C library does not fix
  // its magnitude.
  return vkPushScalar(stack, sp, std::strcmp(text(vk_ta), text(vk_tb)));
}

int setSortStringDirectionEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  return DoSetSortStringDirection(v);
}

// saveB takes 2 to 4 arguments: data and file; then a type name; then a position. Each is popped
// only when argc reaches it.
int saveBEntry(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int argc = code[*pc].argc;
  double position = 0;
  std::string typeName, fileName;
  if (argc == 4 && !vkPopNumber(stack, sp, &position)) return 0;
  if (argc >= 3 && !popName(stack, sp, typeName)) return 0;
  if (!popFileName(stack, sp, fileName, 255)) return 0;
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // With two arguments the data is written as doubles, with no type name or offset.
  if (argc == 2) {
    if (!a.isReal() || a.rows < 1) return invalidArguments();
    return DoSaveBinaryDouble(fileName.c_str(), vk_ta, a.rows, a.cols);
  }
  // With three arguments and integer data, the values go to the integer writer at offset 0. Real
  // data with three arguments falls through with position still 0.
  if (argc == 3 && a.isInt())
    return DoSaveBinary_Int(fileName.c_str(), typeName.c_str(), reinterpret_cast<const int32_t*>(vk_ta),
                            a.rows, a.cols, 0);
  // A row count of at least one is demanded only in the four-argument form.
  if (!a.isReal() || (argc == 4 && a.rows < 1)) return invalidArguments();
  // An offset with no integer part has no place in the file to start at, as for loadB.
  int64_t offset = 0;
  if (!pravella::byteOffsetOf(position, "Invalid arguments", &offset)) return 0;
  return DoSaveBinary(fileName.c_str(), typeName.c_str(), vk_ta, a.rows, a.cols, offset);
}

int systemEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // An empty command returns success without running anything.
  if (text(vk_ta)[0] == '\0') return 1;  // nothing to run
  return vkRunCommandLine(text(vk_ta));
}

int strlenEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  return vkPushScalar(stack, sp, static_cast<double>(std::strlen(text(vk_ta))));
}

int strEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // The format is checked before it is used. The formatted result must stay below TNumber * 8
  // bytes, or it is refused instead of pushed.
  if (!vkIsSafeNumberFormat(text(vk_ta))) return invalidArguments();
  std::string out;
  vkAppendFormatted(out, text(vk_ta), v);
  if (out.size() >= static_cast<std::size_t>(TNumber) * 8) return invalidArguments();
  return pushString(stack, sp, out.c_str(), static_cast<int>(out.size()));
}

int setFormatEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // storeFormat replaces the global format only after the new one passes its checks.
  return storeFormat(stack, sp, DispFormat);
}
int setSaveFormatEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return storeFormat(stack, sp, SaveFormat);
}

int saveShiftJISEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string fileName;
  // The limit kPathBytes - 1 is inclusive, as in popFileName.
  if (!popFileName(stack, sp, fileName, kPathBytes - 1)) return 0;
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  int replaced = 0;
  if (!saveShiftJIS(text(vk_ta), fileName.c_str(), &replaced)) return fail("Can not write TEXT(ShiftJIS)");
  // Written, but not as given: the result says how much of the text became "?".
  if (replaced > 0) {
    const std::string note =
        replaced == 1 ? "saveShiftJIS: 1 character Shift JIS lacks was written as \"?\"."
                      : pravella::cformat(
                            "saveShiftJIS: %d characters Shift JIS lacks were written as \"?\".", replaced);
    // The note is displayed rather than pushed, and the save still counts as a success.
    DispData(note.c_str(), kValueString, static_cast<int>(note.size()), 1);
  }
  return 1;
}

int saveEntry(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // When the data argument just beneath the file name on the stack is a picture, the picture
  // built-in takes over with the stack untouched.
  if (*sp >= 2 && stack[*sp - 2].type == kValuePicture)
    return vkPictureBuiltinEntry(count, code, pc, stack, sp);
  std::string fileName;
  if (!popFileName(stack, sp, fileName, kPathBytes - 1)) return 0;
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // Real data goes to the number writer and strings to the string writer. Every other type is
  // refused.
  if (a.isReal()) return DoSaveNumValue(fileName.c_str(), vk_ta, a.rows, a.cols);
  if (a.isString()) return DoSaveStrValue(fileName.c_str(), text(vk_ta));
  return invalidArguments();
}

}  // namespace pravella::builtins::s
