// The textFile_ built-ins of the letter T: argument tests over the line filters of the
// text-file library, which report their own failures.

#include "lang/builtins/functions_t_parts.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "lang/builtins/functions_c_args.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/text_file_filters.h"

namespace pravella::builtins {

namespace {

// textFile_Cat's names, entry 0 the last argument; kept between calls.
constexpr int kCatNames = 20;
// Each of the 20 entries holds a name of up to 255 bytes plus its terminator.
constexpr std::size_t kCatNameBytes = 256;
std::array<std::array<char, kCatNameBytes>, kCatNames> catFileName{};

// The argument count of the instruction now running.
int argCount(const vk_Code* code, const int* pc) { return code[*pc].argc; }

// Copies the string up to its first zero byte, so the buffer is free for the next pop.
int popText(CalcStackEntry* stack, int* sp, double* buffer, std::string& out) {
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  if (!arg.isString()) return invalidArguments();
  out.assign(reinterpret_cast<const char*>(buffer));
  return 1;
}

// Takes only the first element of a numeric argument, whatever its shape.
int popValue(CalcStackEntry* stack, int* sp, double* buffer, double* value) {
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  if (!arg.isNumber()) return invalidArguments();
  *value = buffer[0];
  return 1;
}

// A 1 x 2 (from, to) range with to >= from, both truncated.
int popRange(CalcStackEntry* stack, int* sp, double* buffer, int position, int* from, int* to) {
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  if (!arg.isReal() || arg.rows != 1 || arg.cols != 2) return invalidArguments();
  // Lines count from 0; the end of the range is at or after its start. The value at fault is
  // named, not cut first (-0.5 would pass as line 0).
  if (!(buffer[0] >= 0))
    return pravella::refuseArgument("Bad area", position, 0, 1, 2, buffer[0], "not a line of 0 or more");
  if (!(buffer[1] >= buffer[0])) {
    const std::string why = "before the first line, " + pravella::numberName(buffer[0]);
    return pravella::refuseArgument("Bad area", position, 1, 1, 2, buffer[1], why.c_str());
  }
  *from = vkTruncToInt(buffer[0]);
  *to = vkTruncToInt(buffer[1]);
  return 1;
}

// The file names: one (the file rewritten) or input and output.
int popFiles(int files, CalcStackEntry* stack, int* sp, std::string& input, std::string& output) {
  if (files == 2 && !popText(stack, sp, vk_tb, output)) return 0;
  return popText(stack, sp, vk_ta, input);
}

}  // namespace

// Always has two file arguments: input and output.
int textFileCountSameString(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string input, output;
  if (!popFiles(2, stack, sp, input, output)) return 0;
  return TextFile_CountSameString(input, output);
}

// The file is the first argument and the marker the second.
int textFileCut(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string file, marker;
  if (!popText(stack, sp, vk_tb, marker) || !popText(stack, sp, vk_ta, file)) return 0;
  return TextFile_Cut(file, marker);
}

// The line count is written into vk_tb and pushed as a 1 x 1 result.
int textFileGetLineNumber(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string file;
  if (!popText(stack, sp, vk_ta, file)) return 0;
  if (!textFile_GetLineNumber(file, vk_tb)) return 0;
  return pushMatrix(stack, sp, vk_tb, 1, 1);
}

// 4 arguments make the two-file form, and 3 arguments the form that rewrites one file. The
// argument order is input, [output], search, replacement. Each popText copies its text, so the
// output can reuse vk_tb after the search was read from it.
int textFileExchangeItem(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int files = argCount(code, pc) - 2;
  std::string search, replacement, input, output;
  if (!popText(stack, sp, vk_tc, replacement)) return 0;
  // The new text of the two-file form has always been held in 256 bytes; longer is refused
  // rather than cut.
  if (files == 2 && replacement.size() > 255) return invalidArguments();
  if (!popText(stack, sp, vk_tb, search) || !popFiles(files, stack, sp, input, output)) return 0;
  return files == 2 ? TextFile_ExchangeItem(input, output, search, replacement)
                    : TextFile_ExchangeItem_SameName(input, search, replacement);
}

// Names are popped last first, so entry k holds argument count - k. For ("d", "a", "b"), entry 0
// is "b", entry 1 is "a" and entry 2 is "d". Then "a" and then "b" are appended to "d".
int textFileCat(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = argCount(code, pc);
  for (int k = 0; k < count; ++k) {
    VkArg arg;
    if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
    if (!arg.isString()) return invalidArguments();
    const char* name = reinterpret_cast<const char*>(vk_ta);
    const std::size_t length = std::strlen(name);
    // Names longer than 255 bytes are refused before any file is touched.
    if (length > kCatNameBytes - 1) {
      error_disp("Too long file name");
      return 0;
    }
    std::memcpy(catFileName[static_cast<std::size_t>(k)].data(), name, length + 1);
  }
  // Entry count - 1 is the first argument (the destination); the others follow it backwards.
  const char* destination = catFileName[static_cast<std::size_t>(count - 1)].data();
  // Stops at the first append that fails, and appends already made stay. With one argument nothing
  // is appended, and the result is 1.
  for (int k = count - 2; k >= 0; --k)
    if (!TextFile_Cat(catFileName[static_cast<std::size_t>(k)].data(), destination)) return 0;
  return 1;
}

// files + 1 is the range's argument number: 3 in the two-file form and 2 in the one-file form. The
// range is turned into integers before popFiles reuses vk_ta and vk_tb.
int textFileSelectArea(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int files = argCount(code, pc) - 1;
  int from = 0, to = 0;
  std::string input, output;
  if (!popRange(stack, sp, files == 2 ? vk_tc : vk_tb, files + 1, &from, &to)) return 0;
  if (!popFiles(files, stack, sp, input, output)) return 0;
  return files == 2 ? TextFile_SelectArea(input, output, from, to) : TextFile_SelectArea_SameName(input, from, to);
}

// The argument order is input, [output], area, operator, value. The value and the operator both
// pass through vk_tc, but each is copied out before the next pop.
int textFileSelectNumber(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int files = argCount(code, pc) - 3;
  double x = 0;
  std::string op, input, output;
  if (!popValue(stack, sp, vk_tc, &x) || !popText(stack, sp, vk_tc, op)) return 0;
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_tb, &arg)) return 0;
  if (!arg.isReal() || arg.rows != 1 || (arg.cols != 1 && arg.cols != 2)) return invalidArguments();
  // One column is a single item number. Two columns are a first and last item.
  const bool itemForm = arg.cols == 1;
  // The item numbers count from 0 as the areas do; one at fault is named as given.
  const int position = files + 1;
  if (!(vk_tb[0] >= 0))
    return pravella::refuseArgument("Bad area", position, 0, 1, arg.cols, vk_tb[0],
                                    "not an item of 0 or more");
  if (!itemForm && !(vk_tb[1] >= vk_tb[0]))
    return pravella::refuseArgument("Bad area", position, 1, 1, 2, vk_tb[1],
                                    ("before the first item, " + pravella::numberName(vk_tb[0])).c_str());
  // first and last must be read here, because popFiles may pop the output name into vk_tb and
  // overwrite the area.
  const int first = vkTruncToInt(vk_tb[0]);
  const int last = itemForm ? first : vkTruncToInt(vk_tb[1]);
  if (!popFiles(files, stack, sp, input, output)) return 0;
  if (itemForm)
    return files == 2 ? TextFile_SelectItem_NthNumber(input, output, op, first, x)
                      : TextFile_SelectItem_NthNumber_SameFile(input, op, first, x);
  return files == 2 ? TextFile_SelectItem_Number(input, output, op, first, last, x)
                    : TextFile_SelectItem_Number_SameFile(input, op, first, last, x);
}

