/*
 * Maps the element type names programs give to kinds and byte sizes, and converts between doubles
 * or 32-bit integers and the raw bytes of such elements. A write first passes elementsWritable,
 * which takes integer kinds to integersFit with the range integerElement gives and checks Float
 * for overflow; only then do encodeElements or encodeIntElements append bytes through put and
 * putInteger. A read goes through decodeElements, which uses get for each kind. Every byte move is
 * a memcpy through a local array, so buffers need no alignment. Reversal is applied whenever
 * asked, whatever the host's byte order.
 */
#include "lang/stdlib/binary_elements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace {

// Copies the value's bytes out, reverses them and copies them back, so only bytes move and it
// serves floats as well as integers: a uint32_t 0x11223344 becomes 0x44332211.
template <typename T>
T reverseBytes(T value) {
  std::array<unsigned char, sizeof(T)> b;
  std::memcpy(b.data(), &value, sizeof(T));
  std::reverse(b.begin(), b.end());
  std::memcpy(&value, b.data(), sizeof(T));
  return value;
}

// Appends exactly sizeof(T) bytes in host order, or in the opposite order when reversed.
template <typename T>
void put(std::string& out, T value, bool reversed) {
  if (reversed) value = reverseBytes(value);
  char b[sizeof(T)];
  std::memcpy(b, &value, sizeof(T));
  out.append(b, sizeof(T));
}

// Reads through memcpy, so `at` may point at any byte of a file buffer; the caller must make sure
// sizeof(T) bytes follow it.
template <typename T>
T get(const unsigned char* at, bool reversed) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return reversed ? reverseBytes(value) : value;
}

struct NamedKind {
  std::string_view name;
  pravella::ElementKind kind;
};

using K = pravella::ElementKind;
// The lookup is exact and case-sensitive, so each accepted spelling, such as "Long" and "long",
// needs its own entry; several names share one kind.
constexpr std::array<NamedKind, 25> kTypeNames{{
    {"SignedByte", K::SignedByte},
    {"SByte", K::SignedByte},
    {"SignedChar", K::SignedByte},
    {"SChar", K::SignedByte},
    {"UnsignedByte", K::UnsignedByte},
    {"UByte", K::UnsignedByte},
    {"UnsignedChar", K::UnsignedByte},
    {"UChar", K::UnsignedByte},
    {"SignedShortInteger", K::SignedShort},
    {"SInteger", K::SignedShort},
    {"SShort", K::SignedShort},
    {"short", K::SignedShort},
    {"UnsignedShortInteger", K::UnsignedShort},
    {"UInteger", K::UnsignedShort},
    {"UShort", K::UnsignedShort},
    {"SignedLongInteger", K::SignedLong},
    {"SLong", K::SignedLong},
    {"Long", K::SignedLong},
    {"long", K::SignedLong},
    {"UnsignedLongInteger", K::UnsignedLong},
    {"ULong", K::UnsignedLong},
    {"Float", K::Float},
    {"float", K::Float},
    {"double", K::Double},
    {"Double", K::Double},
}};

}  // namespace

// Both halves are laid side by side in host memory and all eight bytes are then reversed, so the
// halves trade places as well as having their own bytes reversed.
double ZOT_SwapFloat64(uint32_t firstHalf, uint32_t secondHalf) {
  unsigned char b[8];
  std::memcpy(b, &firstHalf, 4);
  std::memcpy(b + 4, &secondHalf, 4);
  std::reverse(b, b + 8);
  double value;
  std::memcpy(&value, b, 8);
  return value;
}

// The float is widened to the returned double exactly.
double ZOT_SwapFloat32(uint32_t raw) { return std::bit_cast<float>(reverseBytes(raw)); }

// The in-memory bytes of the returned integer are the double's bytes in reverse order, ready to be
// copied into a file.
uint64_t ZoT_ConvertFloat64(double value) { return reverseBytes(std::bit_cast<uint64_t>(value)); }

uint32_t ZoT_ConvertFloat32(float value) { return reverseBytes(std::bit_cast<uint32_t>(value)); }

