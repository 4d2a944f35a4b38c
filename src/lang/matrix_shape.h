#pragma once
// The shape of a matrix a built-in makes or reads a size for, checked once for all of them.

#include <string>

namespace pravella {

// Rows and columns as the program asked for them (cut toward zero). Empty when they make a
// value: counts that are numbers, at least `least`, each at most the element limit (`TNumber`)
// whatever the other count (a row of 2147483647 empty columns is no value anyone can save),
// and their product at most that limit too. Otherwise the reason, "a matrix of 1001 x 1000
// has 1001000 elements; a value holds at most 1000000".
std::string matrixShapeProblem(double rowsAsked, double colsAsked, int least);

// The same check, reported as "Invalid arguments: " and the reason; 1 with the counts set
// when the shape is good.
int matrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols);

// The same for an integer matrix, whose 4-byte elements fit twice as many in a value's buffer
// ("an integer value holds at most 2000000").
std::string integerMatrixShapeProblem(double rowsAsked, double colsAsked, int least);
int integerMatrixShape(double rowsAsked, double colsAsked, int least, int* rows, int* cols);

// The check of the value of that kind: integerMatrixShapeProblem when `integer`, else
// matrixShapeProblem. For the places that hold either kind and refuse one too big.
std::string valueShapeProblem(double rowsAsked, double colsAsked, bool integer);

}  // namespace pravella
