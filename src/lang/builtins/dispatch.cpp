/*
 * Routes each built-in call from the executor to the code that runs it. DoFunction first tests the
 * name families by prefix ("ma", "pv_", "cal_", "usr_") and sends any other name to the dispatcher
 * of its first letter, with case ignored. The resolve functions search the same letter tables
 * ahead of a run, so a caller can find the function or its scalar form, or learn that a name and
 * count is unknown. vkRunBuiltinChain is the search a dispatcher runs over its table. The pop
 * helpers take one number or one string from the stack with a type check.
 */
#include "lang/builtins/dispatch.h"

#include <cstdint>
#include <cstring>

#include "lang/builtins/builtin_table.h"
#include "lang/modules.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "platform/cformat.h"
#include "platform/console_log.h"

namespace {

using Dispatcher = int (*)(int, vk_Code*, int*, CalcStackEntry*, int*);

// Indexed by letter position: 'A' and 'a' are both 0, so the order must follow the alphabet.
constexpr Dispatcher kLetters[26] = {
    DoFunctionA, DoFunctionB, DoFunctionC, DoFunctionD, DoFunctionE, DoFunctionF, DoFunctionG,
    DoFunctionH, DoFunctionI, DoFunctionJ, DoFunctionK, DoFunctionL, DoFunctionM, DoFunctionN,
    DoFunctionO, DoFunctionP, DoFunctionQ, DoFunctionR, DoFunctionS, DoFunctionT, DoFunctionU,
    DoFunctionV, DoFunctionW, DoFunctionX, DoFunctionY, DoFunctionZ,
};

using Table = std::span<const VkBuiltin> (*)();

// In the same order as kLetters; resolveEntry and vkBuiltinTables index it by letter.
constexpr Table kTables[26] = {
    vkBuiltinTableA, vkBuiltinTableB, vkBuiltinTableC, vkBuiltinTableD, vkBuiltinTableE, vkBuiltinTableF,
    vkBuiltinTableG, vkBuiltinTableH, vkBuiltinTableI, vkBuiltinTableJ, vkBuiltinTableK, vkBuiltinTableL,
    vkBuiltinTableM, vkBuiltinTableN, vkBuiltinTableO, vkBuiltinTableP, vkBuiltinTableQ, vkBuiltinTableR,
    vkBuiltinTableS, vkBuiltinTableT, vkBuiltinTableU, vkBuiltinTableV, vkBuiltinTableW, vkBuiltinTableX,
    vkBuiltinTableY, vkBuiltinTableZ,
};

// The entry of a chain that a record of this name and count runs; null when none matches.
const VkBuiltin* findInChain(std::span<const VkBuiltin> chain, const std::string& name, int argc) {
  // The first match wins, so a table's order is its precedence. An entry with kAnyArgc matches any
  // count.
  for (const VkBuiltin& b : chain) {
    if (b.name == name && (b.argc == kAnyArgc || b.argc == argc)) return &b;
  }
  return nullptr;
}

// Whether the name belongs to a family with a dispatcher of its own (see DoFunction).
bool inFamily(const std::string& name) {
  // Each prefix must be followed by at least one character: "ma" alone goes to the letter M, while
  // "max" belongs to the "ma" family. These tests must stay the same as DoFunction's.
  const std::size_t n = name.size();
  return (n >= 3 && name.compare(0, 2, "ma") == 0) || (n >= 4 && name.compare(0, 3, "pv_") == 0) ||
         (n >= 5 && (name.compare(0, 4, "cal_") == 0 || name.compare(0, 4, "usr_") == 0));
}

// The dispatcher gets pc by pointer, so the name is copied first. The generic message is written
// only when the failed call wrote no console line.
int prefixed(Dispatcher d, int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const std::string name = code[*pc].name;
  const std::uint64_t linesBefore = pravella::consoleLinesWritten();
  if (d(count, code, pc, stack, sp)) return 1;
  // Only a failure that gave no reason of its own is named here: one line says why.
  if (pravella::consoleLinesWritten() == linesBefore)
    showErrMessageToConsole(pravella::cformat("Error occurred on [%s]!\n", name.c_str()));
  return 0;
}

}  // namespace

