/*
 * Opens the interactive hand editors on calculator data: the graph editor, the picture point
 * digitiser and the two density plot editors. Each builtin pops its optional trailing arguments
 * according to the call's argument count and checks their shapes. It then checks that its panel is
 * ready through handEditorPanelReady before running the editor. An editor that returns nothing is
 * reported with a "... Canceled" message, and the builtin returns 0. Point lists are limited by
 * kDigitiserCapacity, and any result is pushed as a real matrix.
 */
#include "lang/builtins/hand_editor_builtins.h"

#include <QByteArray>

#include <string>
#include <vector>

#include "graphics/editors/density_plot_edit.h"
#include "graphics/editors/gr_edit.h"
#include "graphics/editors/hand_editor_panels.h"
#include "graphics/editors/point_digitiser.h"
#include "graphics/editors/point_digitiser_runs.h"
#include "graphics/picture_clipboard.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/report.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stack.h"
#include "platform/cformat.h"

namespace pravella::builtins {

namespace {

int popReal(CalcStackEntry* stack, int* sp, double* dst, VkArg* arg) {
  if (!vkPopArg(stack, sp, dst, arg)) return 0;
  // Returns 1 for a real value; any other kind is reported as invalid arguments.
  return arg->isReal() ? 1 : vkInvalidArguments();
}

int canceled(const char* message) {
  // Shows the message and returns 0, so callers can return its result directly.
  error_disp(message);
  return 0;
}

// More points than the digitiser holds: say its limit.
int tooManyPoints() {
  error_disp(cformat("Too many points: the digitiser holds at most %d.", kDigitiserCapacity));
  return 0;
}

// The density image of the editors: more than 4 rows and more than 4 columns.
bool densityShape(const VkArg& a) { return a.isReal() && a.rows > 4 && a.cols > 4; }

}  // namespace

int grEditBuiltin(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  VkArg data, columns;
  double x = 0, y = 0;
  if (count == 3) {
    // With three arguments, y is the last one and is popped before x.
    if (!vkPopNumber(stack, sp, &y) || !vkPopNumber(stack, sp, &x)) return 0;
  } else {
    // Otherwise the two columns come as one 1 by 2 row, x first.
    if (!popReal(stack, sp, vk_tb, &columns)) return 0;
    if (columns.rows != 1 || columns.cols != 2) return vkInvalidArguments();
    x = vk_tb[0];
    y = vk_tb[1];
  }
  if (!popReal(stack, sp, vk_ta, &data)) return 0;
  if (data.rows < 2 || data.cols < 1) return vkInvalidArguments();
  // The columns as given are named: -0.5 would be cut to the row numbers, and a column past the
  // data left nothing to plot.
  // x is argument 2 and y argument 3, or elements 1 and 2 of argument 2.
  const auto refuseColumn = [&](int place, double v, const std::string& why) {
    return count == 3 ? refuseArgument(kInvalidArguments, 2 + place, 0, 1, 1, v, why.c_str())
                      : refuseArgument(kInvalidArguments, 2, place, 1, 2, v, why.c_str());
  };
  // Any value below cols + 1 passes and is then cut down: with 3 columns, x = 3.9 picks column 3,
  // while 4 is refused.
  const double past = data.cols + 1.0;
  if (!(x >= 0 && x < past))
    return refuseColumn(0, x, cformat("not 0 (the row numbers) or a column of 1 to %d", data.cols));
  if (!(y >= 1 && y < past)) return refuseColumn(1, y, cformat("not a column of 1 to %d", data.cols));
  // The panel is checked only after every argument has passed.
  if (!handEditorPanelReady(kShowGrEditPanel)) return 0;
  int rows = 0;
  const int edited = DoGrEdit_test1(vk_ta, data.rows, data.cols, vkTruncToInt(x), vkTruncToInt(y), vk_tc, &rows);
  // Below 0: the data could not be plotted, and the reason is said.
  if (edited < 0) return 0;
  // 0 means the user cancelled the editor.
  if (edited == 0) return canceled("grEdit Canceled");
  // The edited rows keep the data's column count.
  return vkPushReals(stack, sp, vk_tc, rows, data.cols);
}

int getPictPointsBuiltin(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  std::string title = "getPictPoints";
  VkArg list, last;
  bool hasList = false;
  // With three arguments the title is last, and the point list comes before it.
  if (count == 3) {
    if (!vkPopArg(stack, sp, vk_tc, &last)) return 0;
    if (!last.isString()) return vkInvalidArguments();
    // The title is copied out of vk_tc before the next pop.
    title = reinterpret_cast<const char*>(vk_tc);
    if (!popReal(stack, sp, vk_tb, &list)) return 0;
    hasList = true;
  } else if (count == 2) {
    // With two arguments the last one is either a title or a point list, told apart by its kind.
    if (!vkPopArg(stack, sp, vk_tb, &last)) return 0;
    if (last.isString()) {
      title = reinterpret_cast<const char*>(vk_tb);
    } else if (last.isReal()) {
      list = last;
      hasList = true;
    } else {
      return vkInvalidArguments();
    }
  }
  VkArg picture;
  if (!vkPopArg(stack, sp, vk_ta, &picture)) return 0;
  if (!picture.isPicture()) return vkInvalidArguments();
  // A point list has 2 or 9 columns and at least one row.
  if (hasList && (list.rows < 1 || (list.cols != 2 && list.cols != 9))) return vkInvalidArguments();
  if (hasList && !digitiserInputFits(vk_tb, list.rows, list.cols)) return tooManyPoints();
  if (!handEditorPanelReady(kShowGetPictPointsPanel)) return 0;
  // The picture's byte count is held in its rows field.
  const QByteArray bytes(reinterpret_cast<const char*>(vk_ta), picture.rows);
  // The picture is put on the picture clipboard and the title is set before the digitiser runs.
  if (!DoCopyPictureToScrap(bytes)) return 0;
  DoSetTitleOnGetPictPoints(title);
  std::vector<double> out;
  int rows = 0, cols = 0;
  // With no list, 0 rows and 0 columns are passed, and vk_tb is not read as points.
  if (!DoGetPictPoints(vk_tb, hasList ? list.rows : 0, hasList ? list.cols : 0, &out, &rows, &cols))
    return canceled("getPictPoints Canceled");
  return vkPushReals(stack, sp, out.data(), rows, cols);
}

int getPictPointsDataBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  // The only argument is a number, and its value is not used.
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  std::vector<double> out;
  int rows = 0;
  if (!getDensityPlotEditPointsData(&out, &rows)) return canceled("getPictPoints Canceled");
  // The points come back as rows of two values.
  return vkPushReals(stack, sp, out.data(), rows, 2);
}

