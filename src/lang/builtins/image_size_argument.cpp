/*
 * Checks two elements of a numeric argument as the row and column counts of an image and refuses
 * bad ones with messages that name the elements as the program gave them. The checks run in a
 * fixed order. Each count must first be at least 1. Then its integer part must not exceed TNumber.
 * Last, the product of the two truncated counts times `factor` must not exceed TNumber. The counts
 * are written out only when all three checks pass.
 */
#include "lang/builtins/image_size_argument.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "lang/report.h"
#include "lang/stdlib/not_finite.h"
#include "lang/values.h"
#include "platform/cformat.h"

namespace pravella {

int imageSizeFrom(const double* values, int position, int rows, int cols, long long rowsAt, long long colsAt,
                  int factor, int* imageRows, int* imageCols) {
  // Both loops visit the lower index first, so when both counts are bad, the earlier element is
  // the one named.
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
  // The product is computed in double, so it cannot overflow an int. For example, 2000 x 1000 with
  // factor 2 gives 4000000, which is refused wherever TNumber is smaller.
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

}  // namespace pravella
