// Built-ins S: application settings, Japanese code conversions, the progress indicator, the sun
// and moon, the table colours and the plot size.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "diary/calendar_arithmetic.h"
#include "diary/program_settings.h"
#include "diary/sun_moon.h"
#include "editors/dropped_files_path.h"
#include "editors/memo_run_settings.h"
#include "editors/text_services.h"
#include "graphics/contour.h"
#include "graphics/offscreen_world.h"
#include "graphics/plot2d.h"
#include "graphics/surface3d.h"
#include "graphics/surface_mesh_file.h"
#include "graphics/triangulation.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/command_bridge.h"
#include "lang/builtins/functions_c_args.h"
#include "lang/builtins/functions_s_parts.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "lang/stdlib/binary_elements.h"
#include "lang/stdlib/cell_label.h"
#include "lang/stdlib/kanji_code.h"
#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace pravella::builtins::s {

namespace {

// Pops a real matrix of exactly rows x cols into `dst`; "Invalid arguments." otherwise.
int popShape(CalcStackEntry* stack, int* sp, double* dst, int rows, int cols) {
  // vkPopArg copies the value into dst and describes it in a. When vkPopArg returns zero, that
  // zero is passed straight back and no second message is added.
  VkArg a;
  if (!vkPopArg(stack, sp, dst, &a)) return 0;
  // The value must be real and the shape must match exactly. For example, when 1 x 2 is asked for,
  // a 2 x 1 column is refused, and so is any string.
  return a.isReal() && a.rows == rows && a.cols == cols ? 1 : invalidArguments();
}

// Pops a string into vk_ta and passes it to `convert`, which writes the result into vk_tb.
template <typename Convert>
int convertText(CalcStackEntry* stack, int* sp, Convert convert) {
  // The input sits in vk_ta and the output in vk_tb, so the converter reads one buffer while it
  // writes the other. The pushed length comes from strlen, so the result ends at its first zero
  // byte.
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  if (!convert(text(vk_ta), text(vk_tb))) return invalidArguments();
  return pushString(stack, sp, text(vk_tb), static_cast<int>(std::strlen(text(vk_tb))));
}

// Dates and places become whole numbers and angles: refuse, naming the element, what has no
// such meaning (the times are found by stepping through the day from the date's own numbers).
constexpr double kSunMoonReach = 1e6;
// Only the first three elements of the row are examined. The message numbers the row as given and
// the column from 1. For example, a place of {10, 20, 2e6} is refused at element (1, 3) because it
// is beyond 1e6.
bool usableRow(const double* v, int row, const char* which) {
  for (int i = 0; i < 3; ++i) {
    // The finiteness test must come first. Every comparison with NaN is false, so without it a NaN
    // would slip past the range test below.
    if (!std::isfinite(v[i])) {
      error_disp(cformat("Invalid arguments: element (%d, %d) of %s is %s, a number with no integer part.",
                         row, i + 1, which, pravella::noIntegerPartName(v[i])));
      return false;
    }
    // The reach is inclusive, so exactly 1e6 or -1e6 passes.
    if (std::fabs(v[i]) <= kSunMoonReach) continue;
    error_disp(
        cformat("Invalid arguments: element (%d, %d) of %s is %.15g; the sun and moon times take "
                "numbers within %.0f of 0.",
                row, i + 1, which, v[i], kSunMoonReach));
    return false;
  }
  return true;
}
// A place is a single row, so its messages always name row 1.
bool usablePlace(const double* p) { return usableRow(p, 1, "the place"); }

// One line of the report: rise and set, or "--:--" for an event that does not happen.
std::string riseSetLine(const char* body, double riseH, double riseM, double setH, double setM) {
  // The name is left-aligned in ten columns, so that "Sun" and "Moon" line up under the "rise set"
  // header.
  const std::string label = cformat("  %-10s", body);
  // A negative hour marks an event that does not happen, which gives four cases. For example,
  // riseH = -1 with setH = 18 and setM = 5 gives "--:-- - 18:05".
  if (riseH >= 0 && setH >= 0)
    return label + cformat("%2.0f:%02.0f - %2.0f:%02.0f\n", riseH, riseM, setH, setM);
  if (riseH < 0 && setH >= 0) return label + cformat("--:-- - %2.0f:%02.0f\n", setH, setM);
  if (riseH >= 0 && setH < 0) return label + cformat("%2.0f:%02.0f - --:--\n", riseH, riseM);
  return label + "--:-- - --:--\n";
}

// The value must be real, three columns wide, and have one of the row counts in rowCounts. Each
// element must lie in [0, 1] before the values are narrowed to floats and handed to setTableColors
// as rows x 3 values.
int setColors(CalcStackEntry* stack, int* sp, ColorTable table, std::initializer_list<int> rowCounts) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  bool shape = a.isReal() && a.cols == 3;
  // When the value is real and three columns wide, shape is cleared and then set again only when
  // a.rows equals one of the allowed counts. For example, with {2, 4}, a 3 x 3 matrix is refused.
  if (shape) {
    shape = false;
    for (int r : rowCounts) shape = shape || a.rows == r;
  }
  if (!shape) return invalidArguments();
  // Each part of a colour is a fraction from 0 to 1: past it, the float kept would be some
  // other colour, or an infinity (1e+300).
  if (!pravella::argumentHolds(pravella::kInvalidArguments, 1, vk_ta, a.rows, 3,
                               [](double v) { return v >= 0 && v <= 1; }, "not a colour part from 0 to 1"))
    return 0;
  // The conversion to float happens only after every element has passed the range test, so no
  // value out of range reaches the table.
  std::vector<float> values(static_cast<std::size_t>(a.elements()));
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(vk_ta[i]);
  setTableColors(table, values.data(), static_cast<int>(values.size()));
  return 1;
}

}  // namespace

int setRememberStringEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // A refusal from setRememberString is reported with this message rather than the general
  // invalid-arguments one.
  if (!setRememberString(text(vk_ta))) return fail("Can not save the remembered string.");
  return 1;
}

int setGnuplotGraphWidthEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  // Writing the test as !(v > 0) also refuses NaN, along with 0 and negative widths.
  if (!(v > 0)) return pravella::refuseNumber("Invalid data", "graph width", v, "not above 0");
  gnuplotGraphWidth = v;
  return 1;
}

int setGnuPlotPathEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  return setGnuPlotPath(text(vk_ta)) ? 1 : invalidArguments();
}

int sjis2jisNoCntEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // The conversion is done in place on vk_ta's bytes, two at a time.
  auto* bytes = reinterpret_cast<unsigned char*>(vk_ta);
  const std::size_t n = std::strlen(text(vk_ta));
  // Every pair is taken as one two-byte character; an odd last byte pairs with the terminator.
  for (std::size_t i = 0; i < n; i += 2) sjistojis(bytes + i);
  // When the length is odd, the last pair includes byte n and the conversion may overwrite it.
  // Writing the terminator again ends the string at its original length.
  bytes[n] = 0;
  return pushString(stack, sp, text(vk_ta), static_cast<int>(n));
}

int sjis2eucEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // The conversion works in place on vk_ta, and the length is measured only after it.
  DoSJIS2EUC(text(vk_ta));
  return pushString(stack, sp, text(vk_ta), static_cast<int>(std::strlen(text(vk_ta))));
}

int sjis2jisEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  std::string out;
  // The output is built in a std::string, so its length is not limited to the size of the input
  // buffer.
  if (!DoSJIS2JIS(text(vk_ta), out)) return invalidArguments();
  return pushString(stack, sp, out.c_str(), static_cast<int>(out.size()));
}

int setDateFontColorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // Exactly one row of three values is taken, and the three values are passed on as they are.
  if (!a.isReal() || a.rows != 1 || a.cols != 3) return fail("Invalid colorValue.");
  setDateFontColor(vk_ta[0], vk_ta[1], vk_ta[2]);
  return 1;
}

int setInternetWordSearchEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isNumber()) return fail("Invalid TextFace.");
  // Any nonzero value switches the status to 1. For example, 0.5 gives 1, and so does NaN, because
  // NaN == 0 is false.
  setInternetWordSearchStatus(vk_ta[0] == 0 ? 0 : 1);
  return 1;
}

int setDropedFilesPathEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isString()) return fail("Invalid TextFace.");
  setDragedFilePathString(text(vk_ta));
  return 1;
}

int setCellStackNumberEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  // The number is passed on unchanged, with no range test here.
  setCellStackNumber(v);
  return 1;
}

int strlenUTF8Entry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // The count from strlenUTF8 is pushed as a single number.
  return vkPushScalar(stack, sp, strlenUTF8(text(vk_ta)));
}

int stringFromShiftJISEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The six conversion built-ins differ only in the converter each passes to convertText.
  return convertText(stack, sp, [](const char* in, char* out) { return stringFromShiftJIS(in, out); });
}
int stringFromJISEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return convertText(stack, sp, [](const char* in, char* out) { return stringFromJIS(in, out); });
}
int stringFromEUCEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return convertText(stack, sp, [](const char* in, char* out) { return stringFromEUC(in, out); });
}
int stringToShiftJISEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return convertText(stack, sp, [](const char* in, char* out) { return stringToShiftJIS(in, out); });
}
int stringToJISEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return convertText(stack, sp, [](const char* in, char* out) { return stringToJIS(in, out); });
}
int stringToEUCEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return convertText(stack, sp, [](const char* in, char* out) { return stringToEUC(in, out); });
}

int setProcessIndicatorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Exactly one row of two numbers is taken, and the two are passed in order.
  if (!popShape(stack, sp, vk_ta, 1, 2)) return 0;
  setProcessIndicator(vk_ta[0], vk_ta[1]);
  return 1;
}

int setProcessIndicatorValueEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double v = 0;
  if (!vkPopNumber(stack, sp, &v)) return 0;
  setProcessIndicatorValue(v);
  return 1;
}

int sunMoonReportEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double place[3], date[3], times[8];
  // Place is popped first, so it is the last argument and the date comes before it.
  if (!popShape(stack, sp, vk_ta, 1, 3)) return 0;
  std::copy_n(vk_ta, 3, place);
  if (!popShape(stack, sp, vk_ta, 1, 3)) return 0;
  std::copy_n(vk_ta, 3, date);
  // The date is tested before the place, so when both are bad only the date is reported.
  if (!usableRow(date, 1, "the date") || !usablePlace(place)) return 0;
  // times receives eight values: the sun's rise hour and minute, then its set hour and minute,
  // then the same four for the moon, as read by riseSetLine below.
  caluculateSunRise(date, place, times);
  // The moon ages are computed for 12:00:00 on the given date.
  const double noon[6] = {date[0], date[1], date[2], 12, 0, 0};
  double ages[2];
  if (!calcMoonAge(noon, 1, ages)) return 0;

  std::string report = cformat("Date        %04.0f/%02.0f/%02.0f\n", date[0], date[1], date[2]);
  report += cformat("Latitude    %+7.2f\n", place[0]);
  report += cformat("Longitude   %+7.2f\n", place[1]);
  // %+02.0f prints the sign, so 9 appears as "+9hr" and -5 as "-5hr".
  report += cformat("TimeZone    %+02.0fhr\n", place[2]);
  report += "             rise    set\n";
  report += riseSetLine("Sun", times[0], times[1], times[2], times[3]);
  report += riseSetLine("Moon", times[4], times[5], times[6], times[7]);
  report += cformat("  Moon Age  %5.2f   %5.2f\n", ages[0], ages[1]);
  return pushString(stack, sp, report.c_str(), static_cast<int>(report.size()));
}

// Each row of the dates is one date. The result has one row of eight rise and set values per date,
// in the same layout as the times in sunMoonReport.
int sunMoonTableEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double place[3];
  if (!popShape(stack, sp, vk_ta, 1, 3)) return 0;
  std::copy_n(vk_ta, 3, place);
  VkArg dates;
  if (!vkPopArg(stack, sp, vk_ta, &dates)) return 0;
  if (!dates.isReal() || dates.rows < 1 || dates.cols != 3) return invalidArguments();
  if (!usablePlace(place)) return 0;
  int rows = 0, cols = 0;
  // This confirms that a result of dates.rows x 8 can be held before the vector is made.
  if (!vkMatrixShape(dates.rows, 8, 0, &rows, &cols)) return 0;
  std::vector<double> out(static_cast<std::size_t>(dates.rows) * 8);
  for (int i = 0; i < dates.rows; ++i) {
    const double* row = vk_ta + static_cast<std::size_t>(i) * 3;
    // Rows are tested as they are reached, and the row number in the message counts from 1. One
    // bad row refuses the whole table, and nothing is pushed.
    if (!usableRow(row, i + 1, "the dates")) return 0;
    caluculateSunRise(row, place, out.data() + static_cast<std::size_t>(i) * 8);
  }
  return pushMatrix(stack, sp, out.data(), dates.rows, 8);
}

int setFileTableColorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The allowed row counts differ per table: File takes 2 or 4, Month takes 2, 3 or 5, Index and
  // BookMark take 4, and DocBG takes 3.
  return setColors(stack, sp, ColorTable::File, {2, 4});
}
int setMonthTableColorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return setColors(stack, sp, ColorTable::Month, {2, 3, 5});
}
int setIndexTableColorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return setColors(stack, sp, ColorTable::Index, {4});
}
int setBookMarkTableColorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return setColors(stack, sp, ColorTable::BookMark, {4});
}
int setDocBGColorEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!setColors(stack, sp, ColorTable::DocBG, {3})) return 0;
  // The colours are already stored when the view is told to redisplay, so a failed notification
  // returns 0 even though the new colours stay set.
  return cal_callNotification("cal_dispDocumentView", " ") ? 1 : 0;
}

int setPlotWindowSize1Entry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popShape(stack, sp, vk_ta, 1, 2)) return 0;
  // Both sizes are truncated toward zero, and DoSetWindowSize's own result is returned.
  return DoSetWindowSize(vkTruncToInt(vk_ta[0]), vkTruncToInt(vk_ta[1]));
}

int setPlotWindowSize2Entry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  // In the two-argument form the height is popped first, being the last argument. Only the first
  // element of each argument is used.
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal() || a.elements() < 1) return invalidArguments();
  const double height = vk_ta[0];
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal() || a.elements() < 1) return invalidArguments();
  return DoSetWindowSize(vkTruncToInt(vk_ta[0]), vkTruncToInt(height));
}

int setTopoWindowSize1Entry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // Exactly one row of width and height is taken. Any other shape is refused with "Invalid data".
  if (!a.isReal() || a.rows != 1 || a.cols != 2) return fail("Invalid data");
  return DoSetTopoWindowSize(vkTruncToInt(vk_ta[0]), vkTruncToInt(vk_ta[1]));
}

int setTopoWindowSize2Entry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal() || a.elements() < 1) return fail("Invalid data");
  const double height = vk_ta[0];
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  if (!a.isReal() || a.elements() < 1) return fail("Invalid data");
  return DoSetTopoWindowSize(vkTruncToInt(vk_ta[0]), vkTruncToInt(height));
}

int sankakuHokanEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg list;
  if (!vkPopArg(stack, sp, vk_ta, &list)) return 0;
  // Each row holds three corners of x, y and height. The result has k rows of the same nine
  // columns, and DoSankakuHokan writes it into vk_tb.
  if (!list.isReal() || list.rows == 0 || list.cols != 9) return invalidArguments();
  int k = 0;
  if (!DoSankakuHokan(vk_ta, list.rows, vk_tb, &k)) return reportSankakuFailure();
  return pushMatrix(stack, sp, vk_tb, k, 9);
}

// Whether a view |width, height, x, y, z, scale| makes pictures: a size of 1 to 32767 pixels each
// way whose picture could be held, and an eye off the centre; false after naming the element
// that does not, or the size.
static bool viewHolds(const double* v) {
  // The first two elements are width and height. A NaN fails the test because both comparisons are
  // false. A width of 32767.9 passes and later truncates to 32767.
  for (int i = 0; i < 2; ++i)
    if (!(v[i] >= 1 && v[i] < 32768))
      return pravella::refuseArgument(pravella::kInvalidArguments, 1, i, 1, 6, v[i],
                                      "not a size of 1 to 32767 pixels");
  // Only the fifth element, z, is compared with 0.
  if (v[4] == 0)
    return pravella::refuseArgument(pravella::kInvalidArguments, 1, 4, 1, 6, v[4], "an eye at the centre");
  // Each side may be drawn, and yet their picture never held.
  return pravella::pictureSizeHolds(vkTruncToInt(v[0]), vkTruncToInt(v[1]));
}

int setView3DEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Thanks to short-circuit evaluation, the view is examined only after its shape has matched 1 x
  // 6.
  if (!popShape(stack, sp, vk_ta, 1, 6) || !viewHolds(vk_ta)) return 0;
  return DoSetView3D(vk_ta) ? 1 : invalidArguments();
}

int setParametricPlot3DEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!popShape(stack, sp, vk_ta, 1, 6) || !viewHolds(vk_ta)) return 0;
  return DoSetparametricPlot3D(vk_ta) ? 1 : invalidArguments();
}

