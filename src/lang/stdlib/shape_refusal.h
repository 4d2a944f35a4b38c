#pragma once
// Reasons for arguments of a shape a routine cannot take, naming the argument and its shape as
// the program gave it, and what the routine needs: a bare "Invalid arguments." left the author
// to guess which of two matrices was wrong, and how.

#include <string>

namespace pravella {

// "Invalid arguments: argument 1 is a matrix of 1 x 3; <need>." Returns 0.
int refuseShape(int position, int rows, int cols, const std::string& need);

// "Invalid arguments: argument 2 is a matrix of 2 x 1 and argument 1 one of 3 x 1; <need>."
// Returns 0.
int refuseShapes(int position, int rows, int cols, int otherPosition, int otherRows, int otherCols,
                 const std::string& need);

}  // namespace pravella
