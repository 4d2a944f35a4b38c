#include "lang/builtins/functions_c_plots.h"

#include <string>

#include "graphics/canvas_drawing.h"
#include "graphics/color_table.h"
#include "graphics/contour.h"
#include "graphics/picture.h"
#include "lang/builtins/functions_c_args.h"
#include "lang/stdlib/low_bits.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/shape_refusal.h"
#include "platform/cformat.h"

namespace pravella::builtins {

namespace {

// Pops a real matrix of exactly rows x cols, argument `position`, into `dst`; refused naming its
// shape and what it must hold otherwise.
int popShape(CalcStackEntry* stack, int* sp, double* dst, int rows, int cols, int position,
             const char* holds) {
  VkArg a;
  if (!vkPopArg(stack, sp, dst, &a)) return 0;
  if (!a.isReal()) return invalidArguments();
  if (a.rows != rows || a.cols != cols) return pravella::refuseShape(position, a.rows, a.cols, holds);
  return 1;
}

// Pops a grid of at least 2 by 2, argument `position`; with `shape` set (argument
// `shapePosition`) it must have that shape.
int popGrid(CalcStackEntry* stack, int* sp, double* dst, VkArg* grid, int position,
            const VkArg* shape = nullptr, int shapePosition = 0) {
  if (!vkPopArg(stack, sp, dst, grid)) return 0;
  if (!grid->isReal()) return invalidArguments();
  if (grid->rows < 2 || grid->cols < 2)
    return pravella::refuseShape(position, grid->rows, grid->cols,
                                 "a contour plot needs 2 rows and 2 columns at least");
  if (shape && (grid->rows != shape->rows || grid->cols != shape->cols))
    return pravella::refuseShapes(position, grid->rows, grid->cols, shapePosition, shape->rows, shape->cols,
                                  "x, y and the heights must be of one shape");
  return 1;
}

// A height that is not finite has no place between the levels: the lines around it would be
// dropped, given levels or not.
bool heightsPlaceable(const char* which, const double* values, const VkArg& grid) {
  return pravella::allFinite(pravella::cformat("Invalid contourPlot %s", which).c_str(), values, grid.rows,
                             grid.cols, pravella::kNoPlace);
}

}  // namespace

int contourPlot(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  double levels[4] = {0, 0, 0, 0};  // all zero: the levels come from the data
  if (count == 2 || count == 5) {
    if (!popShape(stack, sp, vk_ta, 1, 4, count,
                  "the levels must be one row (upper, lower, step, base level)"))
      return 0;
    // A level with no value places no line; the reference one would shift all of them.
    if (!pravella::allFinite("Invalid contourPlot parameters", vk_ta, 1, 4, pravella::kNoPlace)) return 0;
    for (int i = 0; i < 4; ++i) levels[i] = vk_ta[i];
  }
  pravella::Picture picture;
  if (count == 1 || count == 2) {
    VkArg z;
    if (!popGrid(stack, sp, vk_ta, &z, 1)) return 0;
    if (!heightsPlaceable("heights", vk_ta, z)) return 0;
    if (!DoGraphTopo(vk_ta, z.rows, z.cols, levels[0], levels[1], levels[2], levels[3], picture)) return 0;
  } else {
    if (!popShape(stack, sp, vk_ta, 1, 2, 4, "the grid counts must be one row (columns, rows)")) return 0;
    // A picture needs a pixel each way; a world of no size would fail without a word.
    if (!pravella::argumentHolds(pravella::kInvalidArguments, 4, vk_ta, 1, 2, pravella::atLeastOne,
                                 pravella::kNotAtLeastOne))
      return 0;
    const int width = vkTruncToInt(vk_ta[0]), height = vkTruncToInt(vk_ta[1]);
    VkArg z, y, x;
    if (!popGrid(stack, sp, vk_tc, &z, 3) || !popGrid(stack, sp, vk_tb, &y, 2, &z, 3) ||
        !popGrid(stack, sp, vk_ta, &x, 1, &z, 3))
      return 0;
    if (!heightsPlaceable("x", vk_ta, z) || !heightsPlaceable("y", vk_tb, z) ||
        !heightsPlaceable("heights", vk_tc, z))
      return 0;
    if (!DoGraphTopoXY(width, height, vk_ta, vk_tb, vk_tc, z.rows, z.cols, levels[0], levels[1], levels[2],
                       levels[3], picture))
      return 0;
  }
  return PushToStack(stack, sp, picture.bytes().constData(), kValuePicture,
                     static_cast<int>(picture.bytes().size()), 0);
}

int changeCanvasColor(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_ta, &a)) return 0;
  double rgb[3] = {0, 0, 0};
  if (a.isString()) {
    DoGetUnixColor(std::string(reinterpret_cast<const char*>(vk_ta)), rgb);
  } else if (a.isReal() && a.rows == 1 && a.cols == 3) {
    // A component is its integer part, clamped by the canvas: nan has none (a cut made it 0).
    if (!pravella::refuseNoIntegerPart(vk_ta, 1, 3, "the argument")) return 0;
    for (int i = 0; i < 3; ++i) rgb[i] = vk_ta[i];
  } else {
    error_disp("Bad Color Number");
    return 0;
  }
  DoChangeCanvasColor(vkClampToInt(rgb[0]), vkClampToInt(rgb[1]), vkClampToInt(rgb[2]));
  return 1;
}

}  // namespace pravella::builtins
