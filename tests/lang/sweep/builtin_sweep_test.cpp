// Calls every built-in of the letter tables with extreme arguments (2147483646, 1e+300, -3, and
// 2^30, 2^31 / 3 rounded up, 2^29 and -(2^30 + 1), which overflow a 32-bit 2k + 1, 3n or 4n)
// in the argument shapes below, and wants an answer, .OK. or .NO., from each within ten
// seconds; PRAVELLA_SWEEP_VALUES (values separated by commas) sweeps those values instead. A
// built-in whose work runs long must test the break: the sweep holds the button once a call
// has run for a second, so that such work ends at once, and only a loop that ignores the
// break (or never ends) runs into the limit.
//
// The other three sweep values of a kind, each also as one element of a small matrix, in the
// same shapes, and also alone in each argument position in turn, among 2s or after a first
// small matrix, string or picture. A refusal that names nothing stands only where the same
// call with a finite value in its place (2, the plain matrix) is refused too, so that the
// refusal is about something else.
//
// The second sweep gives values that are not finite (asin(2), 1e+300 * 1e+300, its negative);
// it wants each call either refused with a reason naming the value, or answered with a result
// that shows it. The built-ins for which such a value is valid without showing in the result
// are listed below with the reason.
//
// The third sweep gives whole numbers past the 32-bit integers (4294967308, -4294967308,
// 1e+300); a refusal must name the value given, unless the same call with a small number of
// the same sign in its place (2, -2) is refused too: then the refusal is about the sign (a
// negative count of degrees of freedom).
// An answer must not be the one for the nearest end of the integers (2147483647, 4294967295,
// -2147483648) where the number next to that end answers otherwise: the number was taken as
// the end. The answers are compared with every digit shown. A built-in for which such a
// number is valid answers it (sin of 1e+300); one that needs a whole number refuses it naming
// it instead of saying only "Invalid arguments.". Those valid only up to a bound they name in
// other words stand in a table below with the reason.
//
// The fourth gives finite values that many built-ins take no part of (-1, -0.5, 0: a negative
// count or size, degrees of freedom below one, the root of a negative number). An answer is
// the built-in's own matter; a refusal must name the value given, unless the same call with 2
// in its place is refused too (then the refusal is about something else). Those that may
// refuse such a value with a bare reason stand in a table below with the reason.
//
// Built-ins that look at their numbers only once there is something to work on (volume data,
// an open file, a picture, complex numbers, a rotation) are also called after a setup of their
// own (kSetupCalls), with each value of a sweep in place of each argument and of each number of
// an argument written as a matrix.
//
// The calls run in child processes (this binary again, one shard each) so that a call that
// hangs or crashes can be ended and named; the parent restarts the shard after it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lang/builtins/builtin_table.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "lang/run_state.h"
#include "lang/values.h"