// savePlot3Ddata(X, Y, Z, C, |high, low|, name): C's shape (more than one row and column) is
// the shape of all four.
int savePlot3DdataEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Arguments are popped from last to first, so the name comes off first, then the range, then C,
  // Z, Y and X.
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  const std::string name = text(vk_ta);
  double range[2] = {0, 0};
  // The range goes into vk_tb, which leaves vk_ta free for the four matrices.
  if (!popShape(stack, sp, vk_tb, 1, 2)) return 0;
  std::copy_n(vk_tb, 2, range);
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  // C sets the shape, and it needs at least two rows and two columns, so a 1 x N or N x 1 matrix
  // is refused.
  if (!a.isReal() || a.rows <= 1 || a.cols <= 1) return invalidArguments();
  const int rows = a.rows, cols = a.cols;
  const std::size_t n = static_cast<std::size_t>(rows) * cols;
  std::vector<double> matrices[4];  // C, Z, Y, X as popped
  matrices[0].assign(vk_ta, vk_ta + n);
  for (int m = 1; m < 4; ++m) {
    if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
    // Z, Y and X must each match C's rows and columns exactly.
    if (!a.isReal() || a.rows != rows || a.cols != cols) return invalidArguments();
    matrices[m].assign(vk_ta, vk_ta + n);
  }
  // The file holds the places as floats: a value with no place, or one a float would make
  // infinite, would write a mesh that looks whole and is not. C picks colours, which need a place.
  static constexpr const char* kNames[4] = {"c", "z", "y", "x"};
  // Checking in the order x, y, z, c names the first bad matrix in call order. C is tested only
  // for finite values, never for whether it fits a float.
  for (int m : {3, 2, 1, 0}) {
    const std::string what = pravella::cformat("Invalid savePlot3Ddata %s", kNames[m]);
    if (!pravella::allFinite(what.c_str(), matrices[m].data(), rows, cols, pravella::kNoPlace) ||
        (m > 0 && !pravella::elementsWritable(what.c_str(), matrices[m].data(), rows, cols,
                                              pravella::ElementKind::Float)))
      return 0;
  }
  if (!pravella::allFinite("Invalid savePlot3Ddata range", range, 1, 2, pravella::kNoPlace)) return 0;
  // The writer takes the matrices in the order C, X, Y, Z, which is why indices 0, 3, 2, 1 are
  // used.
  if (!saveParametricPlot3DData(matrices[0].data(), matrices[3].data(), matrices[2].data(),
                                matrices[1].data(), range, rows, cols, name))
    return 0;  // the write said why
  return 1;
}

int sankakuContourPlotEntry(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  double parameters[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // all zero: the levels come from the data
  // When two arguments are given, the eight parameters are the last one, so they are popped first.
  if (code[*pc].argc == 2) {
    if (!popShape(stack, sp, vk_tb, 1, 8)) return 0;
    // Levels and extent place the lines and the corners: one with no value places nothing.
    if (!pravella::allFinite("Invalid sankakuContourPlot parameters", vk_tb, 1, 8, pravella::kNoPlace)) return 0;
    std::copy_n(vk_tb, 8, parameters);
  }
  VkArg list;
  if (!vkPopArg(stack, sp, vk_ta, &list)) return 0;
  if (!list.isReal() || list.rows < 1 || list.cols != 9) return invalidArguments();
  // A corner or height that is not finite has no place between the levels.
  if (!pravella::allFinite("Invalid sankakuContourPlot triangles", vk_ta, list.rows, list.cols,
                           pravella::kNoPlace))
    return 0;
  // Triangle records: three unused values, the corners' x and y, then their heights.
  std::vector<double> records(static_cast<std::size_t>(list.rows) * 12);
  for (int i = 0; i < list.rows; ++i) {
    const double* t = vk_ta + static_cast<std::size_t>(i) * 9;
    double* r = records.data() + static_cast<std::size_t>(i) * 12;
    // Each record is three zeros, the three corners' x and y in pairs, and then the three heights.
    // For example, the row {1,2,3,4,5,6,7,8,9} becomes {0,0,0,1,2,4,5,7,8,3,6,9}.
    const double record[12] = {0, 0, 0, t[0], t[1], t[3], t[4], t[6], t[7], t[2], t[5], t[8]};
    std::copy_n(record, 12, r);
  }
  pravella::Picture picture;
  if (!DoSankakuTopo(records.data(), list.rows, parameters[0], parameters[1], parameters[2], parameters[3],
                     parameters[4], parameters[5], parameters[6], parameters[7], picture))
    return 0;
  // The picture's bytes are pushed as a single value of picture type.
  return PushToStack(stack, sp, picture.bytes().constData(), kValuePicture,
                     static_cast<int>(picture.bytes().size()), 0);
}

}  // namespace pravella::builtins::s
