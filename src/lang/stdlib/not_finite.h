#pragma once
// One refusal for values a routine can make nothing of: an infinity or a not-a-number where a
// byte must be written or a place drawn, or a number past what the element written can hold.
// Writing such a value as some byte, or drawing around it, gives a file or a picture that
// looks right and is not; the refusal names the element, so the program's author finds it:
//   "<what>: element 3 is inf, a number with no integer part."
// An element of a matrix of more than one row and column is named by its row and column,
// "element (2, 3)", one of a row or column by its place, both counted from 1.

#include <string>

namespace pravella {

// What a program prints for a value that is not finite: "nan", "inf" or "-inf".
const char* notFiniteName(double v);

// The element at `index` (from 0, row by row) of a rows x cols matrix, as the refusal names it:
// "3" or "(2, 3)".
std::string elementName(long long index, int rows, int cols);

// Reports "<what>: element <name> is <value>, <why>." and returns 0.
int refuseElement(const char* what, long long index, int rows, int cols, const std::string& value,
                  const char* why);

// Reports "<what>: <name> is <notFiniteName(v)>, <why>." (a value that is not an element: "the
// offset") and returns 0.
int refuseNotFinite(const char* what, const char* name, double v, const char* why);

// A number as a refusal names it: "4294967308", "1e+300" (to 15 digits), "nan", "-inf".
std::string numberName(double v);

// Reports "<what>: the <name> is <numberName(v)>, <why>." and returns 0: a number a built-in
// takes only within a range of its own (a JPEG quality, a list's length), named as the program
// gave it, so that a count that went wrong upstream shows for what it is.
int refuseNumber(const char* what, const char* name, double v, const char* why);

// The first of the n values (every `stride`-th from `values`) that is not finite, or -1.
long long firstNotFinite(const double* values, long long n, long long stride = 1);

// Where one of the rows x cols values is not finite, refuses it as above (its value named by
// notFiniteName) and returns false; true where all are finite.
bool allFinite(const char* what, const double* values, int rows, int cols, const char* why);

// Reports "<what>: argument 2 is -1, <why>." for a 1 x 1 value, else "<what>: element (1, 2)
// of argument 2 is -0.5, <why>." (an element named as above, the value by numberName) and
// returns 0: a value of a call's argument that lies outside what the built-in takes (a
// negative number of degrees of freedom, the root of -2), named so that the program's author
// sees which value it was.
int refuseArgument(const char* what, int position, long long index, int rows, int cols, double v,
                   const char* why);

// Where one of the rows x cols values of argument `position` fails `holds`, refuses the first
// such as refuseArgument does and returns false; true where all hold.
bool argumentHolds(const char* what, int position, const double* values, int rows, int cols,
                   bool (*holds)(double), const char* why);

// Reports "Invalid arguments: argument 2 is nan, not a finite number." for a 1 x 1 value, else
// "Invalid arguments: element (1, 2) of argument 2 is inf, not a finite number." (an element
// named as above) and returns 0: a call's argument whose value is not finite, refused before
// the built-in makes some number of it.
int refuseNotFiniteArgument(int position, long long index, int rows, int cols, double v);

// The integer part of v where v is finite and that part lies in lo .. hi; otherwise false after
// "Invalid arguments: the <name> is nan, a number with no integer part." or "Invalid arguments:
// the <name> is 99999999999, past 2147483647." (the value as the program gave it, to 15
// digits). A conversion that cut nan to 0 or saturated a value past the range handed on a
// number the program never gave.
bool integerPartIn(double v, long long lo, long long hi, const char* name, long long* out);

// The reasons the refusals give, each used in more than one place.
inline constexpr const char* kNoIntegerPart = "a number with no integer part";
inline constexpr const char* kNoPlace = "a number with no place in the picture";
inline constexpr const char* kNotFinite = "not a finite number";
inline constexpr const char* kNotAboveZero = "not above 0";
inline constexpr const char* kBelowOneDegree = "less than one degree of freedom";
inline constexpr const char* kInvalidArguments = "Invalid arguments";
inline constexpr const char* kNotAtLeastOne = "not at least 1";

// A count or a size in pixels that a built-in cuts to its integer part: 1 or more, so that a
// fraction such as 0.5 is no empty window or grid. For argumentHolds with kNotAtLeastOne.
inline bool atLeastOne(double v) { return v >= 1; }

}  // namespace pravella