namespace {

constexpr int kShards = 4;
constexpr qint64 kAnswerLimitMs = 10000;
constexpr int64_t kHoldAfterMs = 1000;
const char* const kShardVariable = "PRAVELLA_SWEEP_SHARD";
const char* const kLinePrefix = "@@sweep ";
const char* const kValuesVariable = "PRAVELLA_SWEEP_VALUES";
const char* const kKindVariable = "PRAVELLA_SWEEP_KIND";
// A first argument that reaches past the type checks of the built-ins of an image or matrix.
const char* const kSmallMatrix =
    "|1, 2, 3, 4, 5| |2, 9, 4, 5, 6| |3, 4, 5, 6, 7| |4, 5, 6, 1, 8| |5, 6, 7, 8, 9|";

// Built-ins the sweep leaves out: they open windows, wait for a user, reach the network or
// files outside the test's own folder, or end the process.
const std::set<std::string, std::less<>> kLeftOut = {
    "UDP",  // the network
};

struct SweepCall {
  std::string label;
  std::string program;
  std::string name;   // the built-in
  std::string value;  // the value swept
  std::string twin;   // the same call with a finite value in its place
};

enum class Kind { Extreme, NotFinite, OutOfRange, OutOfDomain };

// A value swept, what a result or a refusal shows for it, and its twin: the same in a form
// every built-in that takes the value's place holds (2, -2).
struct SweptValue {
  std::string text;
  std::string shown;
  std::string twin;
};

// Values that are not finite.
const SweptValue kNotFinite[] = {
    {"asin(2)", "nan", "2"},
    {"1e+300 * 1e+300", "inf", "2"},
    {"-1e+300 * 1e+300", "-inf", "2"},
};

// Whole numbers past the 32-bit integers; the twin has the same sign.
const SweptValue kOutOfRange[] = {
    {"4294967308", "4294967308", "2"},
    {"-4294967308", "-4294967308", "-2"},
    {"1e+300", "1e+300", "2"},
};

// Finite values outside what many built-ins take.
const SweptValue kOutOfDomain[] = {
    {"-1", "-1", "2"},
    {"-0.5", "-0.5", "2"},
    {"0", "0", "2"},
};

// The forms that hold the first value of a kind as one element, where a built-in reads it from
// a matrix: an image or a matrix (kSmallMatrix with it as element (2, 2)), a pair (a size, a
// point, a complex number), a triple (a colour, a direction).
std::string matrixHolding(const std::string& v) {
  return "|1, 2, 3, 4, 5| |2, " + v + ", 4, 5, 6| |3, 4, 5, 6, 7| |4, 5, 6, 1, 8| |5, 6, 7, 8, 9|";
}
std::string pairHolding(const std::string& v) { return "|" + v + ", 2|"; }
std::string tripleHolding(const std::string& v) { return "|2, " + v + ", 3|"; }

std::span<const SweptValue> baseValues(Kind kind) {
  if (kind == Kind::NotFinite) return kNotFinite;
  if (kind == Kind::OutOfRange) return kOutOfRange;
  return kOutOfDomain;
}

// The values a sweep of this kind gives: each alone, and the first in each holding form.
std::vector<SweptValue> sweptValues(Kind kind) {
  const std::span<const SweptValue> base = baseValues(kind);
  std::vector<SweptValue> values(base.begin(), base.end());
  for (std::string (*hold)(const std::string&) : {matrixHolding, pairHolding, tripleHolding})
    values.push_back({hold(base[0].text), base[0].shown, hold(base[0].twin)});
  return values;
}

// What a result or a refusal shows for the value swept.
std::string shownOf(Kind kind, const std::string& value) {
  for (const SweptValue& v : sweptValues(kind))
    if (v.text == value) return v.shown;
  return value;
}

// Built-ins that may refuse such a value without naming it, and why.
const std::map<std::string, std::string, std::less<>> kOutOfDomainRefusedWithoutNaming = {
    {"det", "a matrix of 0 is singular: the pivot is the reason, whatever the elements"},
    {"inv", "a matrix of 0 is singular: the pivot is the reason, whatever the elements"},
    {"Renritsu", "a matrix of 0 is singular: the pivot is the reason, whatever the elements"},
    {"fftDeconvolution", "the reason is the division by the 0 given"},
    {"fftImpulse", "the reason is the division by the 0 given"},
    {"calendar", "names the month as the whole number it takes it for (-0.5 is month 0)"},
    {"convXY", "a rotation with that 0 is singular: the pivot is the reason"},
    {"rotVolumeData", "a matrix with that 0 is singular: the pivot is the reason"},
    {"getVolumeImage", "a rotation with that 0 is singular: the pivot is the reason"},
    {"getVolume_correlation", "a rotation with that 0 is singular: the pivot is the reason"},
    {"r_circuit", "a circuit that 0 shorts or leaves open is singular: the pivot is the reason"},
};

// Built-ins whose answer for such a number is the same as for the end of the integers by
// their own rule, and why.
const std::map<std::string, std::string, std::less<>> kTakenAsTheEnd = {
    {"bit_rev", "reverses the low bits of the magnitude, which 4294967308 and 2147483648 share"},
    {"c_pow", "a large imaginary exponent makes the power 0, its sign of zero from the angle"},
};

// Built-ins that may refuse such a number without naming it, and why.
const std::map<std::string, std::string, std::less<>> kOutOfRangeRefusedWithoutNaming = {
    {"fftConvolution", "a result past the largest double is a sum of products, no one value's"},
    {"fftCorrelation", "a result past the largest double is a sum of products, no one value's"},
    {"zHokanVolumeData", "names the voxel value the spacing led to, past the 16-bit range, and where"},
    {"gauss_newton",
     "the model's values at such a place pass the largest double: the pivot of the normal "
     "equations is what fails"},
};

// Built-ins that take a value that is not finite as valid and may answer .OK. without showing
// one, and why.
const std::map<std::string, std::string, std::less<>> kValidWithoutShowing = {
    {"atan", "its limit at an infinity, pi / 2"},
    {"exp", "its limit at -inf, 0"},
    {"tanh", "its limit at an infinity, 1 or -1"},
    {"beta", "its limit at inf, 0"},
    {"chiSquareDistribution", "the density at an infinity, 0"},
    {"fDist", "the density at an infinity, 0"},
    {"normalDistribution", "the density at an infinity, 0"},
    {"tDistribution", "the normal density with infinite degrees of freedom, or 0 at an infinity"},
    {"intChiSquare", "the integral to an infinite bound, or with infinite degrees of freedom"},
    {"return", "hands its value on to the calling module as it is"},
    {"copy", "puts the values on the clipboard as text"},
    {"copyToClipBoard", "puts the values on the clipboard as text"},
    {"save", "writes the values into its file as text, as load reads them"},
    {"frequency", "counts each value in its bin: one that is not finite lies in none"},
    {"freq", "counts each value in its bin: one that is not finite lies in none"},
    {"frequencyAll", "counts each value in its bin: one that is not finite lies in none"},
    {"addP", "a result of more than a few rows shows as its size only"},
    {"addParameter", "a result of more than a few rows shows as its size only"},
    {"c21To77", "a result of more than a few rows shows as its size only"},
    {"Real", "takes the real half of the rows, which the value may not lie in"},
    {"Image", "takes the imaginary half of the rows, which the value may not lie in"},
    {"dLimit", "a value below the lower limit, -inf too, becomes the limit"},
    {"uLimit", "a value above the upper limit, inf too, becomes the limit"},
    {"fSum", "one row spans no interval: its integral is 0 whatever the row holds"},
    {"c_arg", "the angle of a point at an infinity, a multiple of pi / 4"},
    {"c_div", "a finite number over an infinity, 0"},
    {"cDiv", "a finite number over an infinity, 0"},
    {"c_exp", "its limit at a real part of -inf, 0"},
    {"c_pow", "a power with an exponent whose real part is -inf, 0"},
    {"c_tan", "its limit at an imaginary part of an infinity, i or -i"},
    {"c_tanh", "its limit at a real part of an infinity, 1 or -1"},
    {"msize", "counts the rows only"},
    {"nsize", "counts the columns only"},
};

// Built-ins that only look at their numbers once something is there to work on: volume data,
// an open file, a file of their own, a picture, complex numbers, a rotation. Each is called as
// below, after its setup, and the sweep puts its value in place of each argument in turn and
// of each number of an argument written as a matrix. The call as written must answer .OK.
// (SetupCallsAnswer), so that a refusal of a swept call is about the value; it is also the
// twin of each such call. "@HOME" stands for the test's own home.
struct SetupCall {
  std::string_view name;
  std::string_view setup;
  std::string_view arguments;
};

constexpr std::string_view kVolume = "createVolumeData(|4, 4, 4|); setVolumeData(size(4, 4) + 1, 2);";
constexpr std::string_view kTwoVolumes =
    "createVolumeData(|4, 4, 4|); changeCurrentVolumeData(2); createVolumeData(|4, 4, 4|); "
    "changeCurrentVolumeData(1);";
constexpr std::string_view kWritten = "fileOpen(0, \"@HOME/sweep.bin\", \"wb\");";
constexpr std::string_view kReadable =
    "saveB(|65, 66, 10, 49, 50, 10, 51|, \"@HOME/sweep.bin\", \"UChar\"); "
    "fileOpen(0, \"@HOME/sweep.bin\", \"rb\");";
constexpr std::string_view kText = "save(\"1 2\\n3 4\\n5 6\", \"@HOME/sweep.txt\");";
constexpr std::string_view kPictureMade = "p# = densityPlot(|0, 1, 2| |1, 0, 2| |2, 1, 0|);";

const SetupCall kSetupCalls[] = {
    // Volumes.
    {"getVolumeData", kVolume, "2"},
    {"setVolumeData", kVolume, "size(4, 4) + 3, 2"},
    {"cutVolumeData", kVolume, "|2, 3|, |1, 1|, |2, 2|"},
    {"flipVolumeData", kVolume, "1"},
    {"rotVolumeData", kVolume, "|1, 0, 0, 0| |0, 1, 0, 0| |0, 0, 1, 0| |0, 0, 0, 1|"},
    {"getVolumeImage", kVolume, "|8, 8|, |1, 0, 0, 0| |0, 1, 0, 0| |0, 0, 1, 0| |0, 0, 0, 1|, 1"},
    {"showVolumeData", kVolume, "|1, 0, 0| |0, 1, 0| |0, 0, 1|, |8, 8|, 1, 1"},
    {"volumeRendering", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_Xray", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_Trans", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_distance", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_surface", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_smooth", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_angle", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRendering_XrayGrad", kVolume, "|8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 1, 1"},
    {"volumeRayTracing", kVolume, "|0, 0, 100, 50, 8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|"},
    {"getVolume_correlation", kVolume, "|1, 1|, |1, 0, 0, 0| |0, 1, 0, 0| |0, 0, 1, 0| |0, 0, 0, 1|, |2, 2|"},
    {"volumeULimitTo", kVolume, "1000, 0"},
    {"volumeLLimitTo", kVolume, "1, 0"},
    {"smoothVolumeData", kVolume, "0"},
    {"gradVolumeData", kVolume, "0"},
    {"volumeLaplacian", kVolume, "0"},
    {"zHokanVolumeData", kVolume, "6, |0| |1| |2| |3|"},
    {"tensyaVolumeData", kTwoVolumes, "1, 2, |1, 0, 0, 0| |0, 1, 0, 0| |0, 0, 1, 0| |0, 0, 0, 1|"},
    {"copyVolumeData", kVolume, "1, 2"},
    {"subtractVolumeData", kTwoVolumes, "1, 2, 3"},
    {"volumePairedTtest", kTwoVolumes, "1, 2, 3, 1"},
    {"vCortex", kVolume, "|2, 2, 2|, |1, 1, 1|"},
    {"vCortexDis", kVolume, "|50, 1, 20|, |2, 2, 2|, |90, 90, -90, 90|, 1"},
    {"vCortexDisT", kVolume, "|50, 1, 20|, |2, 2, 2|, |90, 90, -90, 90|, 1"},
    {"vCortexT", kVolume, "|50, 1, 20|, |2, 2, 2|, |180, 90, -90, 180|, 1, |3, 3, 3| |3, 3, 3|"},
    {"vCortexDis_rot", kVolume, "|50, 1, 20|, |2, 2, 2|, |90, 90, -90, 90|, 1, |10, 20, 30|"},
    {"volumeRayTracing_Surface", kVolume, "|0, 0, 100, 50, 8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 2"},
    {"volumeRayTracing_Surface_2", kVolume, "|0, 0, 100, 50, 8, 8|, |1, 0, 0| |0, 1, 0| |0, 0, 1|, 2"},
    {"xLoadVolumeData", "saveB(|1, 2, 3, 4, 5, 6, 7, 8|, \"@HOME/sweep.vol\", \"short\");",
     "\"@HOME/sweep.vol\", |2, 2, 0, 0|, |1, 2|"},
    {"volumeBoundary3DMF", "", "|1, 0| |0, 0| |0, 0| |0, 0|, 0.5, \"@HOME/sweep.3dmf\""},
    {"saveVolumeData", kVolume, "\"@HOME/sweep.raw\", |1, 1, 1|"},
    // Files.
    {"fileWrite", kWritten, "0, |65, 66|, \"UChar\""},
    {"fileRead", kReadable, "0, |1, 3|, \"UChar\""},
    {"fileSeek", kReadable, "0, 2"},
    {"filePosition", kReadable, "0"},
    {"fileGetString", kReadable, "0, 3"},
    {"fileOpen", "", "1, \"@HOME/sweep.bin\", \"wb\""},
    {"saveB", "", "|1, 2|, \"@HOME/sweep.bin\", \"UChar\""},
    {"loadB", kReadable, "\"@HOME/sweep.bin\", \"UChar\", |1, 3, 0|"},
    {"loadBS", kReadable, "\"@HOME/sweep.bin\", \"UChar\", |1, 2, 1|"},
    {"loadBSwap", kReadable, "\"@HOME/sweep.bin\", \"UShort\", |1, 1, 0|"},
    {"loadBinFile", kReadable, "\"@HOME/sweep.bin\", |0, 1, 2, 2, 0|"},
    // Its fields are looked at only once there is a file to read (an empty name asks the user
    // for one in the file chooser first).
    {"loadFixedTextData", kText, "\"@HOME/sweep.txt\", |1, 1| |3, 3|"},
    {"getStringFromFile", kReadable, "\"@HOME/sweep.bin\", |0, 3|"},
    {"textFile_SelectItem", kText, "\"@HOME/sweep.txt\", \"@HOME/out.txt\", \"3\""},
    {"textFile_SelectArea", kText, "\"@HOME/sweep.txt\", \"@HOME/out.txt\", |2, 2|"},
    {"textFile_GetNthItem", kText, "\"@HOME/sweep.txt\", \"@HOME/out.txt\", |2, 1|"},
    // Pictures.
    {"getPictSize", kPictureMade, "p#"},
    {"rinkaku_cv", kPictureMade, "p#, |0, 0| |2, 0| |2, 1|, |1, 1, 1|"},
    {"morphingPicture", kPictureMade, "p#, |1, 1, 0, 3, 1, 0, 1, 3, 0|, |1, 1, 0, 3, 1, 0, 1, 3, 0|, |4, 5|"},
    {"saveJPEG", kPictureMade, "p#, \"@HOME/sweep.jpg\""},
    {"morphingPicture_old", kPictureMade, "p#, |1, 1, 0, 3, 1, 0, 1, 3, 0|, |1, 1, 0, 3, 1, 0, 1, 3, 0|"},
    {"copyPicture", kPictureMade, "p#"},
    // Complex numbers: a row of real parts over a row of imaginary parts.
    {"c_abs", "", "|3, 1| |4, 2|"},
    {"c_arg", "", "|3, 1| |4, 2|"},
    {"c_conj", "", "|3, 1| |4, 2|"},
    {"c_exp", "", "|3, 1| |4, 2|"},
    {"c_ln", "", "|3, 1| |4, 2|"},
    {"c_sqrt", "", "|3, 1| |4, 2|"},
    {"c_sin", "", "|3, 1| |4, 2|"},
    {"c_cos", "", "|3, 1| |4, 2|"},
    {"c_tan", "", "|3, 1| |4, 2|"},
    {"c_sinh", "", "|3, 1| |4, 2|"},
    {"c_cosh", "", "|3, 1| |4, 2|"},
    {"c_tanh", "", "|3, 1| |4, 2|"},
    {"c_add", "", "|3, 1| |4, 2|, |1, 2| |3, 4|"},
    {"c_sub", "", "|3, 1| |4, 2|, |1, 2| |3, 4|"},
    {"c_mul", "", "|3, 1| |4, 2|, |1, 2| |3, 4|"},
    {"c_div", "", "|3, 1| |4, 2|, |1, 2| |3, 4|"},
    {"c_pow", "", "|3, 1| |4, 2|, |1, 2| |3, 4|"},
    {"cMul", "", "|1, 2| |1, -1|, |0, 1| |1, 1|"},
    {"cDiv", "", "|1, 2| |1, -1|, |0, 1| |1, 1|"},
    // Numbers of a shape of their own.
    {"convXY", "", "|1, 2, 3| |4, 5, 6|, |1, 0, 0| |0, 1, 0| |0, 0, 1|"},
    {"MND", "", "|1, 2| |2, 1| |3, 3| |0, 1|, |1, 1| |2, 2|"},
    {"multipleNormalDistribution", "", "|1, 2| |2, 1| |3, 3| |0, 1|, |1, 1| |2, 2|"},
    {"pointMode", "", "1"},
    {"element", "", "10000"},
    {"nRand", "", "|2, 3, 1, 0|"},
    {"hankel", "", "|1, 2, 3, 4|', 2"},
    {"convolutionMatrix", "", "|1| |2| |3|, 2"},
    {"axis", "", "10, 0"},
    {"bitCalc", "", "8, \">>\", 2"},
    {"spline", "", "|0, 1, 2, 3|', |0, 1, 4, 9|', |1.5, 2|'"},
    {"smoothBS", "", "|0, 1, 2, 3, 4, 5|', |1, 3, 5, 7, 9, 11|', |2.5|', 1"},
    {"maMokuteki", "", "|0, 0, 0| |1, 3, 0| |2, 3, 4| |3, 3, 4| |4, 3, 4|, 3"},
    {"maAVelocity", "", "|0, 1, 0| |1, 0, 1| |2, -1, 0| |4, 0, -1|"},
    {"maAVelocity2", "", "|0, 4, 2| |1, 1, 5| |2, -2, 2|"},
    {"maKakusokudo", "", "|0, 1, 0| |1, 0, 1| |2, -1, 0|"},
    {"intNormalDist", "", "|0, 1, -1, 1| |10, 2, 12, 14|"},
    {"length", "", "|0, 0| |3, 4| |3, 5|"},
    {"Image", "", "|1, 2| |3, 4| |5, 6| |7, 8|"},
    {"Real", "", "|1, 2| |3, 4| |5, 6| |7, 8|"},
    {"c21To77", "", "|1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21|"},
    {"fisherNonePara", "", "|1, 2| |3, 4|"},
    {"region", "", "|1, 1| |4, 1| |4, 3| |1, 3|, |4, 5|"},
    {"region2", "", "|1, 1| |4, 1| |4, 3| |1, 3| |1, 1|, |3, 4|"},
    {"pointInRegion", "", "|1, 1| |5, 1| |5, 5| |1, 5|, |2, 2, 7| |6, 3, 1|"},
    {"pointsToSankaku", "", "|0, 0, 1| |2, 0, 2| |2, 2, 3| |0, 2, 4| |1, 1, 5|"},
    {"sankakuHokan", "", "|0, 0, 0, 1, 0, 1, 0, 1, 2| |1, 0, 1, 1, 1, 3, 0, 1, 2|"},
    {"sankakuContourPlot", "", "|0, 0, 0, 1, 0, 1, 0, 1, 2| |1, 0, 1, 1, 1, 3, 0, 1, 2|"},
    {"voronoi", "", "|0.5, 0, 1| |2.5, 1, 2|, |0, 4, 0, 2|, |4, 2|"},
    {"wrapping", "", "|0, 0| |1, 0| |1, 1| |0, 1|"},
    {"r_circuit", "", "|1, 0, 1, 10| |2, 1, 0, 5|"},
    {"r_circuit_ck", "", "|1, 0, 1, 10| |2, 1, 0, 5|"},
    {"valuePattern", "", "|0, 0, 1| |0, 0, 3| |2, 2, 5| |2, 0, 4|, |3, 2|"},
    {"symmetricLineImage", "", "|1, 2, 3| |4, 5, 6| |7, 8, 9|, |1, 0| |1, 1|"},
    {"plotLineTo", "", "|0, 0| |1, 1|, |1, 1| |2, 0|, |2, 3|'"},
    {"draw", "", "|1, 0, 3, 2, 1, 2, 2|, |4, 3|"},
    {"graphTitle", "", "1, \"t\", |1, 2|"},
    {"graphBlendLevel", "", "|0.5, 0.5, 0.5|"},
    {"setFileTableColor", "", "|1, 0, 0| |0, 1, 0|"},
    {"setMonthTableColor", "", "|1, 0, 0| |0, 1, 0|"},
    {"setIndexTableColor", "", "|1, 0, 0| |0, 1, 0| |0, 0, 1| |1, 1, 1|"},
    {"setBookMarkTableColor", "", "|1, 0, 0| |0, 1, 0| |0, 0, 1| |1, 1, 1|"},
    {"progressBar", "", "|0, 10, 5|"},
    {"vTest", "", "|1, 0| |0, 0| |0, 0| |0, 0|, 0.5"},
    {"volumeBoundary2String", "", "|1, 2, 3, 4, 5, 6, 7, 8, 9| |0.5, 0, 0, 1, 0, 0, 1, 1, 2|, 7.9"},
    {"volumeBoundaryDeleteSameTriangle", "",
     "|0, 0, 0, 1, 0, 0, 0, 1, 0| |1, 0, 0, 0, 1, 0, 0, 0, 0| |0, 1, 0, 1, 0, 0, 0, 0, 0|"},
    {"setParametricPlot3D", "", "|120, 80, 30, 20, 100, 0.6|"},
    {"setView3D", "", "|320, 240, 30, 20, 5, 1|"},
    {"gauss_newton", "module lin(x, p, e) { return((p * |1| |0|) * x + (p * |0| |1|)); }",
     "|1| |2| |3| |4| |5|, |2.1| |3.9| |6.2| |7.8| |10.1|, |1, 0|, |0.1, 0.1|, 0, |0.000000001, 0|, \"lin\""},
    {"rkg_4", "module fy(x, y, p) { return(y); }", "|0, 1, 0.5|, |1|, |0|, \"fy\""},
    {"Runge_Kutta_Gill_4th", "module osc(t, y, p) { return(|y[1, 2], -y[1, 1] * p[1, 1]|); }",
     "|0, 0.3, 0.1|, |1, 0|, |4|, \"osc\""},
    {"savePlot3Ddata", "",
     "|0, 1| |2, 3|, |0, 1| |2, 3|, |0, 1| |2, 3|, |0, 1| |2, 3|, |1, 0|, \"@HOME/sweep.dat\""},
    {"plotPict3D", kPictureMade, "|0, 1| |0, 1|, |0, 0| |1, 1|, |0, 1| |1, 2|, p#"},
    {"textFile_SelectNumber", kText, "\"@HOME/sweep.txt\", \"@HOME/out.txt\", |1, 2|, \">\", 1"},
    // Text drawn in a face and size: numbers among strings.
    {"text2Pict", "", "\"Hi\", 5, \"Osaka\", 12, |0, 0, 0|, |255, 0, 0|"},
    {"drawStringInCanvas", "", "|40, 20|, |2, 15|, \"Hi\", \"Geneva\", \"black\", 12, 0"},
    {"getTextDrawSize", "", "\"Hi\", \"Geneva\", 12, 0"},
    // Strings with a count or a place.
    {"getNthString", "", "\"ab\\ncd\\nef\", 2"},
    {"searchString", "", "\"abcabc\", \"bc\""},
};

// The arguments of a call, split at the commas outside strings.
std::vector<std::string> argumentsOf(std::string_view text) {
  std::vector<std::string> out(1);
  bool quoted = false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && depth == 0 && c == ',' && (i + 1 == text.size() || text[i + 1] == ' ') &&
        std::count(out.back().begin(), out.back().end(), '|') % 2 == 0) {
      out.emplace_back();
      ++i;
      continue;
    }
    out.back() += c;
  }
  return out;
}