// Families are tested before letters, so "cal_x" never reaches DoFunctionC. A letter dispatcher's
// result is normalised to 1 or 0.
int DoFunction(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const std::string& name = code[*pc].name;
  const std::size_t n = name.size();
  if (n >= 3 && name.compare(0, 2, "ma") == 0) return prefixed(DoFunctionMA, count, code, pc, stack, sp);
  if (n >= 4 && name.compare(0, 3, "pv_") == 0) return prefixed(DoFunctionPV, count, code, pc, stack, sp);
  if (n >= 5 && name.compare(0, 4, "cal_") == 0)
    return prefixed(DoFunctionPravellaCommand, count, code, pc, stack, sp);
  if (n >= 5 && name.compare(0, 4, "usr_") == 0)
    return prefixed(DoFunctionUserProg, count, code, pc, stack, sp);
  // An empty name gives 0 here and ends as an unknown function, reported both on the console and
  // through error_disp_unknown.
  const unsigned char first = n ? static_cast<unsigned char>(name[0]) : 0;
  if (first >= 'A' && first <= 'Z') return kLetters[first - 'A'](count, code, pc, stack, sp) ? 1 : 0;
  if (first >= 'a' && first <= 'z') return kLetters[first - 'a'](count, code, pc, stack, sp) ? 1 : 0;
  showErrMessageToConsole(pravella::cformat("Unknown Function [%s]!\n", name.c_str()));
  error_disp_unknown("Unknown Function!");
  return 0;
}

namespace {

// The entry a record of this name and count runs straight from its letter's table; null for the
// name families and unknown names.
const VkBuiltin* resolveEntry(const std::string& name, int argc) {
  // Family names give null because their dispatchers decide for themselves.
  if (name.empty() || inFamily(name)) return nullptr;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  int letter = -1;
  if (first >= 'A' && first <= 'Z') letter = first - 'A';
  if (first >= 'a' && first <= 'z') letter = first - 'a';
  if (letter < 0) return nullptr;
  return findInChain(kTables[letter](), name, argc);
}

}  // namespace

VkCallFn vkResolveFunction(const std::string& name, int argc) {
  const VkBuiltin* b = resolveEntry(name, argc);
  return b ? b->run : nullptr;
}

bool vkIsUnknownFunction(const std::string& name, int argc) {
  // Only the "ma" family is checked against a table, and it must be tested before inFamily, which
  // would answer false for it.
  if (name.size() >= 3 && name.compare(0, 2, "ma") == 0) return !findInChain(vkBuiltinTableMA(), name, argc);
  if (inFamily(name)) return false;
  return !resolveEntry(name, argc);
}

VkScalarFn vkResolveScalarFunction(const std::string& name, int argc) {
  const VkBuiltin* b = resolveEntry(name, argc);
  return b ? b->scalar : nullptr;
}

// Matches on the record's own argc, not on `count`.
int vkRunBuiltinChain(std::span<const VkBuiltin> chain, int count, vk_Code* code, int* pc,
                      CalcStackEntry* stack, int* sp) {
  const vk_Code& rec = code[*pc];
  if (const VkBuiltin* b = findInChain(chain, rec.name, rec.argc)) return b->run(count, code, pc, stack, sp);
  error_disp_unknown("Unknown function.");
  return 0;
}

const std::vector<VkBuiltinTable>& vkBuiltinTables() {
  // Built once on the first call: the 26 letters in order, then "ma" last.
  static const std::vector<VkBuiltinTable> list = [] {
    static constexpr std::string_view kNames[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                    "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                    "S", "T", "U", "V", "W", "X", "Y", "Z"};
    std::vector<VkBuiltinTable> tables;
    for (int i = 0; i < 26; ++i) tables.push_back({kNames[i], kTables[i]()});
    tables.push_back({"ma", vkBuiltinTableMA()});
    return tables;
  }();
  return list;
}

// The value must be a 1x1 real. It is popped through vk_ta, so whatever that buffer held is
// overwritten.
int vkPopNumber(CalcStackEntry* stack, int* sp, double* value) {
  int type = 0, msize = 0, nsize = 0;
  if (!PopFromStack(stack, sp, vk_ta, &type, &msize, &nsize)) return 0;
  if (type != kValueReal || msize != 1 || nsize != 1) {
    error_disp("Invalid arguments.");
    return 0;
  }
  *value = vk_ta[0];
  return 1;
}

// Only the type is checked: the bytes land in dst whatever the stack entry's size.
int vkPopString(CalcStackEntry* stack, int* sp, char* dst) {
  int type = 0, msize = 0, nsize = 0;
  if (!PopFromStack(stack, sp, dst, &type, &msize, &nsize)) return 0;
  if (type != kValueString) {
    error_disp("Invalid arguments.");
    return 0;
  }
  return 1;
}
