// The file slots: open modes and access groups, the text-number reader, typed binary reads and
// writes in both byte orders, seeking and line reads, and the path-based binary loads.

#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "lang/stdlib/binary_elements.h"
#include "lang/stdlib/file_fixture.h"
#include "support/private_mounts.h"

namespace {

// This is the same byte helper as in the load-and-save tests: the value's bytes in memory order,
// optionally reversed.
template <typename T>
std::string bytesOf(T v, bool reversed = false) {
  std::string b(sizeof(T), '\0');
  std::memcpy(b.data(), &v, sizeof(T));
  if (reversed) std::reverse(b.begin(), b.end());
  return b;
}

// Builds a double-binary matrix file by hand: the whole header array, rows and cols as 32-bit
// integers, then the values. Every number's bytes are reversed when asked, so the loader can be
// fed both byte orders.
std::string doubleBinaryFile(int32_t rows, int32_t cols, const std::vector<double>& values, bool reversed) {
  std::string b(kDoubleBinaryHeader, sizeof kDoubleBinaryHeader);
  b += bytesOf(rows, reversed) + bytesOf(cols, reversed);
  for (double v : values) b += bytesOf(v, reversed);
  return b;
}

}  // namespace

// "r+" and "a+" are refused before any file is made. Slot 9 opens while 10 is refused. An open
// slot keeps its first name and mode when opened again, a second close succeeds, and a write to a
// closed slot is refused.
TEST_F(FileTest, AccessTypesChooseTheGroupAndRefuseTheRest) {
  EXPECT_EQ(fileOpen(0, "a.txt", "r+"), 0);
  EXPECT_EQ(takeErrors(), err("unknown access type"));
  EXPECT_EQ(fileOpen(0, "a.txt", "a+"), 0);
  EXPECT_EQ(takeErrors(), err("unknown access type"));
  EXPECT_FALSE(exists("a.txt"));

  EXPECT_EQ(fileOpen(0, "missing.txt", "r"), 0);
  EXPECT_EQ(takeErrors(), err("Can't read file."));
  // A write or an append that cannot open its file says which and the system's reason.
  EXPECT_EQ(fileOpen(0, "no/such/folder.txt", "w"), 0);
  EXPECT_EQ(takeErrors(), err("Can't Write Open: no/such/folder.txt: No such file or directory"));
  EXPECT_EQ(fileOpen(0, "no/such/folder.txt", "ab"), 0);
  EXPECT_EQ(takeErrors(), err("Can't append Open: no/such/folder.txt: No such file or directory"));

  EXPECT_EQ(fileOpen(10, "a.txt", "w"), 0);
  EXPECT_EQ(takeErrors(), err("bad file id"));
  ASSERT_EQ(fileOpen(9, "a.txt", "w"), 1);
  EXPECT_EQ(fileOpen(9, "b.txt", "w"), 0);
  EXPECT_EQ(takeErrors(), err("opened file"));
  EXPECT_EQ(fileData[9].name, "a.txt");
  EXPECT_EQ(fileData[9].mode, "w");
  EXPECT_EQ(fileClose(9), 1);
  EXPECT_EQ(fileClose(9), 1);  // an empty slot closes quietly
  EXPECT_EQ(fileWriteString(9, "x"), 0);
  EXPECT_EQ(takeErrors(), err("closed file"));
}

// "rb+" reads and writes binary but refuses text writes. The binary write leaves the position
// after its two bytes, so the seek to 0 is needed to read them back. The file ends as "AB" over
// the first two of four 'z' bytes.
TEST_F(FileTest, UpdateModeWritesBinaryButNotText) {
  write("u.bin", std::string(4, 'z'));
  ASSERT_EQ(fileOpen(1, "u.bin", "rb+"), 1);
  EXPECT_EQ(fileWriteString(1, "ab"), 0);
  EXPECT_EQ(takeErrors(), err("reading file"));
  const double v[2] = {65, 66};
  EXPECT_EQ(fileWriteBinary(1, v, 1, 2, "UChar"), 1);
  double back[2];
  fileSeek(1, 0);
  EXPECT_EQ(fileReadBinary(1, 1, 2, back, "UChar"), 1);  // read refused only for "w"
  fileClose(1);
  EXPECT_EQ(read("u.bin"), "ABzz");
}