// The places of the numbers of an argument written as a matrix (|1, 2| |3, 4|), as the
// offset and length of each.
std::vector<std::pair<std::size_t, std::size_t>> numbersOf(const std::string& argument) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (argument.empty() || argument[0] != '|') return out;
  for (std::size_t i = 0; i < argument.size();) {
    const bool starts = std::isdigit(static_cast<unsigned char>(argument[i])) ||
                        (argument[i] == '-' && i + 1 < argument.size() &&
                         std::isdigit(static_cast<unsigned char>(argument[i + 1])));
    if (!starts) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < argument.size() && (std::isdigit(static_cast<unsigned char>(argument[end])) ||
                                     argument[end] == '.' || argument[end] == 'e'))
      ++end;
    out.emplace_back(i, end - i);
    i = end;
  }
  return out;
}

std::string withHome(std::string_view text) {
  std::string out(text);
  const std::string home = qEnvironmentVariable("HOME").toStdString();
  for (std::size_t at = out.find("@HOME"); at != std::string::npos; at = out.find("@HOME", at + home.size()))
    out.replace(at, 5, home);
  return out;
}

// The calls of a setup with each swept value in each place; the twin of each has the value's
// twin (2) in that place, as in the other shapes.
void addSetupCalls(const SetupCall& s, const std::vector<std::pair<std::string, std::string>>& values,
                   std::vector<SweepCall>& calls) {
  const std::vector<std::string> arguments = argumentsOf(withHome(s.arguments));
  const std::string setup = withHome(s.setup);
  const auto callOf = [&](const std::vector<std::string>& args) {
    std::string text = setup.empty() ? "" : setup + " ";
    text += std::string(s.name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i];
    return text + ");";
  };
  for (const auto& [value, finite] : values)
    for (std::size_t p = 0; p < arguments.size(); ++p) {
      std::vector<std::string> args = arguments, twins = arguments;
      const auto add = [&] {
        calls.push_back({callOf(args), callOf(args), std::string(s.name), value, callOf(twins)});
      };
      args[p] = value;
      twins[p] = finite;
      add();
      for (const auto& [at, size] : numbersOf(arguments[p])) {
        args[p] = twins[p] = arguments[p];
        args[p].replace(at, size, value);
        twins[p].replace(at, size, finite);
        add();
      }
    }
}

