#include "lang/stdlib/file_slots.h"

#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "lang/matrix_shape.h"
#include "lang/report.h"
#include "lang/stdlib/binary_elements.h"
#include "lang/stdlib/byte_offset.h"
#include "lang/stdlib/c_number.h"
#include "lang/stdlib/file_access.h"
#include "lang/values.h"
#include "lang/variables.h"
#include "platform/cformat.h"

FileSlot fileData[kFileSlots];

namespace {

using pravella::ElementKind;

int fail(std::string_view message) {
  error_disp(message);
  return 0;
}

// The slot of an id that must be open; null after the message.
FileSlot* openSlot(unsigned id) {
  if (id >= kFileSlots) {
    error_disp("bad file id");
    return nullptr;
  }
  if (!fileData[id].stream) {
    error_disp("closed file");
    return nullptr;
  }
  return &fileData[id];
}

// A write that failed says the system's reason ("No space left on device"): the file is then
// shorter than the program thinks.
int writeFailed() {
  const int error = errno;
  return fail(error ? std::string("Can't Write: ") + std::strerror(error) : std::string("Can't Write"));
}

// Writes all of `bytes` and flushes them, so that a full disk shows at this call.
bool writeThrough(std::FILE* stream, std::string_view bytes) {
  errno = 0;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

bool startsWith(const std::string& s, char c) { return !s.empty() && s.front() == c; }

// The element count of a rows x cols matrix; -1 when negative or above TNumber.
long long elementCount(int rows, int cols) {
  const long long n = static_cast<long long>(rows) * cols;
  if (rows < 0 || cols < 0 || n > TNumber) return -1;
  return n;
}

// The shared shape check's reason for counts a form or header gives: a count past the element
// limit is refused whatever the other one (2147483647 rows of no columns would be made).
bool shapeRefused(int rows, int cols) {
  const std::string problem = pravella::matrixShapeProblem(rows, cols, 0);
  if (problem.empty()) return false;
  error_disp("Invalid arguments: " + problem + ".");
  return true;
}

bool isLineEnd(int c) { return c == '\r' || c == '\n'; }
bool isSeparator(int c) { return c == '\t' || c == ' ' || c == ','; }

// A number token of the text readers holds at most this many characters.
constexpr std::size_t kMaxToken = 253;

}  // namespace

void initFileData() {
  // Start-up runs once; a second run (a test harness) must not leak the streams.
  fileAllClose();
}

int fileOpen(unsigned id, const char* path, const char* accessType) {
  if (id >= kFileSlots) return fail("bad file id");
  FileSlot& slot = fileData[id];
  if (slot.stream) return fail("opened file");
  const std::string_view type(accessType);
  const char* refusal;
  if (type == "w" || type == "w+" || type == "wb" || type == "wb+" || type == "rb+") {
    refusal = "Can't Write Open";
  } else if (type == "r" || type == "rb") {
    refusal = "Can't read file.";
  } else if (type == "a" || type == "ab") {
    refusal = "Can't append Open";
  } else {
    return fail("unknown access type");
  }
  errno = 0;
  std::FILE* f = vk_fopen(path, accessType);
  // A write or an append that cannot open its file says the system's reason, and which file.
  if (!f && errno != 0 && std::string_view(refusal) != "Can't read file.")
    return fail(pravella::cformat("%s: %s: %s", refusal, path, std::strerror(errno)));
  if (!f) return fail(refusal);
  slot.stream = f;
  slot.name = path;
  slot.mode = type;
  return 1;
}

int fileCheck(const char* path) {
  std::FILE* f = vk_fopen(path, "rb");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

int fileClose(unsigned id) {
  if (id >= kFileSlots) return fail("bad file id");
  FileSlot& slot = fileData[id];
  if (slot.stream) std::fclose(slot.stream);
  slot = FileSlot{};
  return 1;
}

int fileAllClose() {
  for (FileSlot& slot : fileData) {
    if (slot.stream) std::fclose(slot.stream);
    slot = FileSlot{};
  }
  return 1;
}

int fileSeek(unsigned id, int64_t position) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (position >= 0) {
    // Only a position past the largest file the system allows fails here; the stream would
    // stay where it was and the next transfer use the wrong place.
    if (fseeko(slot->stream, static_cast<off_t>(position), SEEK_SET) != 0)
      return fail(pravella::cformat("end of file: position %lld is past the largest file the system allows.",
                                    static_cast<long long>(position)));
  } else {
    std::fseek(slot->stream, 0, SEEK_END);
  }
  return 1;
}

int GetFilePosition(unsigned id, double* position) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  // The whole 64-bit position: files past 2 GB keep their true position.
  const off_t at = ftello(slot->stream);
  if (at < 0) return fail("fails");
  *position = static_cast<double>(at);
  return 1;
}