// The item numbers stay in vk_tc and are passed with their column count. popFiles only writes
// vk_ta and vk_tb, so vk_tc is still intact when it is used.
int textFileGetNthItem(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int files = argCount(code, pc) - 1;
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_tc, &arg)) return 0;
  if (!arg.isReal() || arg.rows != 1 || arg.cols < 1) return invalidArguments();
  std::string input, output;
  if (!popFiles(files, stack, sp, input, output)) return 0;
  return files == 2 ? TextFile_GetNthItem(input, output, vk_tc, arg.cols)
                    : TextFile_GetNthItem_SameName(input, vk_tc, arg.cols);
}

// Here every argument is a file name, so the argument count is the number of files.
int textFileDeleteNullLine(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int files = argCount(code, pc);
  std::string input, output;
  if (!popFiles(files, stack, sp, input, output)) return 0;
  return files == 2 ? TextFile_DeleteNullLine(input, output) : TextFile_DeleteNullLine_SameName(input);
}

namespace {

using TwoFiles = int (*)(std::string_view, std::string_view, std::string_view);
using OneFile = int (*)(std::string_view, std::string_view);

// Shared by the three item filters. The word is the last argument, after one or two file names,
// and the argument count picks which library function runs.
int wordFilter(const vk_Code* code, const int* pc, CalcStackEntry* stack, int* sp, TwoFiles two, OneFile one) {
  const int files = argCount(code, pc) - 1;
  std::string word, input, output;
  if (!popText(stack, sp, vk_tc, word) || !popFiles(files, stack, sp, input, output)) return 0;
  return files == 2 ? two(input, output, word) : one(input, word);
}

}  // namespace

int textFileSelectItem(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return wordFilter(code, pc, stack, sp, TextFile_SelectItem, TextFile_SelectItem_sameName);
}

int textFileDeSelectItem(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return wordFilter(code, pc, stack, sp, TextFile_DeSelectItem, TextFile_DeSelectItem_sameName);
}

int textFileDeleteItem(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return wordFilter(code, pc, stack, sp, TextFile_DeleteItem, TextFile_DeleteItem_sameName);
}

}  // namespace pravella::builtins