// Where the extreme value goes, so that it reaches past the type tests: in every argument; in
// every argument but a small matrix, string or picture first (an image, a text, a picture);
// last, behind small matrices (two images and a window) or behind a first argument and 2s (a
// data set, its column and a count); second, between a small matrix and 2s (a grid, its slice
// count and a threshold).
enum class Shape {
  Value,
  MatrixFirst,
  StringFirst,
  PictureFirst,
  MatricesThenValue,
  MatrixTwosValue,
  TwosValue,
  StringTwosValue,
  PictureTwosValue,
  MatrixValueTwos,
  // The value at one position only (`at`), 2s around it, after a first argument as named.
  TwosValueAt,
  MatrixTwosValueAt,
  StringTwosValueAt,
  PictureTwosValueAt
};
constexpr Shape kShapes[] = {Shape::Value,          Shape::MatrixFirst,       Shape::StringFirst,
                             Shape::PictureFirst,   Shape::MatricesThenValue, Shape::MatrixTwosValue,
                             Shape::TwosValue,      Shape::StringTwosValue,   Shape::PictureTwosValue,
                             Shape::MatrixValueTwos};
const std::string kString = "\"abcde\"";
const std::string kPicture = std::string("densityPlot(") + kSmallMatrix + ")";

constexpr Shape kPositionShapes[] = {Shape::TwosValueAt, Shape::MatrixTwosValueAt, Shape::StringTwosValueAt,
                                     Shape::PictureTwosValueAt};