int fileWriteString(unsigned id, const char* text) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (startsWith(slot->mode, 'r')) return fail("reading file");
  if (!writeThrough(slot->stream, text)) return writeFailed();
  return 1;
}

int fileWriteNvalueWithText(unsigned id, const double* values, int rows, int cols) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (startsWith(slot->mode, 'r')) return fail("reading file");
  std::string text;
  if (!vkAppendSavedTable(text, values, rows, cols)) return fail("Invalid save format.");
  if (!writeThrough(slot->stream, text)) return writeFailed();
  return 1;
}

int fileWriteBinary(unsigned id, const double* values, int rows, int cols, const char* typeName) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (slot->mode == "r" || slot->mode == "rb") return fail("reading file");
  ElementKind kind;
  if (!pravella::elementKindFromName(typeName, &kind)) return fail("unknown file data type");
  const long long n = elementCount(rows, cols);
  if (n < 0) return fail("too big data");
  std::string bytes;
  if (!pravella::encodeElements("Invalid fileWrite data", values, rows, cols, kind, ByteOrderBigEndian != 0,
                                bytes))
    return 0;
  if (!writeThrough(slot->stream, bytes)) return writeFailed();
  return 1;
}

int fileReadTextNumber(unsigned id, double* out, int lines, int* rows, int* cols) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (startsWith(slot->mode, 'w') || startsWith(slot->mode, 'a')) return fail("writting file");
  if (lines < 0) return fail("Invalid data structure.");
  std::FILE* f = slot->stream;
  long long stored = 0;
  int columns = 0;
  std::string token;
  auto store = [&]() {
    if (stored >= TNumber) return false;
    out[stored++] = pravella::cAtof(token);
    token.clear();
    return true;
  };
  for (int line = 0; line < lines; ++line) {
    int items = 0;
    token.clear();
    int c = std::getc(f);
    // One CR or LF at the start of a line is the rest of the previous line end (the LF of a
    // CR LF pair) or one empty line after a LF line end.
    if (isLineEnd(c)) c = std::getc(f);
    for (;; c = std::getc(f)) {
      // A line cut off by the end of the file is never a complete row.
      if (c == EOF) return fail("Invalid data structure.");
      if (isLineEnd(c)) {
        // The line end stores the token in hand even when it is empty: a trailing separator
        // gives one more value, 0, and an empty line a row of one 0.
        if (!store()) return fail("Too many data.");
        ++items;
        break;
      }
      if (isSeparator(c)) {
        if (!token.empty()) {
          if (!store()) return fail("Too many data.");
          ++items;
        }
        continue;
      }
      if (token.size() >= kMaxToken) return fail("Too long element.");
      token.push_back(static_cast<char>(c));
    }
    if (line == 0) {
      columns = items;
    } else if (items != columns) {
      return fail("Invalid data structure.");
    }
  }
  if (static_cast<long long>(lines) * columns != stored) return fail("Invalid data structure.");
  *rows = lines;
  *cols = columns;
  return 1;
}

