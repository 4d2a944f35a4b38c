#pragma once
// The size of an image a built-in is asked for, refused as the program gave it.

namespace pravella {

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
