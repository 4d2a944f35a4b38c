#include "lang/matrix_shape.h"

#include <cmath>
#include <string>

#include "lang/report.h"
#include "lang/values.h"
#include "platform/cformat.h"

namespace pravella {

namespace {

// "a matrix of R x C" with the counts as the program gave them (-0.5 is -0.5, though it is cut
// to 0, so that the refusal shows the value that went wrong): not-a-number is "nan" whatever
// its sign bit, and -0 is "0".
std::string matrixOf(double r, double c) {
  const auto count = [](double v) -> std::string {
    if (std::isnan(v)) return "nan";
    return cformat("%.15g", v == 0 ? 0.0 : v);
  };
  return "a matrix of " + count(r) + " x " + count(c);
}

std::string shapeProblem(double rowsAsked, double colsAsked, int least, long long limit, const char* value) {
  const double r = std::trunc(rowsAsked), c = std::trunc(colsAsked);
  const std::string asked = matrixOf(rowsAsked, colsAsked);
  if (r != r || c != c) return asked + "; rows and columns are counts";
  if (r < least || c < least) return asked + cformat("; rows and columns start at %d", least);
  // Either count alone past the limit is refused, even beside an empty other one: such a value
  // would be made, and writing it would fill the disk with empty lines.
  const double most = static_cast<double>(limit);
  if (r > most || c > most) return asked + cformat("; rows and columns are at most %lld", limit);
  if (r * c > most) return asked + cformat(" has %.15g elements; %s holds at most %lld", r * c, value, limit);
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

std::string valueShapeProblem(double rowsAsked, double colsAsked, bool integer) {
  return integer ? integerMatrixShapeProblem(rowsAsked, colsAsked, 0) : matrixShapeProblem(rowsAsked, colsAsked, 0);
}

}  // namespace pravella
