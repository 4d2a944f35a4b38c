#pragma once
// The one test every built-in's arguments pass before it runs: a value that is not finite (nan,
// inf or -inf, alone or as an element of a real matrix) is refused, naming the argument, the
// element and the value, unless the built-in has a use for it there. A count, a slot, an
// angle, a size or a colour made of nan silently became 0 or the largest integer, and the call
// ended .OK. with something the program never asked for.
//
// Where such a value is valid (arithmetic that carries it into its result, a Float or Double
// write, a format that prints it, a range whose infinite end means "past the end", or a
// built-in that checks its data itself and names what it refuses) the built-in is listed with
// the arguments it may hold it in.

#include <string_view>

#include "lang/values.h"

// 1 when every argument of the call record (its argc values on top of the stack) may be given
// to its built-in; 0 after "Invalid arguments: argument 2 is nan, not a finite number." (or
// "element (1, 2) of argument 2 is inf") for the first argument that may not.
int vkFiniteArguments(const vk_Code& record, const CalcStackEntry* stack, int sp);

// The arguments (bit p - 1 for argument p, counted from 1) of the built-in or command `name`
// that may hold nan, inf and -inf.
struct VkNotFiniteArgs {
  unsigned nan = 0;
  unsigned inf = 0;
  unsigned negInf = 0;
};
VkNotFiniteArgs vkNotFiniteAllowed(std::string_view name);