// A read slot refuses both writers. Write and append slots refuse the text-number reader, the line
// reader and the binary reader, and each refusal adds its message in call order.
TEST_F(FileTest, ReadsAndWritesAreRefusedByAccessGroup) {
  write("r.txt", "1\n");
  ASSERT_EQ(fileOpen(0, "r.txt", "r"), 1);
  const double v = 1;
  EXPECT_EQ(fileWriteBinary(0, &v, 1, 1, "Long"), 0);
  EXPECT_EQ(fileWriteNvalueWithText(0, &v, 1, 1), 0);
  EXPECT_EQ(takeErrors(), err("reading file") + err("reading file"));
  ASSERT_EQ(fileOpen(1, "w.txt", "w"), 1);
  ASSERT_EQ(fileOpen(2, "a.txt", "a"), 1);
  double out[4];
  int rows = 0, cols = 0;
  std::string line;
  EXPECT_EQ(fileReadTextNumber(1, out, 1, &rows, &cols), 0);
  EXPECT_EQ(fileGetString(2, line, 100), 0);
  EXPECT_EQ(fileReadBinary(1, 1, 1, out, "Long"), 0);
  EXPECT_EQ(takeErrors(), err("writting file") + err("writting file") + err("writting file"));
}

// The file already holds the string and the table before any close. A SaveFormat of "%d" does not
// print a double and is refused.
TEST_F(FileTest, WritesTextNumbersAndStrings) {
  ASSERT_EQ(fileOpen(3, "t.txt", "w"), 1);
  const double m[4] = {1, 2.5, 3, 4};
  EXPECT_EQ(fileWriteString(3, "head "), 1);
  EXPECT_EQ(fileWriteNvalueWithText(3, m, 2, 2), 1);
  EXPECT_EQ(read("t.txt"), "head 1\t2.5\n3\t4\n");  // flushed after each write
  SaveFormat = "%d";
  EXPECT_EQ(fileWriteNvalueWithText(3, m, 2, 2), 0);
  EXPECT_EQ(takeErrors(), err("Invalid save format."));
}

// Each case asks for a set number of lines. Unlike the whole-file loader, a comma before the line
// end here adds a 0 column, and a last line without its end is refused. Asking for more lines than
// the file holds is refused too.
TEST_F(FileTest, TextNumberReaderFollowsSeparatorAndLineRules) {
  struct Case {
    const char* text;
    int lines;
    std::vector<double> values;
    int cols;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"1,2,3\n4   5  6\n", 2, {1, 2, 3, 4, 5, 6}, 3, nullptr},
      {"1,2,\n", 1, {1, 2, 0}, 3, nullptr},
      {"  1\t\t2\r\n3 ,4\r\n", 2, {1, 2, 3, 4}, 2, nullptr},
      {"1\n\n2\n", 2, {1, 2}, 1, nullptr},                // one empty line after LF is passed over
      {"1\n\n\n2\n", 3, {1, 0, 2}, 1, nullptr},           // a second one is a row of one 0
      {"abc 2\n", 1, {0, 2}, 2, nullptr},                 // text that is no number reads as 0
      {"1 2\n3 4", 2, {}, 0, "Invalid data structure."},  // the last line has no line end
      {"1 2\n3\n", 2, {}, 0, "Invalid data structure."},
      {"1\n", 2, {}, 0, "Invalid data structure."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write("n.txt", c.text);
    ASSERT_EQ(fileOpen(0, "n.txt", "r"), 1);
    int rows = -1, cols = -1;
    // The vector is filled with -9 and later cut to the expected count, so only the slots the
    // reader should have written are compared.
    std::vector<double> out(16, -9);
    const int r = fileReadTextNumber(0, out.data(), c.lines, &rows, &cols);
    // The slot is closed before the checks so the next case can reopen slot 0 whichever branch it
    // takes.
    fileClose(0);
    if (c.error) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(takeErrors(), err(c.error));
      continue;
    }
    ASSERT_EQ(r, 1) << ResultString;
    EXPECT_EQ(rows, c.lines);
    EXPECT_EQ(cols, c.cols);
    out.resize(c.values.size());
    EXPECT_EQ(out, c.values);
  }
}

