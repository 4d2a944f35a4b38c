/*
 * Reports an argument whose matrix shape a routine refuses, naming its position, shape and the
 * requirement, then returns 0.
 */
#include "lang/stdlib/shape_refusal.h"

#include "lang/report.h"
#include "platform/cformat.h"

namespace pravella {

int refuseShape(int position, int rows, int cols, const std::string& need) {
  error_disp(cformat("Invalid arguments: argument %d is a matrix of %d x %d; %s.", position, rows, cols,
                     need.c_str()));
  return 0;
}

int refuseShapes(int position, int rows, int cols, int otherPosition, int otherRows, int otherCols,
                 const std::string& need) {
  // This message names both arguments, the offending one first.
  error_disp(
      cformat("Invalid arguments: argument %d is a matrix of %d x %d and argument %d one of %d x %d; %s.",
              position, rows, cols, otherPosition, otherRows, otherCols, need.c_str()));
  return 0;
}

}  // namespace pravella