std::string argumentOf(Shape shape, int i, int argc, const std::string& value, int at = -1) {
  const bool last = i + 1 == argc;
  switch (shape) {
    case Shape::TwosValueAt:
      return i == at ? value : "2";
    case Shape::MatrixTwosValueAt:
      return i == at ? value : i == 0 ? kSmallMatrix : "2";
    case Shape::StringTwosValueAt:
      return i == at ? value : i == 0 ? kString : "2";
    case Shape::PictureTwosValueAt:
      return i == at ? value : i == 0 ? kPicture : "2";
    case Shape::Value:
      return value;
    case Shape::MatrixFirst:
      return i == 0 ? kSmallMatrix : value;
    case Shape::StringFirst:
      return i == 0 ? kString : value;
    case Shape::PictureFirst:
      return i == 0 ? kPicture : value;
    case Shape::MatricesThenValue:
      return last ? value : kSmallMatrix;
    case Shape::MatrixTwosValue:
      return last ? value : i == 0 ? kSmallMatrix : "2";
    case Shape::TwosValue:
      return last ? value : "2";
    case Shape::StringTwosValue:
      return last ? value : i == 0 ? kString : "2";
    case Shape::PictureTwosValue:
      return last ? value : i == 0 ? kPicture : "2";
    case Shape::MatrixValueTwos:
      return i == 0 ? kSmallMatrix : i == 1 ? value : "2";
  }
  return value;
}