// A 254-byte element is too long here, as it is for the whole-file loader. 65 numbers on one line
// against a TNumber of 64 pass the limit by one, and the limit is put back straight after the
// call.
TEST_F(FileTest, TextNumberReaderLimits) {
  write("n.txt", std::string(254, '1') + "\n");
  ASSERT_EQ(fileOpen(0, "n.txt", "r"), 1);
  double out[8];
  int rows, cols;
  EXPECT_EQ(fileReadTextNumber(0, out, 1, &rows, &cols), 0);
  EXPECT_EQ(takeErrors(), err("Too long element."));
  fileClose(0);

  std::string many;
  for (int i = 0; i < 65; ++i) many += "1 ";
  write("n.txt", many + "\n");
  ASSERT_EQ(fileOpen(0, "n.txt", "r"), 1);
  const int saved = TNumber;
  TNumber = 64;  // still room for the error line in the result text
  std::vector<double> big(100);
  EXPECT_EQ(fileReadTextNumber(0, big.data(), 1, &rows, &cols), 0);
  TNumber = saved;
  EXPECT_EQ(takeErrors(), err("Too many data."));
}

// The slot keeps its position: the second call starts after the first line's CRLF and reads 3 and
// 4 into out[2] and out[3].
TEST_F(FileTest, ReadingGoesOnWhereTheLastReadStopped) {
  write("n.txt", "1 2\r\n3 4\r\n");
  ASSERT_EQ(fileOpen(0, "n.txt", "r"), 1);
  double out[4];
  int rows, cols;
  ASSERT_EQ(fileReadTextNumber(0, out, 1, &rows, &cols), 1);
  ASSERT_EQ(fileReadTextNumber(0, out + 2, 1, &rows, &cols), 1);
  EXPECT_EQ(out[3], 4);
}

// The file is 18 bytes: 11 for "first line\n" and 7 for "second\n". fileGetString keeps the LF,
// and a size of 1 yields an empty line. Seeking to -1 moves to the end, position 18, where a read
// succeeds with "_EOF_". Seeking to 6 lands after "first ". A missing file gives a length of -1,
// and none of these calls records an error.
TEST_F(FileTest, SeekPositionAndLinesUpToTheEnd) {
  write("s.txt", "first line\nsecond\n");
  ASSERT_EQ(fileOpen(4, "s.txt", "r"), 1);
  std::string line;
  EXPECT_EQ(fileGetString(4, line, 100), 1);
  EXPECT_EQ(line, "first line\n");
  EXPECT_EQ(fileGetString(4, line, 4), 1);  // at most size - 1 bytes
  EXPECT_EQ(line, "sec");
  EXPECT_EQ(fileGetString(4, line, 1), 1);
  EXPECT_EQ(line, "");
  EXPECT_EQ(fileSeek(4, -1), 1);
  double pos = 0;
  EXPECT_EQ(GetFilePosition(4, &pos), 1);
  EXPECT_EQ(pos, 18);
  EXPECT_EQ(fileGetString(4, line, 100), 1);
  EXPECT_EQ(line, "_EOF_");
  EXPECT_EQ(fileSeek(4, 6), 1);
  EXPECT_EQ(fileGetString(4, line, 100), 1);
  EXPECT_EQ(line, "line\n");
  double length = 0;
  EXPECT_EQ(DoGetFileLength("s.txt", &length), 1);
  EXPECT_EQ(length, 18);
  EXPECT_EQ(getFileLength_long("s.txt"), 18);
  EXPECT_EQ(getFileLength_long("none"), -1);
  EXPECT_EQ(fileCheck("s.txt"), 1);
  EXPECT_EQ(fileCheck("none"), 0);
  EXPECT_EQ(takeErrors(), "");
}

