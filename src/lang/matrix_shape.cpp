#include "lang/matrix_shape.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "lang/report.h"
#include "lang/stdlib/not_finite.h"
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

int imageSizeFrom(const double* values, int position, int rows, int cols, long long rowsAt, long long colsAt,
                  int factor, int* imageRows, int* imageCols) {
  const long long first = std::min(rowsAt, colsAt), second = std::max(rowsAt, colsAt);
  for (const long long at : {first, second})
    if (!(values[at] >= 1))
      return refuseArgument(kInvalidArguments, position, at, rows, cols, values[at], kNotAtLeastOne);
  const double most = static_cast<double>(TNumber);
  const std::string past = cformat("a count of pixels past the %d a value holds", TNumber);
  for (const long long at : {first, second})
    if (std::trunc(values[at]) > most)
      return refuseArgument(kInvalidArguments, position, at, rows, cols, values[at], past.c_str());
  const double r = std::trunc(values[rowsAt]), c = std::trunc(values[colsAt]);
  if (factor * r * c > most) {
    const std::string image =
        factor == 1 ? cformat("an image of %.15g pixels", r * c)
                    : cformat("an image of %.15g pixels, %.15g with its depths", r * c, factor * r * c);
    error_disp(cformat(
        "Invalid arguments: elements %s and %s of argument %d are %s and %s, %s; a value holds at "
        "most %d.",
        elementName(first, rows, cols).c_str(), elementName(second, rows, cols).c_str(), position,
        numberName(values[first]).c_str(), numberName(values[second]).c_str(), image.c_str(), TNumber));
    return 0;
  }
  *imageRows = static_cast<int>(r);
  *imageCols = static_cast<int>(c);
  return 1;
}

std::string integerMatrixShapeProblem(double rowsAsked, double colsAsked, int least) {
  return shapeProblem(rowsAsked, colsAsked, least, 2LL * TNumber, "an integer value");
}

int integerMatrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols) {
  return reportedShape(integerMatrixShapeProblem(rowsAsked, colsAsked, least), rowsAsked, colsAsked, rows,
                       cols);
}

}  // namespace pravella