std::vector<SweepCall> sweepCalls(Kind kind) {
  std::vector<VkBuiltinTable> tables = vkBuiltinTables();
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.family < b.family; });
  std::vector<std::pair<std::string, std::string>> values;  // swept value and its finite twin
  if (kind != Kind::Extreme) {
    for (const SweptValue& v : sweptValues(kind)) values.emplace_back(v.text, v.twin);
  } else {
    for (const char* v :
         {"2147483646", "1e+300", "-3", "1073741824", "715827883", "536870912", "-1073741825"})
      values.emplace_back(v, v);
    if (const char* chosen = std::getenv(kValuesVariable)) {
      values.clear();
      std::stringstream list(chosen);
      for (std::string v; std::getline(list, v, ',');)
        if (!v.empty()) values.emplace_back(v, v);
    }
  }
  std::vector<SweepCall> calls;
  std::set<std::string> seen;
  for (const VkBuiltinTable& table : tables)
    for (const VkBuiltin& b : table.entries) {
      const std::string name(b.name);
      if (kLeftOut.count(name)) continue;
      const std::vector<int> counts =
          b.argc == kAnyArgc ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{b.argc};
      for (int argc : counts) {
        if (kind != Kind::Extreme && argc == 0) continue;
        for (const auto& [value, finite] : values) {
          const auto add = [&](Shape shape, int at) {
            std::string args, twin;
            for (int i = 0; i < argc; ++i) {
              args += std::string(i ? ", " : "") + argumentOf(shape, i, argc, value, at);
              twin += std::string(i ? ", " : "") + argumentOf(shape, i, argc, finite, at);
            }
            const std::string program = name + "(" + args + ");";
            // A shape that leaves no place for the value (one argument after a first string).
            if (kind != Kind::Extreme && args == twin) return;
            if (seen.insert(program).second)
              calls.push_back({program, program, name, value, name + "(" + twin + ");"});
          };
          for (const Shape shape : kShapes) add(shape, -1);
          if (kind != Kind::Extreme)
            for (const Shape shape : kPositionShapes)
              for (int at = 0; at < argc; ++at) add(shape, at);
          if (argc == 0) break;
        }
      }
    }
  std::vector<std::pair<std::string, std::string>> setupValues;
  if (kind == Kind::Extreme) {
    setupValues = values;
  } else {
    for (const SweptValue& v : baseValues(kind)) setupValues.emplace_back(v.text, v.twin);
  }
  for (const SetupCall& s : kSetupCalls) addSetupCalls(s, setupValues, calls);
  return calls;
}

Kind kindOfRun() {
  const char* k = std::getenv(kKindVariable);
  if (k && std::string(k) == "notfinite") return Kind::NotFinite;
  if (k && std::string(k) == "outofrange") return Kind::OutOfRange;
  if (k && std::string(k) == "outofdomain") return Kind::OutOfDomain;
  return Kind::Extreme;
}

// Whether `text` shows `name` ("nan", "inf", "-inf") as a word of its own, not as part of one
// ("information"); "nan" also stands for "-nan" and "NaN".
bool showsValue(const std::string& text, const std::string& name) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
    const bool before = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
    const std::size_t end = at + name.size();
    const bool after = end == lower.size() || !std::isalpha(static_cast<unsigned char>(lower[end]));
    if (before && after) return true;
  }
  return false;
}

// The fault of a call with a value that is not finite, or empty where its answer is sound.
std::string notFiniteFault(const SweepCall& call, const pravella::VkRunResult& r) {
  const std::string shown = shownOf(Kind::NotFinite, call.value);
  // A refusal names the value given; a result may show it, or what it became (sin(inf) is nan).
  if (showsValue(r.text, shown)) return "";
  if (r.ok && (showsValue(r.text, "nan") || showsValue(r.text, "inf"))) return "";
  if (r.ok && kValidWithoutShowing.count(call.name)) return "";
  std::string first = r.text.substr(0, r.text.find('\n'));
  if (!r.ok) {
    // Refused for something else: the same call with a finite value is refused as well.
    if (vkStartUp() != 1) return "start-up failed";
    const pravella::VkRunResult twin = pravella::runVkProgram(call.twin);
    vkSetButtonDown(false);
    if (!twin.ok) return "";
    return "refused without naming " + shown + ": " + first;
  }
  return "answered .OK. without showing " + shown + ": " + first.substr(0, 120);
}

// Whether `text` shows the number `shown` whole: not as part of a longer number (4294967308 in
// 14294967308 or -4294967308); a dash between digits parts numbers (the date 2-4294967308-2).
bool showsNumber(const std::string& text, const std::string& shown) {
  const auto partOfNumber = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+';
  };
  for (std::size_t at = text.find(shown); at != std::string::npos; at = text.find(shown, at + 1)) {
    const std::size_t end = at + shown.size();
    const bool parted =
        at >= 2 && text[at - 1] == '-' && std::isdigit(static_cast<unsigned char>(text[at - 2]));
    if ((at == 0 || parted || !partOfNumber(text[at - 1])) &&
        (end == text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))))
      return true;
  }
  return false;
}

