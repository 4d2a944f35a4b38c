// Built-ins V: one table, in the order of precedence.

#include "lang/builtins/dispatch.h"

#include <cmath>
#include <string>

#include "graphics/height_surface.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/functions_v_mesh.h"
#include "lang/builtins/volume_process_builtins.h"
#include "lang/builtins/volume_render_builtins.h"
#include "lang/stdlib/matrix_utils.h"
#include "lang/stdlib/not_finite.h"
#include "lang/stdlib/point_geometry.h"
#include "lang/stdlib/shape_refusal.h"
#include "lang/stdlib/spread.h"
#include "lang/stdlib/string_utils.h"
#include "platform/cformat.h"

namespace {

// The matrix standardised to mean 0 and deviation 1 (population), then drawn.
int view3DWith(CalcStackEntry* stack, int* sp,
               int (*draw)(int, int, const double*, int, int, pravella::Picture&)) {
  VkArg m;
  // The matrix is the only argument, and it is popped into vk_ta, which the score loop below
  // reads.
  if (!vkPopArg(stack, sp, vk_ta, &m)) return 0;
  if (!m.isReal()) return vkInvalidArguments();
  if (m.rows <= 2 || m.cols <= 2)
    return pravella::refuseShape(1, m.rows, m.cols, "a 3-D view needs 3 rows and 3 columns at least");
  const long long n = m.elements();
  bool constant = true;
  // Exact comparison with the first element; the loop stops at the first element that differs.
  for (long long i = 1; i < n && constant; ++i) constant = vk_ta[i] == vk_ta[0];
  const pravella::numerics::Spread spread =
      pravella::numerics::spreadOf(n, [](long long i) { return vk_ta[i]; });
  // A constant matrix has no shape to show (judged on the scaled values: a spread below the
  // smallest double is still a shape). The scores are taken on the scaled values too: no
  // overflow near the largest double, all their bits below the normal ones.
  if (constant) {
    // %.15g prints the repeated value, for example 2 for a matrix of all 2.
    error_disp(
        pravella::cformat("Invalid arguments: every element of argument 1 is %.15g, a flat surface with "
                          "no shape to show.",
                          vk_ta[0]));
    return 0;
  }
  // NaN fails the "> 0" test as well, so the sum of squares must be a positive finite number
  // before any score is computed.
  if (!(spread.squares > 0) || !std::isfinite(spread.squares)) return vkInvalidArguments();
  // The scores go to vk_tc, leaving vk_ta untouched; the element count is passed as a double to
  // divide by n, the population form.
  for (long long i = 0; i < n; ++i) vk_tc[i] = spread.standardScore(vk_ta[i], static_cast<double>(n));
  pravella::Picture picture;
  // The surface is drawn at 0, 0 with the matrix's own rows and columns; a failed drawing returns
  // 0 and pushes nothing.
  if (!draw(0, 0, vk_tc, m.rows, m.cols, picture)) return 0;
  // The picture's bytes are pushed as a picture value whose length is the byte count.
  return PushToStack(stack, sp, picture.bytes().constData(), kValuePicture, static_cast<int>(picture.size()),
                     0);
}

int view3DBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Both view builtins share view3DWith and differ only in the drawing routine.
  return view3DWith(stack, sp, doM3D);
}
int view3DColorBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return view3DWith(stack, sp, doM3Dcolor);
}

int vectorCombinationBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg kArg, v;
  // k is argument 2 and is popped first into vk_tb; the vector matrix under it goes into vk_ta.
  if (!vkPopArg(stack, sp, vk_tb, &kArg)) return 0;
  if (!kArg.isNumber()) return vkInvalidArguments();
  const double kAsked = vk_tb[0];
  // A choice of no rows makes no combination.
  if (!(kAsked >= 1))
    return pravella::refuseArgument("combination overflow", 2, 0, 1, 1, kAsked, "a choice of no rows");
  // A NaN never reaches this line, because it fails the ">= 1" test above.
  const int k = vkTruncToInt(kAsked);
  if (!vkPopArg(stack, sp, vk_ta, &v)) return 0;
  if (!v.isReal() || v.cols < 1) return vkInvalidArguments();
  // The upper bound is checked only after the matrix is popped, since its row count is not known
  // before; k equal to the row count is allowed.
  if (k > v.rows)
    return pravella::refuseArgument(
        pravella::kInvalidArguments, 2, 0, 1, 1, kAsked,
        pravella::cformat("more rows than the %d to choose from", v.rows).c_str());
  const int blocks = vectorCombination(vk_ta, v.rows, v.cols, k, vk_tc);
  // A count of 0 is the routine's signal that the result did not fit.
  if (blocks == 0) {
    error_disp("combination overflow");
    return 0;
  }
  // Each of the blocks rows holds k rows of v side by side: v of 4 by 2 with k = 2 gives rows 4
  // wide.
  return vkPushReals(stack, sp, vk_tc, blocks, k * v.cols);
}