int fileReadBinary(unsigned id, int rows, int cols, double* out, const char* typeName) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (slot->mode == "w") return fail("writting file");
  const long long n = elementCount(rows, cols);
  if (n < 0) return fail("too big data");
  ElementKind kind;
  if (!pravella::elementKindFromName(typeName, &kind)) return fail("unknown file data type");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * pravella::elementSize(kind));
  if (!pravella::readExactly(slot->stream, bytes.data(), bytes.size())) return fail("end of file");
  pravella::decodeElements(bytes.data(), static_cast<std::size_t>(n), kind, ByteOrderBigEndian != 0, out);
  return 1;
}

int fileGetString(unsigned id, std::string& out, int size) {
  FileSlot* slot = openSlot(id);
  if (!slot) return 0;
  if (startsWith(slot->mode, 'w') || startsWith(slot->mode, 'a')) return fail("writting file");
  out.clear();
  int c = 0;  // only a read that meets the end makes "_EOF_"
  while (static_cast<int>(out.size()) < size - 1 && (c = std::getc(slot->stream)) != EOF) {
    out.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (out.empty() && c == EOF) out = "_EOF_";
  return 1;
}

int DoGetFileLength(const char* path, double* length) {
  pravella::UniqueFile f = pravella::openLanguageFile(path, "rb");
  if (!f) return fail("Can't read file.");
  if (fseeko(f.get(), 0, SEEK_END) != 0) return fail("Can't read file.");
  const off_t end = ftello(f.get());
  if (end < 0) return fail("Can't read file.");
  *length = static_cast<double>(end);
  return 1;
}

int32_t getFileLength_long(const char* path) {
  pravella::UniqueFile f = pravella::openLanguageFile(path, "rb");
  if (!f) return -1;
  if (fseeko(f.get(), 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(f.get());
  if (end < 0) return -1;
  return end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
}

int DoLoadBinaryDouble(const char* path, int* rows, int* cols, double* out) {
  const int32_t length = getFileLength_long(path);
  if (length < 0) return fail("Can't read file.");
  pravella::UniqueFile f = pravella::openLanguageFile(path, "rb");
  if (!f) return fail("Can't read file.");
  char header[sizeof kDoubleBinaryHeader];
  if (!pravella::readExactly(f.get(), header, sizeof header) ||
      std::memcmp(header, kDoubleBinaryHeader, sizeof header) != 0)
    return fail("illegal type of data_(A)");
  int32_t r = 0, c = 0;
  if (!pravella::readExactly(f.get(), &r, 4) || !pravella::readExactly(f.get(), &c, 4))
    return fail("illegal type of data_(B)");
  // The writer's byte order shows in the sizes: only one order makes the length come out.
  auto fits = [length](int32_t m, int32_t n) { return m >= 0 && n >= 0 && 47 + 8LL * m * n == length; };
  bool reversed = false;
  if (!fits(r, c)) {
    r = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(r)));
    c = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(c)));
    if (!fits(r, c)) return fail("illegal type of data_(B)");
    reversed = true;
  }
  const long long n = static_cast<long long>(r) * c;
  if (n > TNumber || r > TNumber || c > TNumber) return fail("Too big file data.");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 8);
  if (!pravella::readExactly(f.get(), bytes.data(), bytes.size())) return fail("loadB_read_Error");
  pravella::decodeElements(bytes.data(), static_cast<std::size_t>(n), ElementKind::Double, reversed, out);
  *rows = r;
  *cols = c;
  return 1;
}

// The end of the file met by a read of n elements from `offset`, naming where it began.
static std::string endOfFileFrom(int64_t offset, long long n) {
  return pravella::cformat("end of file: %lld element%s from byte %lld pass%s the file's end.", n,
                           n == 1 ? "" : "s", static_cast<long long>(offset), n == 1 ? "es" : "");
}

