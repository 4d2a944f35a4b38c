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

// The size of an image a built-in makes from two elements of argument `position` (a rows x
// cols value `values`): the count of rows at `rowsAt`, of columns at `colsAt`, and `factor`
// such images one above the other (2 for an image with its depths below it). Refused as the
// program gave them, not as the shape made of them: "Invalid arguments: element 5 of argument
// 1 is 0, not at least 1.", "... is 3000000000, a count of pixels past the 1000000 a value
// holds.", "Invalid arguments: elements 5 and 6 of argument 1 are 2000 and 1000, an image of
// 2000000 pixels; a value holds at most 1000000." (", 4000000 with its depths" where `factor`
// is 2). 1 with the counts set when they are good.
int imageSizeFrom(const double* values, int position, int rows, int cols, long long rowsAt, long long colsAt,
                  int factor, int* imageRows, int* imageCols);

}  // namespace pravella