TEST_F(FileTest, EveryTypeRoundTripsInBothByteOrders) {
  struct Case {
    const char* type;
    std::vector<double> in;
    std::vector<double> back;
    std::size_t size;
  };
  // Each type's ends and a fraction, which is cut toward zero.
  const std::vector<Case> cases = {
      {"SChar", {-128, 127, -7.9}, {-128, 127, -7}, 1},
      {"UByte", {255, 0, 44.7}, {255, 0, 44}, 1},
      {"short", {-32768, 32767, 70.5}, {-32768, 32767, 70}, 2},
      {"UShort", {65535, -0.5, 1.9}, {65535, 0, 1}, 2},
      {"SignedLongInteger", {-2147483648.0, 2147483647, -7.9}, {-2147483648.0, 2147483647, -7}, 4},
      {"ULong", {4294967295.0, 7, 0}, {4294967295.0, 7, 0}, 4},
      {"Float", {0.5, -2.25, 1e10}, {0.5, -2.25, 1e10}, 4},
      {"Double", {0.1, -1e300, 3}, {0.1, -1e300, 3}, 8},
  };
  for (int order = 0; order < 2; ++order) {
    ByteOrderBigEndian = order;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.type) + (order ? " big" : " little"));
      ASSERT_EQ(fileOpen(0, "b.bin", "wb"), 1);
      ASSERT_EQ(fileWriteBinary(0, c.in.data(), 1, 3, c.type), 1);
      fileClose(0);
      const std::string bytes = read("b.bin");
      // This is three elements of the type's size, for example 24 bytes for Double.
      ASSERT_EQ(bytes.size(), 3 * c.size);
      ASSERT_EQ(fileOpen(0, "b.bin", "rb"), 1);
      std::vector<double> out(3);
      ASSERT_EQ(fileReadBinary(0, 3, 1, out.data(), c.type), 1);
      fileClose(0);
      EXPECT_EQ(out, c.back);
      // The other order reads the same bytes reversed.
      ByteOrderBigEndian = !order;
      ASSERT_EQ(fileOpen(0, "b.bin", "rb"), 1);
      ASSERT_EQ(fileReadBinary(0, 3, 1, out.data(), c.type), 1);
      fileClose(0);
      ByteOrderBigEndian = order;
      // A one-byte element is its own reverse, so only wider types must read differently in the
      // other order.
      if (c.size > 1) {
        EXPECT_NE(out, c.back);
      }
    }
  }
}

