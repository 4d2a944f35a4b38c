/*
 * Connects the mesh routines to the calculator stack: each builtin pops its arguments, checks
 * their shapes, runs one mesh routine from the slice stack in vk_ta into vk_tc and pushes the
 * result. The grid routines share one path (popStackAndThreshold, then meshOfStack), which differs
 * only in the routine and the fixed number of output columns. The two older routines take a slice
 * count as well, and they go through tetraMesh. vTest and volumeBoundary3DMF return their
 * routine's result and push nothing.
 */
#include "lang/builtins/functions_v_mesh.h"

#include <string>
#include <vector>

#include "imaging/mesh/cube_boundary.h"
#include "imaging/mesh/sample_boundary.h"
#include "imaging/mesh/tetra_boundary.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace pravella::builtins {

namespace {

// Pops the threshold (a number), then the slice stack into vk_ta (more than one row and
// column).
int popStackAndThreshold(CalcStackEntry* stack, int* sp, VkArg* grid, double* threshold) {
  // The threshold is the last argument, so it is on top of the stack and is popped before the
  // grid.
  if (!vkPopNumber(stack, sp, threshold)) return 0;
  if (!vkPopArg(stack, sp, vk_ta, grid)) return 0;
  // Returns 1 only for a real grid of at least 2 by 2; anything else reports invalid arguments and
  // returns 0.
  return grid->isReal() && grid->rows > 1 && grid->cols > 1 ? 1 : vkInvalidArguments();
}

using GridRoutine = int (*)(const double*, int, int, double, double*, int*);

int meshOfStack(CalcStackEntry* stack, int* sp, GridRoutine routine, int columns) {
  VkArg grid;
  double t = 0;
  if (!popStackAndThreshold(stack, sp, &grid, &t)) return 0;
  int rows = 0;
  // The routine writes the row count of its result, but the column count is fixed by each caller:
  // 3, 7 or 9.
  if (!routine(vk_ta, grid.rows, grid.cols, t, vk_tc, &rows)) return 0;
  return vkPushReals(stack, sp, vk_tc, rows, columns);
}

int volumeBoundary3(const double* g, int r, int c, double t, double* out, int* rows) {
  // Forwards to volumeBoundary_3 in the GridRoutine signature, so it can be passed to meshOfStack.
  return pravella::mesh::volumeBoundary_3(g, r, c, t, out, rows);
}

using TetraRoutine = int (*)(const double*, int, int, int, double, double*, int*, int*);

int tetraMesh(CalcStackEntry* stack, int* sp, TetraRoutine routine) {
  double t = 0, dValue = 0;
  // The threshold is popped first and then the slice count, which is argument 2; a NaN count also
  // fails the test that follows.
  if (!vkPopNumber(stack, sp, &t)) return 0;
  if (!vkPopNumber(stack, sp, &dValue)) return 0;
  if (!(dValue >= 2))
    return pravella::refuseArgument(pravella::kInvalidArguments, 2, 0, 1, 1, dValue, "fewer than two slices");
  const int d = vkTruncToInt(dValue);
  VkArg grid;
  if (!vkPopArg(stack, sp, vk_ta, &grid)) return 0;
  if (!grid.isReal() || grid.rows <= 1 || grid.cols <= 1) return vkInvalidArguments();
  // More slices than rows leaves slices of no rows, and a walk over billions of them.
  if (d > grid.rows)
    return pravella::refuseArgument(
        pravella::kInvalidArguments, 2, 0, 1, 1, dValue,
        pravella::cformat("more slices than the grid's %d rows", grid.rows).c_str());
  int rows = 0, cols = 0;
  // Each slice gets grid.rows / d rows, cut to a whole number: 12 rows and d = 3 give 4 rows a
  // slice, and 13 rows give 4 as well.
  if (!routine(vk_ta, grid.rows / d, grid.cols, d, t, vk_tc, &rows, &cols)) return 0;
  return vkPushReals(stack, sp, vk_tc, rows, cols);
}

}  // namespace

int vTestBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double t = 0;
  if (!vkPopNumber(stack, sp, &t)) return 0;
  VkArg values;
  if (!vkPopArg(stack, sp, vk_tb, &values)) return 0;
  // The eight corner values are read in storage order, so element k of the 4 by 2 matrix is corner
  // k.
  if (!values.isReal() || values.rows != 4 || values.cols != 2) return vkInvalidArguments();
  // The unit cube: corner 4z + 2y + x at (x, y, z) with the element of that number.
  double corners[8][4];
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const int k = 4 * z + 2 * y + x;
        corners[k][0] = x;
        corners[k][1] = y;
        corners[k][2] = z;
        corners[k][3] = vk_tb[k];
      }
  std::vector<pravella::mesh::CutVertex> vertices;
  std::vector<pravella::mesh::Polygon> polygons;
  // The vertices and polygons are local and are dropped; only the routine's success or failure is
  // returned.
  return pravella::mesh::cubeBoundary_A(corners, t, vertices, polygons);
}

int volumeBoundary3Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return meshOfStack(stack, sp, volumeBoundary3, 3);
}

int volumeBoundary2Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return meshOfStack(stack, sp, pravella::mesh::volumeBoundary_2, 7);
}

int volumeBoundaryBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return meshOfStack(stack, sp, pravella::mesh::volumeBoundary_1, 9);
}

int volumeBoundary3DMFBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  char* text = reinterpret_cast<char*>(vk_tc);
  if (!vkPopString(stack, sp, text)) return 0;
  // The name is copied out of vk_tc, so it no longer depends on that shared buffer once the grid
  // and threshold are popped.
  const std::string name = text;
  VkArg grid;
  double t = 0;
  if (!popStackAndThreshold(stack, sp, &grid, &t)) return 0;
  // The routine's own result is returned as is, and nothing is pushed.
  return pravella::mesh::volumeBoundary_3DMF(vk_ta, grid.rows, grid.cols, t, name);
}

int volumeBoundaryOld1Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return tetraMesh(stack, sp, pravella::mesh::volumeBoundary);
}

int volumeBoundaryOld2Builtin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return tetraMesh(stack, sp, pravella::mesh::volumeBoundary_old);
}

int volumeBoundaryDeleteSameTriangleBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg list;
  if (!vkPopArg(stack, sp, vk_ta, &list)) return 0;
  // Each row is one triangle, as three vertices of x, y and z.
  if (!list.isReal() || list.rows < 1 || list.cols != 9) return vkInvalidArguments();
  int kept = 0;
  if (!pravella::mesh::deleteSameTriangle(vk_ta, list.rows, vk_tc, &kept)) return 0;
  // deleteSameTriangle writes the surviving triangles to vk_tc and sets kept, so the result is
  // kept rows of 9.
  return vkPushReals(stack, sp, vk_tc, kept, 9);
}

}  // namespace pravella::builtins