// A real row vector of exactly cols elements.
bool isRow(const VkArg& a, int cols) { return a.isReal() && a.rows == 1 && a.cols == cols; }

int voronoiBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg size, region, points;
  // The size is argument 3 (width, height) and lies on top of the stack.
  if (!vkPopArg(stack, sp, vk_tc, &size)) return 0;
  if (!isRow(size, 2)) return vkInvalidArguments();
  if (!pravella::argumentHolds("invalid data structure", 3, vk_tc, 1, 2, pravella::atLeastOne,
                               pravella::kNotAtLeastOne))
    return 0;
  // Fractions are cut in place, so 2.9 by 3.2 makes a 2 by 3 grid.
  vk_tc[0] = std::trunc(vk_tc[0]);
  vk_tc[1] = std::trunc(vk_tc[1]);
  if (!vkPopArg(stack, sp, vk_tb, &region)) return 0;
  if (!isRow(region, 4)) return vkInvalidArguments();
  // |xmin, xmax, ymin, ymax|: the end that does not lie past its start is named with it.
  for (int i = 0; i < 4; i += 2)
    if (!(vk_tb[i] < vk_tb[i + 1])) {
      const std::string why =
          "not above element " + std::to_string(i + 1) + ", " + pravella::numberName(vk_tb[i]);
      // With |3, 1, 0, 5|, i = 0 fails because 3 is not below 1; the refusal points at element 2
      // (value 1) and names element 1 as 3. NaN ends fail the test too.
      return pravella::refuseArgument("invalid data structure", 2, i + 1, 1, 4, vk_tb[i + 1], why.c_str());
    }
  if (!vkPopArg(stack, sp, vk_ta, &points)) return 0;
  // The seed points are argument 1: at least two rows of three columns.
  if (!points.isReal() || points.rows <= 1 || points.cols != 3) return vkInvalidArguments();
  // Width and height are read out of vk_tc before the call, because the same buffer is handed to
  // DoVoronoi and the result is read back from it.
  const int width = vkTruncToInt(vk_tc[0]), height = vkTruncToInt(vk_tc[1]);
  if (!DoVoronoi(vk_ta, points.rows, vk_tb, vk_tc)) return 0;
  // The result has height rows and width columns.
  return vkPushReals(stack, sp, vk_tc, height, width);
}

int valueBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // vk_ta receives the string's bytes, so it is read as text here.
  char* text = reinterpret_cast<char*>(vk_ta);
  if (!vkPopString(stack, sp, text)) return 0;
  int rows = 0, cols = 0;
  // The parser sets the result's rows and columns from the text itself.
  if (!ChangeStringToNumValue(text, vk_tc, &rows, &cols)) return 0;
  // Both "value" and "val" in the table below come here.
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

int valuePatternBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg size, points;
  if (!vkPopArg(stack, sp, vk_tb, &size)) return 0;
  if (!isRow(size, 2)) return vkInvalidArguments();
  // A grid of cells needs two each way; the size cut from 1.5 would be refused as 1.
  if (!pravella::argumentHolds(
          "invalid matrix size", 2, vk_tb, 1, 2, [](double v) { return v >= 2; }, "not a size of 2 or more"))
    return 0;
  // The first element is the column count and the second the row count, so |5, 3| gives 3 rows of
  // 5.
  const int cols = vkTruncToInt(vk_tb[0]), rows = vkTruncToInt(vk_tb[1]);
  if (!vkPopArg(stack, sp, vk_ta, &points)) return 0;
  // The points are argument 1, with three columns; unlike voronoi, a single point is accepted.
  if (!points.isReal() || points.rows < 1 || points.cols != 3) return vkInvalidArguments();
  if (!DoValuePattern(vk_ta, points.rows, rows, cols, vk_tc)) return 0;
  // The pattern fills vk_tc with rows by cols values.
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