// The fault of a refusal `r` that does not name `shown`, or empty where the refusal is about
// something else: the same call with 2 in the value's place is refused too.
std::string refusedWithoutNaming(const SweepCall& call, const pravella::VkRunResult& r, const std::string& shown) {
  // Ended by the sweep's own hold of the button on a busy machine: the first sweep's matter.
  if (r.text.find("**** BREAK") != std::string::npos) return "";
  if (vkStartUp() != 1) return "start-up failed";
  const pravella::VkRunResult twin = pravella::runVkProgram(call.twin);
  vkSetButtonDown(false);
  if (!twin.ok) return "";
  return "refused without naming " + shown + ": " + r.text.substr(0, r.text.find('\n'));
}

// A run showing every digit, so that answers that differ only past the fourth decimal differ.
pravella::VkRunResult runAgain(const std::string& program) {
  if (vkStartUp() != 1) return {};
  DispFormat = "%.17g";
  pravella::VkRunResult r = pravella::runVkProgram(program);
  vkSetButtonDown(false);
  return r;
}

// The fault of a call with a whole number past the 32-bit integers, or empty where its answer
// is sound: an answer, or a refusal that names the number or is about something else.
std::string outOfRangeFault(const SweepCall& call, const pravella::VkRunResult& r) {
  const std::string shown = shownOf(Kind::OutOfRange, call.value);
  if (r.ok) {
    // An answer the same as for the nearest end of the integers, where the next number in
    // answers otherwise (so that the answer still tells numbers there apart, unlike a limit
    // such as atan's), took the number as that end: a date in 2106 for every later time.
    const bool negative = shown[0] == '-';
    const pravella::VkRunResult given = runAgain(call.program);
    if (!given.ok) return "";
    const auto with = [&](const char* number) {
      std::string program = call.program;
      for (std::size_t at = program.find(shown); at != std::string::npos;
           at = program.find(shown, at + std::strlen(number)))
        program.replace(at, shown.size(), number);
      return runAgain(program);
    };
    const std::pair<const char*, const char*> ends[] = {{"2147483647", "2147483646"},
                                                        {"4294967295", "4294967294"}};
    const std::pair<const char*, const char*> negativeEnd[] = {{"-2147483648", "-2147483647"}};
    for (const auto& [end, next] : negative
                                       ? std::span<const std::pair<const char*, const char*>>(negativeEnd)
                                       : std::span<const std::pair<const char*, const char*>>(ends)) {
      const pravella::VkRunResult atEnd = with(end);
      if (!atEnd.ok || atEnd.text != given.text) continue;
      const pravella::VkRunResult atNext = with(next);
      if (!atNext.ok || atNext.text == atEnd.text || kTakenAsTheEnd.count(call.name)) continue;
      // Not an answer that changes by itself (the clock, a random draw) or ignores the number.
      const pravella::VkRunResult again = runAgain(call.program);
      const pravella::VkRunResult twin = runAgain(call.twin);
      if (again.text == given.text && twin.text != given.text)
        return std::string("answered as for ") + end + ": " +
               given.text.substr(0, std::min<std::size_t>(given.text.find('\n'), 120));
    }
    return "";
  }
  if (showsNumber(r.text, shown) || kOutOfRangeRefusedWithoutNaming.count(call.name)) return "";
  return refusedWithoutNaming(call, r, shown);
}

// Whether a refusal names `shown` ("-1", "0"): shown whole, and not as the bound of a reason
// ("not above 0", "less than 0").
bool namesValue(const std::string& text, const std::string& shown) {
  std::string rest = text;
  for (const char* bound : {"above ", "below ", "than ", "outside "})
    for (std::size_t at = rest.find(std::string(bound) + shown); at != std::string::npos;
         at = rest.find(std::string(bound) + shown, at + 1))
      rest.replace(at + std::strlen(bound), shown.size(), std::string(shown.size(), '#'));
  const auto digit = [&](std::size_t i) {
    return i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]));
  };
  for (std::size_t at = rest.find(shown); at != std::string::npos; at = rest.find(shown, at + 1)) {
    const std::size_t end = at + shown.size();
    const bool before = at == 0 || !(digit(at - 1) || rest[at - 1] == '.' || rest[at - 1] == '-');
    // Not the start of a longer number: 0 in 0.5 or 10.
    const bool after = !digit(end) && !(end < rest.size() && rest[end] == '.' && digit(end + 1));
    if (before && after) return true;
  }
  return false;
}

// The fault of a call with a finite value outside what the built-in takes, or empty where its
// answer is sound: an answer, or a refusal that names the value or is about something else.
std::string outOfDomainFault(const SweepCall& call, const pravella::VkRunResult& r) {
  const std::string shown = shownOf(Kind::OutOfDomain, call.value);
  if (r.ok || namesValue(r.text, shown) || kOutOfDomainRefusedWithoutNaming.count(call.name)) return "";
  return refusedWithoutNaming(call, r, shown);
}

std::string line(const char* what, std::size_t index) {
  return std::string(kLinePrefix) + what + " " + std::to_string(index) + "\n";
}

