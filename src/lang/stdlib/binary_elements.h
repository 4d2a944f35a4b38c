#pragma once
// Typed elements of raw binary files: the element type names programs give, their sizes, and
// the conversion between doubles (or 32-bit integers) and the bytes of a file, with the
// byte-order switch. Every typed read and write of the file built-ins goes through here, so
// that the name table and the conversion rules exist once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Byte reversal of floating-point elements, as the file built-ins name it. The Swap pair
// reads: it takes the raw bytes as they lay in the file (two 32-bit halves in file order for
// a double) and gives the value with its bytes reversed. The Convert pair writes: it gives
// the bit pattern of the value with its bytes reversed, ready to write.
double ZOT_SwapFloat64(uint32_t firstHalf, uint32_t secondHalf);
double ZOT_SwapFloat32(uint32_t raw);
uint64_t ZoT_ConvertFloat64(double value);
uint32_t ZoT_ConvertFloat32(float value);

namespace pravella {

enum class ElementKind {
  SignedByte,
  UnsignedByte,
  SignedShort,
  UnsignedShort,
  SignedLong,
  UnsignedLong,
  Float,
  Double
};

// The kind a type name stands for (exact, case-sensitive names; first match wins). False for
// a name outside the table.
bool elementKindFromName(std::string_view name, ElementKind* kind);

// Bytes of one element in a file: 1, 2, 4 or 8.
std::size_t elementSize(ElementKind kind);

// The whole numbers an element holds, and how a refusal names it ("an unsigned byte"). A
// value whose integer part lies outside would be written as some other number (its low bits).
struct IntegerElement {
  long long lowest;
  long long highest;
  const char* name;
};

// What an element of an integer kind holds; false for Float and Double.
bool integerElement(ElementKind kind, IntegerElement* out);

// A byte whose kind no name gives (a string's character, a datagram's byte): read back either
// way, it holds -128 to 255.
inline constexpr IntegerElement kAnyByte{-128, 255, "a byte"};

// Whether the integer part of every one of the rows x cols values lies in what `element` holds;
// where one does not, it is refused naming it ("<what>: element 2 is 4294967362, past what an
// unsigned byte holds (0 to 255)."), a value with no integer part as such. The one check of
// every value written as a whole number of some width.
bool integersFit(const char* what, const double* values, int rows, int cols, const IntegerElement& element);

// Whether every one of the rows x cols values can be written as `kind`; where one cannot, it is
// refused (not_finite.h) with `what` and the reason: an integer kind has no bytes for a value
// with no integer part or one past what it holds, and a float none for a finite value that
// would become an infinity. Such an element would otherwise be written as some other value.
bool elementsWritable(const char* what, const double* values, int rows, int cols, ElementKind kind);

// Appends the rows x cols elements made from doubles: integers by truncation toward zero and
// their 1, 2 or 4 bytes; floats narrowed to single precision; doubles as they are. With
// `reversed` every element of 2 bytes or more is written byte-reversed. Where one cannot be
// written (elementsWritable), appends nothing and gives false after the refusal.
bool encodeElements(const char* what, const double* values, int rows, int cols, ElementKind kind,
                    bool reversed, std::string& out);

// The same from 32-bit integers, which an integer matrix holds; `kind` must be an integer kind.
bool encodeIntElements(const char* what, const int32_t* values, int rows, int cols, ElementKind kind,
                       bool reversed, std::string& out);

// Reads n elements from `bytes` (n x elementSize bytes) into doubles; unsigned kinds stay
// non-negative. With `reversed` every element of 2 bytes or more is byte-reversed first.
void decodeElements(const unsigned char* bytes, std::size_t n, ElementKind kind, bool reversed, double* out);

}  // namespace pravella