int DoLoadBinary_next(const char* path, const char* typeName, int rows, int cols, int64_t offset, double* out,
                      int swap) {
  if (offset < 0)
    return fail(pravella::cformat("invalid form structure: the offset is %lld, before the file's start.",
                                  static_cast<long long>(offset)));
  if (rows < 0 || cols < 0) return fail("invalid form structure");
  if (shapeRefused(rows, cols)) return 0;
  const long long n = elementCount(rows, cols);
  if (n < 0) return fail("Too big file data.");
  pravella::UniqueFile f = pravella::openLanguageFile(path, "rb");
  if (!f) return fail("Can't read file.");
  ElementKind kind;
  if (!pravella::elementKindFromName(typeName, &kind)) return fail("Unknown data type !");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * pravella::elementSize(kind));
  // Elements missing from the file are an error: zeros would pass for data.
  if (fseeko(f.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
      !pravella::readExactly(f.get(), bytes.data(), bytes.size()))
    return fail(endOfFileFrom(offset, n));
  pravella::decodeElements(bytes.data(), static_cast<std::size_t>(n), kind, swap != 0, out);
  return 1;
}

int DoLoadBinFile(const char* path, const double* form, double* out, int* rows, int* cols) {
  int64_t offset = 0;
  if (!pravella::byteOffsetOf(form[0], "invalid form structure", &offset)) return 0;
  static constexpr const char* kFields[] = {"row count", "column count", "element size", "byte order"};
  for (int i = 1; i < 5; ++i)
    if (!pravella::refuseNoIntegerPartOf(form[i], "invalid form structure", kFields[i - 1])) return 0;
  const int32_t r = vkTruncToInt(form[1]);
  const int32_t c = vkTruncToInt(form[2]);
  const int32_t size = vkTruncToInt(form[3]);
  const int32_t order = vkTruncToInt(form[4]);
  const long long n = static_cast<long long>(r) * c;
  if (offset < 0)
    return fail(pravella::cformat("invalid form structure: the offset is %lld, before the file's start.",
                                  static_cast<long long>(offset)));
  // The field at fault is named as given (an element size of 0.5 is cut to 0).
  const char* const names[] = {"row count", "column count", "element size", "byte order"};
  const bool holds[] = {form[1] >= 0, form[2] >= 0, form[3] == 2 || form[3] == 4,
                        form[4] == 0 || form[4] == 1};
  const char* const why[] = {"not 0 or more", "not 0 or more", "not 2 or 4", "not 0 or 1"};
  for (int i = 0; i < 4; ++i)
    if (!holds[i])
      return fail(
          pravella::cformat("invalid form structure: the %s is %.15g, %s.", names[i], form[i + 1], why[i]));
  if (shapeRefused(r, c)) return 0;
  pravella::UniqueFile f = pravella::openLanguageFile(path, "rb");
  if (!f) return fail("Can't read file.");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * size);
  if (fseeko(f.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
      !pravella::readExactly(f.get(), bytes.data(), bytes.size()))
    return fail(endOfFileFrom(offset, n));
  const ElementKind kind = size == 2 ? ElementKind::SignedShort : ElementKind::SignedLong;
  const bool hostIsBig = std::endian::native == std::endian::big;
  const bool fileIsBig = order == 1;
  pravella::decodeElements(bytes.data(), static_cast<std::size_t>(n), kind, hostIsBig != fileIsBig, out);
  *rows = r;
  *cols = c;
  return 1;
}

int DoProgramList(const char* path, std::string& out) {
  pravella::UniqueFile f = pravella::openLanguageFile(path, "r");
  if (!f) return fail("Can't read file.");
  // The text must leave room for its terminator in a buffer of TNumber x 8 bytes.
  const std::size_t limit = static_cast<std::size_t>(TNumber) * 8;
  std::string text;
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
    if (text.size() + got >= limit) return fail("File is too big.(type)");
    text.append(buf, got);
  }
  if (std::ferror(f.get())) return fail("Can't read file.");
  out = std::move(text);
  return 1;
}
