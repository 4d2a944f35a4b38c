#include "lang/matrix_shape.h"

#include <cmath>

#include "lang/report.h"
#include "lang/values.h"
#include "platform/cformat.h"

namespace pravella {

std::string matrixShapeProblem(double rowsAsked, double colsAsked, int least) {
  const double r = std::trunc(rowsAsked), c = std::trunc(colsAsked);
  if (r != r || c != c) return cformat("a matrix of %g x %g; rows and columns are counts", r, c);
  if (r < least || c < least)
    return cformat("a matrix of %.15g x %.15g; rows and columns start at %d", r, c, least);
  // Either count alone past the limit is refused, even beside an empty other one: such a value
  // would be made, and writing it would fill the disk with empty lines.
  if (r > TNumber || c > TNumber)
    return cformat("a matrix of %.15g x %.15g; rows and columns are at most %d", r, c, TNumber);
  if (r * c > TNumber)
    return cformat("a matrix of %.15g x %.15g has %.15g elements; a value holds at most %d", r, c, r * c,
                   TNumber);
  return {};
}

int matrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  const std::string problem = matrixShapeProblem(rowsAsked, colsAsked, least);
  if (!problem.empty()) {
    error_disp("Invalid arguments: " + problem + ".");
    return 0;
  }
  *rows = static_cast<int>(std::trunc(rowsAsked));
  *cols = static_cast<int>(std::trunc(colsAsked));
  return 1;
}

}  // namespace pravella