int densityPlotEditBuiltin(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  double max = 0, min = 0;
  if (count == 2) {
    VkArg range;
    if (!popReal(stack, sp, vk_tb, &range)) return 0;
    // The optional range is max first, then min; without it both stay 0.
    if (range.rows != 1 || range.cols != 2) return vkInvalidArguments();
    max = vk_tb[0];
    min = vk_tb[1];
  }
  VkArg data;
  if (!vkPopArg(stack, sp, vk_ta, &data)) return 0;
  // The image must be more than 4 by 4.
  if (!densityShape(data)) return vkInvalidArguments();
  if (!handEditorPanelReady(kShowDensityPlotEditPanel)) return 0;
  if (!DoDensityPlotEdit(data.rows, data.cols, vk_ta, max, min, vk_tc)) return 0;
  // The edited image keeps the input's shape.
  return vkPushReals(stack, sp, vk_tc, data.rows, data.cols);
}

int densityPlotEdit2Builtin(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  double max = 0, min = 0;
  std::vector<double> outline;
  auto takeOutline = [&](const VkArg& a, const double* values) {
    // The outline is copied out, because vk_tc later receives the edited image.
    outline.assign(values, values + static_cast<std::size_t>(a.rows) * 2);
  };
  if (count == 3) {
    VkArg polygon, range;
    // With three arguments the outline is last, and the range comes before it.
    if (!popReal(stack, sp, vk_tc, &polygon)) return 0;
    // A triangle is an outline, as with two arguments.
    if (polygon.cols != 2 || polygon.rows < 3) return vkInvalidArguments();
    takeOutline(polygon, vk_tc);
    if (!popReal(stack, sp, vk_tb, &range)) return 0;
    if (range.rows != 1 || range.cols != 2) return vkInvalidArguments();
    max = vk_tb[0];
    min = vk_tb[1];
  } else if (count == 2) {
    VkArg second;
    if (!popReal(stack, sp, vk_tc, &second)) return 0;
    // With two arguments, one row is a range and three or more rows are an outline; two rows are
    // refused.
    if (second.cols != 2 || second.rows == 2 || second.rows < 1) return vkInvalidArguments();
    if (second.rows == 1) {
      max = vk_tc[0];
      min = vk_tc[1];
    } else {
      takeOutline(second, vk_tc);
    }
  }
  VkArg data;
  if (!vkPopArg(stack, sp, vk_ta, &data)) return 0;
  if (!densityShape(data)) return vkInvalidArguments();
  // One point for each outline row; with no outline this is 0.
  const int points = static_cast<int>(outline.size() / 2);
  if (points > kDigitiserCapacity) return tooManyPoints();
  // The editor uses the GetPictPoints panel and its title.
  if (!handEditorPanelReady(kShowGetPictPointsPanel)) return 0;
  DoSetTitleOnGetPictPoints("densityPlotEdit2");
  if (!DoDensityPlotEdit2(data.rows, data.cols, vk_ta, max, min, outline.data(), points, vk_tc)) return 0;
  // The result keeps the image's shape.
  return vkPushReals(stack, sp, vk_tc, data.rows, data.cols);
}

}  // namespace pravella::builtins