// Each triangle as a closed outline of four lines, the first vertex starting a new line strip
// (the trailing 0) and the other three continuing it with the mark k.
int volumeBoundary2StringBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg kArg, list;
  if (!vkPopArg(stack, sp, vk_tb, &kArg)) return 0;
  if (!kArg.isNumber()) return vkInvalidArguments();
  // The mark k is cut to a whole number and printed with %ld on each continuing line.
  const long k = vkTruncToInt(vk_tb[0]);
  if (!vkPopArg(stack, sp, vk_ta, &list)) return 0;
  // Nine columns: the three vertices of one triangle, each as x, y and z.
  if (!list.isReal() || list.rows < 1 || list.cols != 9) return vkInvalidArguments();
  // The text must fit a string value: below TNumber x 8 bytes with its terminator.
  const std::size_t limit = static_cast<std::size_t>(TNumber) * 8 - 1;
  std::string text;
  for (int r = 0; r < list.rows; ++r) {
    const double* t = vk_ta + static_cast<std::size_t>(r) * 9;
    text += pravella::cformat("%g %g %g 0\n", t[0], t[1], t[2]);
    text += pravella::cformat("%g %g %g %ld\n", t[3], t[4], t[5], k);
    text += pravella::cformat("%g %g %g %ld\n", t[6], t[7], t[8], k);
    text += pravella::cformat("%g %g %g %ld\n", t[0], t[1], t[2], k);
    // The length is checked after each triangle, so the refusal counts the triangles up to and
    // including the one that went past the limit.
    if (text.size() > limit) {
      error_disp(pravella::cformat("Too big data: the outlines of the first %d of %d triangles have %zu bytes; a "
                                   "string holds at most %zu.",
                                   r + 1, list.rows, text.size(), limit));
      return 0;
    }
  }
  // The pushed string's length is the byte count, without the terminator.
  return vkPushString(stack, sp, text.c_str(), static_cast<int>(text.size()));
}

namespace vol = pravella::builtins::volume;

// Each row gives a name, an argument count and the handler. vCortex appears four times, with
// counts 2 to 5, all on one handler, and "value" and "val" share one handler.
constexpr VkBuiltin kV[] = {
    // Filters, statistics and cortex maps of the volumes.
    {"volumeLaplace", 1, vol::volumeLaplace},
    {"volumeLaplacian", 1, vol::volumeLaplacian},
    {"volume_Grad", 1, vol::volumeGrad},
    {"volumePairedTtest", 4, vol::volumePairedTtestEntry},
    {"volumeCorrelation", 4, vol::volumeCorrelationEntry},
    {"vCortex", 2, vol::vCortex},
    {"vCortex", 3, vol::vCortex},
    {"vCortex", 4, vol::vCortex},
    {"vCortex", 5, vol::vCortex},
    {"vCortexT", 5, vol::vCortexT},
    {"vCortexDis_rot", 5, vol::vCortexDisRot},
    {"vCortexDis", 4, vol::vCortexDis},
    {"vCortexDisT", 4, vol::vCortexDisT},
    {"volumeToPlane", 2, vol::volumeToPlane},
    {"volumeULimitTo", 2, vol::volumeULimitTo},
    {"volumeLLimitTo", 2, vol::volumeLLimitTo},
    // Renderers and ray casters of the current volume.
    {"volumeRayTracing", 2, vol::volumeRayTracing},
    {"volumeRayTracing_Surface", 3, vol::volumeRayTracingSurface},
    {"volumeRayTracing_Surface_2", 3, vol::volumeRayTracingSurface2},
    {"volumeRendering_XrayGrad", 4, vol::volumeRenderingXrayGrad},
    {"volumeRendering_Xray", 4, vol::volumeRenderingXray},
    {"volumeRendering_angle", 4, vol::volumeRenderingAngle},
    {"volumeRendering", 4, vol::volumeRendering},
    {"volumeRendering_smooth", 4, vol::volumeRenderingSmooth},
    {"volumeRendering_surface", 4, vol::volumeRenderingSurface},
    {"volumeRendering_distance", 4, vol::volumeRenderingDistance},
    {"volumeRendering_Trans", 4, vol::volumeRenderingTrans},
    {"view3D", 1, view3DBuiltin},
    {"view3DColor", 1, view3DColorBuiltin},
    {"vectorCombination", 2, vectorCombinationBuiltin},
    {"voronoi", 3, voronoiBuiltin},
    {"value", 1, valueBuiltin},
    {"val", 1, valueBuiltin},
    {"valuePattern", 2, valuePatternBuiltin},
    {"vTest", 2, pravella::builtins::vTestBuiltin},
    {"volumeBoundary3", 2, pravella::builtins::volumeBoundary3Builtin},
    {"volumeBoundary2", 2, pravella::builtins::volumeBoundary2Builtin},
    {"volumeBoundary3DMF", 3, pravella::builtins::volumeBoundary3DMFBuiltin},
    {"volumeBoundary", 2, pravella::builtins::volumeBoundaryBuiltin},
    {"volumeBoundary_old2", 3, pravella::builtins::volumeBoundaryOld2Builtin},
    {"volumeBoundary_old1", 3, pravella::builtins::volumeBoundaryOld1Builtin},
    {"volumeBoundary2String", 2, volumeBoundary2StringBuiltin},
    {"volumeBoundaryDeleteSameTriangle", 1, pravella::builtins::volumeBoundaryDeleteSameTriangleBuiltin},
};

}  // namespace

int DoFunctionV(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  // The whole table goes to vkRunBuiltinChain along with the call record and the stack.
  return vkRunBuiltinChain(kV, count, code, pc, stack, sp);
}
// The same table is also returned as a read-only span.
std::span<const VkBuiltin> vkBuiltinTableV() { return kV; }
