#include "lang/builtins/finite_arguments.h"

#include <cmath>
#include <span>
#include <string>
#include <unordered_map>

#include "lang/builtins/dispatch.h"
#include "lang/stdlib/not_finite.h"

namespace {

constexpr unsigned kEvery = ~0u;
constexpr unsigned arg(int p) { return 1u << (p - 1); }

struct Allowed {
  constexpr Allowed(std::string_view n, unsigned a, unsigned b) : name(n), nan(a), inf(b), negInf(b) {}
  constexpr Allowed(std::string_view n, unsigned a, unsigned b, unsigned c) : name(n), nan(a), inf(b), negInf(c) {}
  std::string_view name;
  unsigned nan;     // the arguments that may hold nan
  unsigned inf;     // those that may hold inf
  unsigned negInf;  // those that may hold -inf
};

constexpr unsigned kArg1 = arg(1);

// The built-ins that carry such a value into what they give (a sum holding inf is inf), so
// that the result shows it. The extremes and ranges pass over nan (no comparison holds for
// it), which would answer for the other values only: they refuse it.
constexpr Allowed kCarried[] = {
    {"sum", kArg1, kArg1},    {"mean", kArg1, kArg1},  {"max", 0, kArg1},    {"min", 0, kArg1},
    {"sd", kArg1, kArg1},     {"range", 0, kArg1}, {"fSum", kArg1, kArg1},   {"mSum", kArg1, kArg1},
    {"mMean", kArg1, kArg1},  {"mMax", 0, kArg1},  {"mMin", 0, kArg1},   {"mRange", 0, kArg1},
    {"mSD", kArg1, kArg1},    {"nSum", kArg1, kArg1},  {"nMean", kArg1, kArg1},  {"nMax", 0, kArg1},
    {"nMin", 0, kArg1},   {"nRange", 0, kArg1}, {"nSD", kArg1, kArg1},
    {"imageMean", kArg1, kArg1}, {"imageSD", kArg1, kArg1},
    {"imageCorrelationAB", arg(1) | arg(2), arg(1) | arg(2)},
    // Data moved, reshaped, measured or transformed as it is (a sort has no place for nan).
    {"copy", kArg1, kArg1}, {"sort", 0, kArg1}, {"reverse", kArg1, kArg1},
    // Data written or moved as it was given: a file or the clipboard holds "nan" and "inf" as
    // load reads them, a join, reshape or rearrangement holds them where they were, a group's
    // mean and a combination's entry as arithmetic makes them, a text as the format writes
    // them; a histogram counts each value where it falls, one that is not finite in no bin.
    {"save", kArg1, kArg1}, {"copyToClipBoard", kArg1, kArg1},
    {"cat", arg(1) | arg(2), arg(1) | arg(2)}, {"addP", arg(1) | arg(2), arg(1) | arg(2)},
    {"addParameter", arg(1) | arg(2), arg(1) | arg(2)}, {"changeMN", kArg1, kArg1},
    {"changeXY", kArg1, kArg1}, {"hankel", kArg1, kArg1}, {"convolutionMatrix", kArg1, kArg1},
    {"c21To77", kArg1, kArg1}, {"Real", kArg1, kArg1}, {"Image", kArg1, kArg1},
    {"vectorCombination", kArg1, kArg1}, {"deleteSamePoint", kArg1, kArg1},
    {"preSplineMean", kArg1, kArg1}, {"str", arg(2), arg(2)}, {"string", arg(2), arg(2)},
    {"frequency", kArg1, kArg1}, {"freq", kArg1, kArg1}, {"frequencyAll", kArg1, kArg1},
    {"msize", kArg1, kArg1}, {"nsize", kArg1, kArg1}, {"flipH", kArg1, kArg1},
    {"flipHorizontal", kArg1, kArg1}, {"flipV", kArg1, kArg1}, {"flipVertical", kArg1, kArg1},
    {"rotate", kArg1, kArg1}, {"dLimit", kArg1, kArg1}, {"uLimit", kArg1, kArg1},
    {"selectIf", kArg1, kArg1}, {"zScore", kArg1, kArg1}, {"mzScore", kArg1, kArg1},
    {"nzScore", kArg1, kArg1}, {"FFT", kArg1, kArg1}, {"FFTinv", kArg1, kArg1},
    {"CZT", kArg1, kArg1}, {"CZTinv", kArg1, kArg1}, {"CZT2", kArg1, kArg1}, {"CZTinv2", kArg1, kArg1},
    {"cMul", kEvery, kEvery}, {"cDiv", kEvery, kEvery},
    {"c_abs", kEvery, kEvery}, {"c_add", kEvery, kEvery}, {"c_arg", kEvery, kEvery},
    {"c_conj", kEvery, kEvery}, {"c_cos", kEvery, kEvery}, {"c_cosh", kEvery, kEvery},
    {"c_div", kEvery, kEvery}, {"c_exp", kEvery, kEvery}, {"c_ln", kEvery, kEvery},
    {"c_mul", kEvery, kEvery}, {"c_pow", kEvery, kEvery}, {"c_sin", kEvery, kEvery},
    {"c_sinh", kEvery, kEvery}, {"c_sqrt", kEvery, kEvery}, {"c_sub", kEvery, kEvery},
    {"c_tan", kEvery, kEvery}, {"c_tanh", kEvery, kEvery},
};

// The distributions, whose value at an infinite place or with infinite degrees of freedom is
// their limit there; nan has none.
constexpr Allowed kLimits[] = {
    {"beta", 0, arg(1) | arg(2), 0},
    {"chiSquareDistribution", 0, kArg1},
    {"fDist", 0, kArg1},
    {"normalDistribution", 0, kArg1},
    {"tDistribution", 0, arg(1) | arg(2), kArg1},
    {"intChiSquare", 0, arg(1) | arg(2), 0},
    // The root of inf is inf; nan and -inf have none.
    {"sqrt", 0, kEvery, 0},
};

// The built-ins that test such a value in these arguments themselves and refuse it naming
// the element and what it was for ("Invalid plot data: element 2 is inf, a number with no
// place in the picture."), or take it where it is valid: a Float or Double write, a range
// whose infinite end lies past every value.
constexpr Allowed kChecked[] = {
    {"asc", kArg1, kArg1},
    {"bit_and", kEvery, kEvery},
    {"bit_or", kEvery, kEvery},
    {"bit_xor", kEvery, kEvery},
    {"bit_not", kEvery, kEvery},
    {"bit_disp", kEvery, kEvery},
    {"bit_rev", kArg1, kArg1},
    {"bitCalc", arg(1) | arg(3), arg(1) | arg(3)},
    {"cal_setLocation", kEvery, kEvery},
    {"changeCanvasColor", kEvery, kEvery},
    {"contourPlot", kEvery, kEvery},
    {"dayWeek", kEvery, kEvery},
    {"dec2hex", kArg1, kArg1},
    {"densityPlot", kEvery, kEvery},
    {"draw", kEvery, kEvery},
    {"drawPictureInCanvas", arg(3), arg(3)},
    {"drawStringInCanvas", arg(2) | arg(6), arg(2) | arg(6)},
    {"fileSeek", arg(2), arg(2)},
    {"fileWrite", arg(2), arg(2)},
    {"gProcess", arg(2), arg(2)},
    {"getStringFromFile", arg(2), arg(2)},
    {"getTextDrawSize", arg(4), arg(4)},
    {"graphTitle", arg(6), arg(6)},
    {"jst2mjd", kEvery, kEvery},
    {"linePlot", arg(1) | arg(2) | arg(3), arg(1) | arg(2) | arg(3)},
    {"load", arg(2), arg(2)},
    {"loadB", arg(3), arg(3)},
    {"loadBS", arg(3), arg(3)},
    {"loadBSwap", arg(3), arg(3)},
    {"loadBinFile", arg(2), arg(2)},
    {"M_Rand", arg(1) | arg(2), arg(1) | arg(2)},
    {"mach", kEvery, kEvery},
    {"member", kEvery, kEvery},
    {"mjd2jst", kEvery, kEvery},
    {"moonAge", kEvery, kEvery},
    {"parametricPlot3D", arg(1) | arg(2) | arg(3), arg(1) | arg(2) | arg(3)},
    {"parametricPlot3DColor", kEvery, kEvery},
    {"plot", arg(1) | arg(2) | arg(3), arg(1) | arg(2) | arg(3)},
    {"pointPlot", arg(3), arg(3)},
    {"plotBar", arg(4), arg(4)},
    {"plotLineTo", arg(3), arg(3)},
    {"plotM", arg(2), arg(2)},
    {"plotPict3D", arg(1) | arg(2) | arg(3), arg(1) | arg(2) | arg(3)},
    {"plotStackBar", arg(2), arg(2)},
    {"plots", kArg1, kArg1},
    {"rand", arg(1) | arg(2), arg(1) | arg(2)},
    {"randomiz", kArg1, kArg1},
    {"rotVolumeData", kArg1, kArg1},
    {"sankakuContourPlot", arg(1) | arg(2), arg(1) | arg(2)},
    {"saveB", arg(1) | arg(4), arg(1) | arg(4)},
    {"savePlot3Ddata", kEvery, kEvery},
    {"setVolumeData", kArg1, kArg1},
    {"size", arg(1) | arg(2), arg(1) | arg(2)},
    {"sunMoon", kArg1, kArg1},
    {"sunMoon_s", kArg1, kArg1},
    {"tensya", arg(1) | arg(2) | arg(3), arg(1) | arg(2) | arg(3)},
    {"tensya_count", arg(1) | arg(2) | arg(3), arg(1) | arg(2) | arg(3)},
    {"text2Pict", arg(5), arg(5)},
    {"today", kEvery, kEvery},
    {"UDP", arg(3), arg(3)},
    {"valuePattern", kArg1, kArg1},
    {"xLoadVolumeData", arg(2), arg(2)},
};

const Allowed* find(std::string_view name) {
  for (const auto& table : {std::span<const Allowed>(kCarried), std::span<const Allowed>(kLimits),
                            std::span<const Allowed>(kChecked)})
    for (const Allowed& a : table)
      if (a.name == name) return &a;
  return nullptr;
}

}  // namespace