void say(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// The shard's half: runs its calls in order from the given index, saying which call begins
// and which has answered. Run by the parent only (the name keeps it out of the plain run).
TEST(BuiltinSweep, DISABLED_Shard) {
  const char* spec = std::getenv(kShardVariable);
  if (!spec) GTEST_SKIP() << "run by BuiltinSweep.EveryBuiltinAnswersExtremeArguments";
  std::size_t shard = 0, shards = 1, from = 0;
  ASSERT_EQ(std::sscanf(spec, "%zu/%zu/%zu", &shard, &shards, &from), 3);
  const Kind kind = kindOfRun();
  const std::vector<SweepCall> calls = sweepCalls(kind);
  std::atomic<int64_t> callStart{0};
  std::atomic<bool> done{false};
  // Holds the button over a call that has run for a second.
  std::thread holder([&] {
    while (!done.load()) {
      const int64_t start = callStart.load();
      if (start != 0 && vkSteadyMillis() - start > kHoldAfterMs && vkButtonDownSinceMs.load() == 0)
        vkButtonDownSinceMs.store(vkSteadyMillis() - 3000);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (i % shards != shard) continue;
    ASSERT_EQ(vkStartUp(), 1);
    say(line("CALL", i) + "# " + calls[i].program + "\n");
    callStart.store(vkSteadyMillis());
    const pravella::VkRunResult r = pravella::runVkProgram(calls[i].program);
    vkSetButtonDown(false);
    if (kind != Kind::Extreme) {
      callStart.store(vkSteadyMillis());  // the twin's own second before the hold
      const std::string fault = kind == Kind::NotFinite    ? notFiniteFault(calls[i], r)
                                : kind == Kind::OutOfRange ? outOfRangeFault(calls[i], r)
                                                           : outOfDomainFault(calls[i], r);
      if (!fault.empty()) say(std::string(kLinePrefix) + "FAULT " + std::to_string(i) + " " + fault + "\n");
    }
    callStart.store(0);
    vkSetButtonDown(false);
    say(line("DONE", i));
  }
  done.store(true);
  holder.join();
}

struct Shard {
  std::unique_ptr<QProcess> process;
  std::size_t index = 0;
  std::string pending;
  long long current = -1;  // the call under way, -1 between calls
  QElapsedTimer since;
  bool finished = false;
};

void startShard(Shard& s, std::size_t from, Kind kind) {
  s.process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kShardVariable, QStringLiteral("%1/%2/%3").arg(s.index).arg(kShards).arg(from));
  env.insert(kKindVariable, kind == Kind::NotFinite     ? QStringLiteral("notfinite")
                            : kind == Kind::OutOfRange  ? QStringLiteral("outofrange")
                            : kind == Kind::OutOfDomain ? QStringLiteral("outofdomain")
                                                        : QStringLiteral("extreme"));
  s.process->setProcessEnvironment(env);
  s.process->setProcessChannelMode(QProcess::SeparateChannels);
  s.process->setStandardErrorFile(QProcess::nullDevice());
  s.process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=BuiltinSweep.DISABLED_Shard")});
  s.pending.clear();
  s.current = -1;
  s.since.start();
}

// Runs the sweep of this kind in the shards; the faults found, one a line.
std::vector<std::string> runSweep(Kind kind) {
  const std::vector<SweepCall> calls = sweepCalls(kind);
  EXPECT_GT(calls.size(), 500u) << "the tables of the built-ins are not listed";
  std::vector<Shard> shards(kShards);
  for (std::size_t i = 0; i < shards.size(); ++i) {
    shards[i].index = i;
    startShard(shards[i], 0, kind);
  }
  std::vector<std::string> faults;
  for (;;) {
    bool running = false;
    for (Shard& s : shards) {
      if (s.finished) continue;
      running = true;
      s.process->waitForReadyRead(20);
      s.pending += s.process->readAllStandardOutput().toStdString();
      for (std::size_t end; (end = s.pending.find('\n')) != std::string::npos;) {
        const std::string text = s.pending.substr(0, end);
        s.pending.erase(0, end + 1);
        if (text.rfind(kLinePrefix, 0) != 0) continue;
        const std::string rest = text.substr(std::string(kLinePrefix).size());
        const long long index = std::atoll(rest.c_str() + 5);
        if (rest.rfind("CALL ", 0) == 0) {
          s.current = index;
          s.since.start();
        } else if (rest.rfind("DONE ", 0) == 0) {
          s.current = -1;
        } else if (rest.rfind("FAULT ", 0) == 0) {
          const std::size_t why = rest.find(' ', 6);
          const std::string reason = why == std::string::npos ? "" : rest.substr(why + 1);
          faults.push_back(calls[static_cast<std::size_t>(std::atoll(rest.c_str() + 6))].label + " " +
                           reason);
        }
      }
      if (s.current >= 0 && s.since.elapsed() > kAnswerLimitMs) {
        faults.push_back(calls[static_cast<std::size_t>(s.current)].label + " gave no answer in 10 s");
        s.process->kill();
        s.process->waitForFinished();
        startShard(s, static_cast<std::size_t>(s.current) + 1, kind);
        continue;
      }
      if (s.process->state() == QProcess::NotRunning && !s.process->bytesAvailable()) {
        if (s.current >= 0) {
          faults.push_back(calls[static_cast<std::size_t>(s.current)].label + " ended the process");
          startShard(s, static_cast<std::size_t>(s.current) + 1, kind);
        } else {
          EXPECT_EQ(s.process->exitCode(), 0) << "shard " << s.index;
          s.finished = true;
        }
      }
    }
    if (!running) break;
  }
  return faults;
}

std::string joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

// Each call of a setup as written answers .OK., so that the sweep reaches its numbers.
TEST(BuiltinSweep, SetupCallsAnswer) {
  for (const SetupCall& s : kSetupCalls) {
    ASSERT_EQ(vkStartUp(), 1);
    std::vector<SweepCall> calls;
    addSetupCalls(s, {{"2", "2"}}, calls);
    ASSERT_FALSE(calls.empty()) << s.name;
    // The setup and the call as written: the first argument's twin is itself where it is 2.
    std::string written = withHome(s.setup) + " " + std::string(s.name) + "(" + withHome(s.arguments) + ");";
    const pravella::VkRunResult r = pravella::runVkProgram(written);
    vkSetButtonDown(false);
    EXPECT_TRUE(r.ok) << written << "\n" << r.text.substr(0, 300);
  }
}

TEST(BuiltinSweep, EveryBuiltinAnswersExtremeArguments) {
  const std::vector<std::string> faults = runSweep(Kind::Extreme);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(BuiltinSweep, EveryBuiltinNamesAValueThatIsNotFinite) {
  const std::vector<std::string> faults = runSweep(Kind::NotFinite);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << joined(faults);
}

TEST(BuiltinSweep, EveryBuiltinNamesAWholeNumberPastTheIntegers) {
  const std::vector<std::string> faults = runSweep(Kind::OutOfRange);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << joined(faults);
}

TEST(BuiltinSweep, EveryBuiltinNamesAValueOutsideWhatItTakes) {
  const std::vector<std::string> faults = runSweep(Kind::OutOfDomain);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << joined(faults);
}

}  // namespace