// A value past what its type holds would be written as its low bits, another number: it is
// refused naming the element, and nothing of the call is written.
TEST_F(FileTest, AValuePastWhatItsTypeHoldsIsRefusedAndNothingWritten) {
  // 4294967362 is 2^32 + 66, whose low byte alone would read as 66. Each case reopens b.bin with
  // "wb", so the empty-file check covers that case alone, even though its first element is valid.
  const struct {
    const char* type;
    double value;
    const char* why;
  } cases[] = {
      {"SChar", 128, "128, past what a signed byte holds (-128 to 127)"},
      {"UChar", -1, "-1, past what an unsigned byte holds (0 to 255)"},
      {"UChar", 4294967362.0, "4294967362, past what an unsigned byte holds (0 to 255)"},
      {"short", -32769, "-32769, past what a short holds (-32768 to 32767)"},
      {"UShort", 65536, "65536, past what an unsigned short holds (0 to 65535)"},
      {"Long", 2147483648.0, "2147483648, past what a long holds (-2147483648 to 2147483647)"},
      {"ULong", 1e300, "1e+300, past what an unsigned long holds (0 to 4294967295)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(fileOpen(0, "b.bin", "wb"), 1);
    const double v[2] = {1, c.value};
    EXPECT_EQ(fileWriteBinary(0, v, 1, 2, c.type), 0);
    fileClose(0);
    EXPECT_EQ(takeErrors(), err(std::string("Invalid fileWrite data: element 2 is ") + c.why + "."));
    EXPECT_EQ(read("b.bin"), "");
  }
}

// The conversion helpers must undo each other. Converting 2.5f and swapping it back yields 2.5.
// The 64-bit form of -3.75, split into its two 32-bit halves in memory order, also swaps back to
// -3.75.
TEST_F(FileTest, BigEndianBytesAreReversedInTheFile) {
  ByteOrderBigEndian = 1;
  const double v[2] = {70000, 1.0};
  ASSERT_EQ(fileOpen(0, "b.bin", "wb"), 1);
  ASSERT_EQ(fileWriteBinary(0, v, 1, 1, "Long"), 1);
  ASSERT_EQ(fileWriteBinary(0, v + 1, 1, 1, "double"), 1);
  fileClose(0);
  EXPECT_EQ(read("b.bin"), bytesOf<int32_t>(70000, true) + bytesOf(1.0, true));
  EXPECT_EQ(ZOT_SwapFloat32(ZoT_ConvertFloat32(2.5f)), 2.5);
  const uint64_t raw = ZoT_ConvertFloat64(-3.75);
  uint32_t halves[2];
  std::memcpy(halves, &raw, 8);
  EXPECT_EQ(ZOT_SwapFloat64(halves[0], halves[1]), -3.75);
}

// b.bin holds three bytes, so a 1 by 2 UShort read of four bytes hits the end. Int16 is not a
// known type name. TNumber rows of two elements each are refused as too big.
TEST_F(FileTest, BinaryReadRefusals) {
  write("b.bin", std::string(3, '\1'));
  ASSERT_EQ(fileOpen(0, "b.bin", "rb"), 1);
  double out[4] = {7, 7, 7, 7};
  EXPECT_EQ(fileReadBinary(0, 1, 2, out, "UShort"), 0);  // 4 bytes asked, 3 there
  EXPECT_EQ(takeErrors(), err("end of file"));
  EXPECT_EQ(fileReadBinary(0, 1, 1, out, "Int16"), 0);
  EXPECT_EQ(takeErrors(), err("unknown file data type"));
  EXPECT_EQ(fileReadBinary(0, TNumber, 2, out, "UByte"), 0);
  EXPECT_EQ(takeErrors(), err("too big data"));
  const double v = 1;
  ASSERT_EQ(fileOpen(1, "c.bin", "wb"), 1);
  EXPECT_EQ(fileWriteBinary(1, &v, 1, 1, "ushort"), 0);  // names are case-sensitive
  EXPECT_EQ(takeErrors(), err("unknown file data type"));
}

// The same matrix loads with either byte order of its numbers. One byte past the data and an
// altered header byte are refused with different messages. 5 by 13 is 65 doubles, one past a
// TNumber of 64.
TEST_F(FileTest, DoubleBinaryFilesLoadInEitherByteOrder) {
  const std::vector<double> values = {1.5, -2, 3e-3, 4, 5, 6};
  for (bool reversed : {false, true}) {
    write("d.bin", doubleBinaryFile(2, 3, values, reversed));
    int rows = 0, cols = 0;
    std::vector<double> out(6);
    ASSERT_EQ(DoLoadBinaryDouble("d.bin", &rows, &cols, out.data()), 1) << ResultString;
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(out, values);
  }
  int rows, cols;
  double out[8];
  write("d.bin", doubleBinaryFile(2, 3, values, false) + "x");
  EXPECT_EQ(DoLoadBinaryDouble("d.bin", &rows, &cols, out), 0);
  EXPECT_EQ(takeErrors(), err("illegal type of data_(B)"));
  std::string bad = doubleBinaryFile(2, 3, values, false);
  bad[4] = 'D';
  write("d.bin", bad);
  EXPECT_EQ(DoLoadBinaryDouble("d.bin", &rows, &cols, out), 0);
  EXPECT_EQ(takeErrors(), err("illegal type of data_(A)"));
  EXPECT_EQ(DoLoadBinaryDouble("none.bin", &rows, &cols, out), 0);
  EXPECT_EQ(takeErrors(), err("Can't read file."));
  write("d.bin", doubleBinaryFile(5, 13, std::vector<double>(65, 1.0), false));
  const int saved = TNumber;
  TNumber = 64;
  EXPECT_EQ(DoLoadBinaryDouble("d.bin", &rows, &cols, out), 0);
  TNumber = saved;
  EXPECT_EQ(takeErrors(), err("Too big file data."));
}

// "HEAD" takes 4 bytes, so offset 4 starts at the first UShort and a 2 by 2 read gets all four.
// Offset 8 starts at 65535, whose two equal bytes read as -1 as a signed short in either order.
TEST_F(FileTest, TypedLoadFromAnOffsetAndShortFilesFail) {
  std::string b = "HEAD";
  for (uint16_t v : {1, 2, 65535, 4}) b += bytesOf(v);
  write("u.bin", b);
  std::vector<double> out(4);
  ASSERT_EQ(DoLoadBinary_next("u.bin", "UShort", 2, 2, 4, out.data(), 0), 1);
  EXPECT_EQ(out, (std::vector<double>{1, 2, 65535, 4}));
  ASSERT_EQ(DoLoadBinary_next("u.bin", "SShort", 1, 2, 8, out.data(), 1), 1);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1], 1024);  // 04 00 read most significant byte first

  // Ten elements asked of a file that holds eight: missing data is an error, not zeros.
  write("s.bin", std::string(16, '\0'));
  // 16 zero bytes hold 8 UShorts, so 10 pass the end. The message gives the count and the starting
  // byte, and offsets of 100 and -1 get their own wording.
  std::vector<double> ten(10, 7);
  EXPECT_EQ(DoLoadBinary_next("s.bin", "UShort", 10, 1, 0, ten.data(), 0), 0);
  EXPECT_EQ(takeErrors(), err("end of file: 10 elements from byte 0 pass the file's end."));
  EXPECT_EQ(DoLoadBinary_next("s.bin", "UShort", 1, 1, 100, ten.data(), 0), 0);
  EXPECT_EQ(takeErrors(), err("end of file: 1 element from byte 100 passes the file's end."));
  EXPECT_EQ(DoLoadBinary_next("s.bin", "UShort", 1, 1, -1, ten.data(), 0), 0);
  EXPECT_EQ(takeErrors(), err("invalid form structure: the offset is -1, before the file's start."));
  EXPECT_EQ(DoLoadBinary_next("s.bin", "Word", 1, 1, 0, ten.data(), 0), 0);
  EXPECT_EQ(takeErrors(), err("Unknown data type !"));
  EXPECT_EQ(DoLoadBinary_next("none", "UShort", 1, 1, 0, ten.data(), 0), 0);
  EXPECT_EQ(takeErrors(), err("Can't read file."));
}