namespace pravella {

bool elementKindFromName(std::string_view name, ElementKind* kind) {
  for (const NamedKind& entry : kTypeNames) {
    if (entry.name == name) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

// Every enumerator is handled in the switch; the final return is reached only for a value outside
// them.
std::size_t elementSize(ElementKind kind) {
  switch (kind) {
    case ElementKind::SignedByte:
    case ElementKind::UnsignedByte:
      return 1;
    case ElementKind::SignedShort:
    case ElementKind::UnsignedShort:
      return 2;
    case ElementKind::SignedLong:
    case ElementKind::UnsignedLong:
    case ElementKind::Float:
      return 4;
    case ElementKind::Double:
      return 8;
  }
  return 8;
}

namespace {

// The bytes of a whole number that its element holds; signed and unsigned kinds write the
// same bytes.
void putInteger(std::string& out, int64_t v, ElementKind kind, bool reversed) {
  // Casting to the unsigned type of the element's width keeps the low bits, so -1 as a SignedShort
  // writes the same two bytes as 65535 as an UnsignedShort. Both callers pass only integer kinds,
  // so the default case means 4 bytes.
  switch (elementSize(kind)) {
    case 1:
      out.push_back(static_cast<char>(static_cast<uint8_t>(v)));
      break;
    case 2:
      put(out, static_cast<uint16_t>(v), reversed);
      break;
    default:
      put(out, static_cast<uint32_t>(v), reversed);
      break;
  }
}

}  // namespace

bool integerElement(ElementKind kind, IntegerElement* out) {
  switch (kind) {
    case ElementKind::SignedByte:
      *out = {-128, 127, "a signed byte"};
      return true;
    case ElementKind::UnsignedByte:
      *out = {0, 255, "an unsigned byte"};
      return true;
    case ElementKind::SignedShort:
      *out = {-32768, 32767, "a short"};
      return true;
    case ElementKind::UnsignedShort:
      *out = {0, 65535, "an unsigned short"};
      return true;
    case ElementKind::SignedLong:
      *out = {INT32_MIN, INT32_MAX, "a long"};
      return true;
    case ElementKind::UnsignedLong:
      *out = {0, UINT32_MAX, "an unsigned long"};
      return true;
    case ElementKind::Float:
    case ElementKind::Double:
      break;
  }
  return false;
}

// Values that are not finite are refused first by allFinite. Every other value must then lie
// strictly between lowest - 1 and highest + 1: for an unsigned byte these bounds are -1 and 256,
// so -0.99 passes and 256.0 is refused. The refusal names the flat index i of the first bad value.
bool integersFit(const char* what, const double* values, int rows, int cols, const IntegerElement& element) {
  const long long n = static_cast<long long>(rows) * cols;
  if (!allFinite(what, values, rows, cols, kNoIntegerPart)) return false;
  // Compared before truncation: -0.5 and 255.9 are 0 and 255, whose bytes read back.
  const double below = static_cast<double>(element.lowest) - 1,
               above = static_cast<double>(element.highest) + 1;
  for (long long i = 0; i < n; ++i) {
    const double v = values[i];
    if (v > below && v < above) continue;
    const std::string why =
        cformat("past what %s holds (%lld to %lld)", element.name, element.lowest, element.highest);
    refuseElement(what, i, rows, cols, numberName(v), why.c_str());
    return false;
  }
  return true;
}

bool elementsWritable(const char* what, const double* values, int rows, int cols, ElementKind kind) {
  if (kind == ElementKind::Double) return true;
  if (IntegerElement element; integerElement(kind, &element))
    return integersFit(what, values, rows, cols, element);
  const long long n = static_cast<long long>(rows) * cols;
  for (long long i = 0; i < n; ++i) {
    const double v = values[i];
    // A finite double above the float range narrows to an infinity (1e39 does), and that is
    // refused. nan and the infinities pass because they stay what they were.
    if (std::isfinite(v) && std::isinf(static_cast<float>(v))) {
      refuseElement(what, i, rows, cols, cformat("%g", v), "a number past the largest float");
      return false;
    }
  }
  return true;
}

bool encodeElements(const char* what, const double* values, int rows, int cols, ElementKind kind,
                    bool reversed, std::string& out) {
  // Every value is checked before any byte is appended, which is why a refusal leaves `out`
  // unchanged.
  if (!elementsWritable(what, values, rows, cols, kind)) return false;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  out.reserve(out.size() + n * elementSize(kind));
  for (std::size_t i = 0; i < n; ++i) {
    if (kind == ElementKind::Float) {
      put(out, static_cast<float>(values[i]), reversed);
    } else if (kind == ElementKind::Double) {
      put(out, values[i], reversed);
    } else {
      // Within what the element holds (checked above): the truncation is exact.
      putInteger(out, static_cast<int64_t>(values[i]), kind, reversed);
    }
  }
  return true;
}

bool encodeIntElements(const char* what, const int32_t* values, int rows, int cols, ElementKind kind,
                       bool reversed, std::string& out) {
  IntegerElement element;
  // For Float or Double this gives false without any refusal message.
  if (!integerElement(kind, &element)) return false;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  for (std::size_t i = 0; i < n; ++i) {
    // The int32 is compared with long long bounds, so for UnsignedLong every non-negative value
    // fits and every negative one is refused.
    if (values[i] >= element.lowest && values[i] <= element.highest) continue;
    const std::string why =
        cformat("past what %s holds (%lld to %lld)", element.name, element.lowest, element.highest);
    refuseElement(what, static_cast<long long>(i), rows, cols, std::to_string(values[i]), why.c_str());
    return false;
  }
  out.reserve(out.size() + n * elementSize(kind));
  for (std::size_t i = 0; i < n; ++i) putInteger(out, values[i], kind, reversed);
  return true;
}

// `bytes` must hold n x elementSize bytes, and element i starts at i x size. The byte kinds ignore
// `reversed`; a byte 0xFF reads as -1 for SignedByte and 255 for UnsignedByte.
void decodeElements(const unsigned char* bytes, std::size_t n, ElementKind kind, bool reversed, double* out) {
  const std::size_t size = elementSize(kind);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* at = bytes + i * size;
    switch (kind) {
      case ElementKind::SignedByte:
        out[i] = static_cast<int8_t>(at[0]);
        break;
      case ElementKind::UnsignedByte:
        out[i] = at[0];
        break;
      case ElementKind::SignedShort:
        out[i] = get<int16_t>(at, reversed);
        break;
      case ElementKind::UnsignedShort:
        out[i] = get<uint16_t>(at, reversed);
        break;
      case ElementKind::SignedLong:
        out[i] = get<int32_t>(at, reversed);
        break;
      case ElementKind::UnsignedLong:
        out[i] = get<uint32_t>(at, reversed);
        break;
      case ElementKind::Float:
        out[i] = get<float>(at, reversed);
        break;
      case ElementKind::Double:
        out[i] = get<double>(at, reversed);
        break;
    }
  }
}

}  // namespace pravella