VkNotFiniteArgs vkNotFiniteAllowed(std::string_view name) {
  // A user's program and a module's private call take whatever the program gives them.
  if (name.starts_with("usr_") || name.starts_with("pv_")) return {kEvery, kEvery, kEvery};
  const Allowed* a = find(name);
  return a ? VkNotFiniteArgs{a->nan, a->inf, a->negInf} : VkNotFiniteArgs{};
}

namespace {

// The arguments a call of this name and count may give such a value in, looked up once per
// name and count (a run calls the same few built-ins many times, and a call's name is found
// without building a key).
VkNotFiniteArgs allowedFor(const std::string& name, int argc) {
  constexpr int kCounts = 8;
  struct Known {
    VkNotFiniteArgs byCount[kCounts];
    bool found[kCounts] = {};
  };
  thread_local std::unordered_map<std::string, Known> known;
  const auto look = [&] {
    // A call no built-in answers is unknown, whatever its arguments hold.
    if (vkIsUnknownFunction(name, argc)) return VkNotFiniteArgs{kEvery, kEvery, kEvery};
    // A built-in of one real number applied to each element carries such a value into its
    // result, as its compiled scalar form does, unless it is listed.
    if (!find(name) && vkResolveScalarFunction(name, argc)) return VkNotFiniteArgs{kEvery, kEvery, kEvery};
    return vkNotFiniteAllowed(name);
  };
  if (argc >= kCounts) return look();
  auto it = known.find(name);
  if (it == known.end()) it = known.emplace(name, Known{}).first;
  Known& k = it->second;
  if (!k.found[argc]) {
    k.byCount[argc] = look();
    k.found[argc] = true;
  }
  return k.byCount[argc];
}

}  // namespace

int vkFiniteArguments(const vk_Code& record, const CalcStackEntry* stack, int sp) {
  const int argc = record.argc;
  if (argc <= 0 || argc > sp) return 1;
  const VkNotFiniteArgs allowed = allowedFor(record.name, argc);
  const unsigned always = allowed.nan & allowed.inf & allowed.negInf;
  if (always == kEvery) return 1;
  for (int p = 1; p <= argc; ++p) {
    const unsigned bit = p <= 32 ? arg(p) : 0;
    const CalcStackEntry& e = stack[sp - argc + p - 1];
    if (e.type != kValueReal || (always & bit)) continue;
    const double* v = e.data.cdoubles();
    const long long n = static_cast<long long>(e.msize) * e.nsize;
    for (long long i = 0; i < n; ++i) {
      if (std::isfinite(v[i])) continue;
      if ((std::isnan(v[i]) ? allowed.nan : v[i] > 0 ? allowed.inf : allowed.negInf) & bit) continue;
      return pravella::refuseNotFiniteArgument(p, i, e.msize, e.nsize, v[i]);
    }
  }
  return 1;
}
