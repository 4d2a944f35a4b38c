#include "lang/matrix_shape.h"

#include <cmath>

#include "lang/report.h"
#include "lang/values.h"
#include "platform/cformat.h"

namespace pravella {

namespace {

std::string shapeProblem(double rowsAsked, double colsAsked, int least, long long limit, const char* value) {
  const double r = std::trunc(rowsAsked), c = std::trunc(colsAsked);
  if (r != r || c != c) return cformat("a matrix of %g x %g; rows and columns are counts", r, c);
  if (r < least || c < least)
    return cformat("a matrix of %.15g x %.15g; rows and columns start at %d", r, c, least);
  // Either count alone past the limit is refused, even beside an empty other one: such a value
  // would be made, and writing it would fill the disk with empty lines.
  const double most = static_cast<double>(limit);
  if (r > most || c > most)
    return cformat("a matrix of %.15g x %.15g; rows and columns are at most %lld", r, c, limit);
  if (r * c > most)
    return cformat("a matrix of %.15g x %.15g has %.15g elements; %s holds at most %lld", r, c, r * c, value,
                   limit);
  return {};
}

int reportedShape(const std::string& problem, double rowsAsked, double colsAsked, int* rows, int* cols) {
  if (!problem.empty()) {
    error_disp("Invalid arguments: " + problem + ".");
    return 0;
  }
  *rows = static_cast<int>(std::trunc(rowsAsked));
  *cols = static_cast<int>(std::trunc(colsAsked));
  return 1;
}

}  // namespace

std::string matrixShapeProblem(double rowsAsked, double colsAsked, int least) {
  return shapeProblem(rowsAsked, colsAsked, least, TNumber, "a value");
}

int matrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  return reportedShape(matrixShapeProblem(rowsAsked, colsAsked, least), rowsAsked, colsAsked, rows, cols);
}

std::string integerMatrixShapeProblem(double rowsAsked, double colsAsked, int least) {
  return shapeProblem(rowsAsked, colsAsked, least, 2LL * TNumber, "an integer value");
}

int integerMatrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  return reportedShape(integerMatrixShapeProblem(rowsAsked, colsAsked, least), rowsAsked, colsAsked, rows,
                       cols);
}

}  // namespace pravella