// The file is "xx", two 2-byte shorts in memory order and a reversed 4-byte -70000, 10 bytes in
// all. The form is offset, rows, cols, element size and byte order: {2, 1, 2, 2, 0} reads the two
// shorts, and {6, 1, 1, 4, 1} reads the reversed integer in order 1.
TEST_F(FileTest, FixedElementLoadReadsBothByteOrders) {
  write("f.bin",
        std::string("xx") + bytesOf<int16_t>(-2) + bytesOf<int16_t>(300) + bytesOf<int32_t>(-70000, true));
  double out[4];
  int rows = 0, cols = 0;
  const double little[5] = {2, 1, 2, 2, 0};
  ASSERT_EQ(DoLoadBinFile("f.bin", little, out, &rows, &cols), 1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(out[0], -2);
  EXPECT_EQ(out[1], 300);
  const double big[5] = {6, 1, 1, 4, 1};
  ASSERT_EQ(DoLoadBinFile("f.bin", big, out, &rows, &cols), 1);
  EXPECT_EQ(out[0], -70000);
  const struct {
    std::vector<double> form;
    const char* why;
  } refused[] = {{{0, 1, 1, 3, 0}, "the element size is 3, not 2 or 4."},
                 {{0, 1, 1, 2, 2}, "the byte order is 2, not 0 or 1."},
                 {{-1, 1, 1, 2, 0}, "the offset is -1, before the file's start."}};
  for (const auto& r : refused) {
    EXPECT_EQ(DoLoadBinFile("f.bin", r.form.data(), out, &rows, &cols), 0);
    EXPECT_EQ(takeErrors(), err((std::string("invalid form structure: ") + r.why).c_str()));
  }
  // Ten 4-byte elements need 40 bytes from byte 0, and the file has 10.
  const double tooMany[5] = {0, 10, 1, 4, 0};
  EXPECT_EQ(DoLoadBinFile("f.bin", tooMany, out, &rows, &cols), 0);
  EXPECT_EQ(takeErrors(), err("end of file: 10 elements from byte 0 pass the file's end."));
}

// The whole file comes back byte for byte, CRLF included.
TEST_F(FileTest, WholeTextReadAndItsLimit) {
  write("p.txt", "line 1\r\nline 2\n");
  std::string text;
  ASSERT_EQ(DoProgramList("p.txt", text), 1);
  EXPECT_EQ(text, "line 1\r\nline 2\n");
  const int saved = TNumber;
  TNumber = 64;  // 512 bytes: a file of 511 bytes fits with its terminator, 512 do not
  write("p.txt", std::string(511, 'x'));
  EXPECT_EQ(DoProgramList("p.txt", text), 1);
  write("p.txt", std::string(512, 'x'));
  EXPECT_EQ(DoProgramList("p.txt", text), 0);
  TNumber = saved;
  EXPECT_EQ(takeErrors(), err("File is too big.(type)"));
  EXPECT_EQ(DoProgramList("none.txt", text), 0);
  EXPECT_EQ(takeErrors(), err("Can't read file."));
}

// fileAllClose empties an open slot's stream. initFileData does the same for a reopened slot and
// also clears its name.
TEST_F(FileTest, StartUpEmptiesTheSlots) {
  write("a.txt", "a");
  ASSERT_EQ(fileOpen(5, "a.txt", "r"), 1);
  EXPECT_EQ(fileAllClose(), 1);
  EXPECT_EQ(fileData[5].stream, nullptr);
  ASSERT_EQ(fileOpen(5, "a.txt", "r"), 1);
  initFileData();
  EXPECT_EQ(fileData[5].stream, nullptr);
  EXPECT_TRUE(fileData[5].name.empty());
}

// A write to a full disk says the system's reason, whichever writer met it: a real full file
// system, a small tmpfs of the test's own.
TEST_F(FileTest, AWriteToAFullDiskSaysWhy) {
  // A 64 KiB tmpfs is mounted under the test folder; where that cannot be done, the test is
  // skipped with the reason. Each writer produces far more than 64 KiB: 100000 doubles are 800000
  // bytes, the string is 200000 bytes, and the 1000 by 100 table of "65" with its separators is
  // 300000 bytes.
  pravella::test::PrivateMounts mounts;
  const QString disk = dir + QStringLiteral("/full");
  if (!mounts.tmpfs(disk, 64 * 1024)) GTEST_SKIP() << mounts.why().toStdString();
  const std::vector<double> values(100000, 65);
  const std::string line(200000, 'x');
  const struct {
    const char* name;
    const char* mode;
    std::function<int()> write;
  } writers[] = {
      {"fileWrite", "wb", [&] { return fileWriteBinary(0, values.data(), 1, 100000, "Double"); }},
      {"fileWriteString", "w", [&] { return fileWriteString(0, line.c_str()); }},
      {"fileWrite as text", "w", [&] { return fileWriteNvalueWithText(0, values.data(), 1000, 100); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    ASSERT_EQ(fileOpen(0, "full/f.bin", w.mode), 1);
    EXPECT_EQ(w.write(), 0);
    EXPECT_EQ(takeErrors(), err("Can't Write: No space left on device"));
    fileClose(0);
    // The partial file is removed so the next writer starts on an empty disk.
    QFile::remove(dir + QStringLiteral("/full/f.bin"));
  }
}
