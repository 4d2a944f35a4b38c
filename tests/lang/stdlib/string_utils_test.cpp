// String utilities behind the text built-ins.

#include <cstring>
#include <vector>

#include "lang/stdlib/file_access.h"
#include "lang/stdlib/file_fixture.h"
#include "lang/stdlib/string_utils.h"

// sortStringDirection is shared state set by SortingLines. Resetting it to 0 after each test keeps
// later sorts from running in the reverse direction.
class StringUtils : public FileTest {
  void TearDown() override {
    sortStringDirection = 0;
    FileTest::TearDown();
  }
};

TEST_F(StringUtils, WordsOfACommandLine) {
  std::string w = "old";
  // Empty text is refused. Words split on spaces, tabs and newlines. Asking past the last word, or
  // for word 0, succeeds with an empty word.
  EXPECT_EQ(getCommandNthArg("", 1, w), 0);
  ASSERT_EQ(getCommandNthArg("  cp\tsrc  dst\n", 2, w), 1);
  EXPECT_EQ(w, "src");
  ASSERT_EQ(getCommandNthArg("cp src", 3, w), 1);
  EXPECT_EQ(w, "");
  ASSERT_EQ(getCommandNthArg("cp src", 0, w), 1);
  EXPECT_EQ(w, "");
  EXPECT_EQ(getCommandArgN(" a  b\nc "), 3);
  EXPECT_EQ(getCommandArgN("   "), 0);
}

TEST_F(StringUtils, LinesAndItems) {
  std::string out;
  // Lines split on newlines. Asking past the last line returns 0 and clears out, while an empty
  // middle line succeeds with an empty string.
  EXPECT_EQ(DoGetNthString("a\nb", 2, out), 1);
  EXPECT_EQ(out, "b");
  EXPECT_EQ(DoGetNthString("a\nb\n", 3, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(DoGetNthString("a\n\nc\n", 2, out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(DoGetNthString("a", 0, out), 0);

  ASSERT_EQ(getNtheItemFromString("  x y\t\tz", 3, out), 1);
  EXPECT_EQ(out, "z");
  // Items come from the first line only, so "c" after the newline is not item 3.
  ASSERT_EQ(getNtheItemFromString("a b\nc", 3, out), 1);
  EXPECT_EQ(out, "");
  ASSERT_EQ(getNtheItemFromString("a b\nc", 2, out), 1);
  EXPECT_EQ(out, "b");
  ASSERT_EQ(getNtheItemFromString("a b", 0, out), 1);
  EXPECT_EQ(out, "");
}

TEST_F(StringUtils, TextBetweenTwoWords) {
  std::string out;
  // Each text between a start and an end marker goes on its own line. An unclosed start such as
  // the final "<b>2" adds nothing, and an empty start marker finds nothing.
  ASSERT_EQ(getAllStringWithTwoWord("[a][bc]", "[", "]", out), 1);
  EXPECT_EQ(out, "a\nbc\n");
  ASSERT_EQ(getAllStringWithTwoWord("x\"q\"y", "\"", "\"", out), 1);
  EXPECT_EQ(out, "q\n");
  ASSERT_EQ(getAllStringWithTwoWord("<b>1</b> <b>2", "<b>", "</b>", out), 1);
  EXPECT_EQ(out, "1\n");
  ASSERT_EQ(getAllStringWithTwoWord("abc", "", "c", out), 1);
  EXPECT_EQ(out, "");
  const int saved = TNumber;
  // TNumber bounds the result size. At 8 the 64-character match is too big, and at 64 a
  // 600-character match still is. TNumber is restored afterwards.
  TNumber = 8;
  EXPECT_EQ(getAllStringWithTwoWord("[0123456789012345678901234567890123456789012345678901234567890123]", "[",
                                    "]", out),
            0);
  TNumber = 64;
  EXPECT_EQ(takeErrors(), err("Too big result!"));
  EXPECT_EQ(getAllStringWithTwoWord(("[" + std::string(600, 'x') + "]").c_str(), "[", "]", out), 0);
  TNumber = saved;
  EXPECT_EQ(takeErrors(), err("Too big result!"));
}

TEST_F(StringUtils, SortingLines) {
  std::string out;
  ASSERT_EQ(SortString("b\na", out), 1);
  EXPECT_EQ(out, "a\nb\n");
  ASSERT_EQ(SortString("ab\na\n\xE3\x81\x82\nB\n", out), 1);
  EXPECT_EQ(out, "B\na\nab\n\xE3\x81\x82\n");  // bytes compare unsigned; "a\n" sorts before "ab\n"
  // 1.7 is stored as 1, which reverses the order, and compareString follows it, so "a" now ranks
  // after "b".
  DoSetSortStringDirection(1.7);
  EXPECT_EQ(sortStringDirection, 1);
  ASSERT_EQ(SortString("a\nb\n", out), 1);
  EXPECT_EQ(out, "b\na\n");
  EXPECT_GT(compareString("a\n", "b\n"), 0);
}

TEST_F(StringUtils, NumbersFromText) {
  std::vector<double> out(8, -1);
  int rows = 0, cols = 0;
  // Empty text reads as a 1 x 1 zero. Commas and spaces both separate fields, and CRLF line ends
  // are accepted.
  ASSERT_EQ(ChangeStringToNumValue("", out.data(), &rows, &cols), 1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 1);
  EXPECT_EQ(out[0], 0);
  ASSERT_EQ(ChangeStringToNumValue("1,2\n3,4", out.data(), &rows, &cols), 1);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(out[3], 4);
  ASSERT_EQ(ChangeStringToNumValue("1 2\r\n3 4\r\n", out.data(), &rows, &cols), 1);
  EXPECT_EQ(rows, 2);
  // A string passes one line-end byte at the start of a line, a file two.
  EXPECT_EQ(ChangeStringToNumValue("1 2\n\n3 4\n", out.data(), &rows, &cols), 1);
  EXPECT_EQ(ChangeStringToNumValue("1 2\n\n\n3 4\n", out.data(), &rows, &cols), 0);
  // A second row shorter than the first is refused as a bad structure.
  EXPECT_EQ(ChangeStringToNumValue("1 2\n3\n", out.data(), &rows, &cols), 0);
  EXPECT_EQ(takeErrors(), err("Invalid data structure.") + err("Invalid data structure."));
}

TEST_F(StringUtils, FieldTemplatesAndFileNames) {
  double cols[16];
  // Spaces, underscores and bytes of 128 or more separate fields, and a change of character also
  // starts a new one. Each field is stored as its first and last column, counting from 1: "xxx
  // yy_zz" gives 1–3, 5–6 and 8–9.
  ASSERT_EQ(spritString("xxx yy_zz", cols), 3);
  EXPECT_EQ(std::vector<double>(cols, cols + 6), (std::vector<double>{1, 3, 5, 6, 8, 9}));
  ASSERT_EQ(spritString("aaabbb", cols), 2);
  EXPECT_EQ(std::vector<double>(cols, cols + 4), (std::vector<double>{1, 3, 4, 6}));
  EXPECT_EQ(spritString("  __ \x80\x80", cols), 0);
  EXPECT_EQ(checkChar('_'), 1);
  EXPECT_EQ(checkChar(' '), 1);
  EXPECT_EQ(checkChar(128), 1);
  EXPECT_EQ(checkChar('a'), 0);

  std::string out;
  // Each line is cut to the part after its last slash.
  ASSERT_EQ(DoGetFileNameFromFullPathName("/a/b.txt\n/c/d", out), 1);
  EXPECT_EQ(out, "b.txt\nd");
  ASSERT_EQ(DoGetFileNameFromFullPathName("/a/\n\nplain\n", out), 1);
  EXPECT_EQ(out, "\nplain");
}

TEST_F(StringUtils, ByteRangeOfAFile) {
  write("f.bin", "0123456789");
  std::string out;
  // Bytes from the start offset up to but not including the end offset. The end is clipped to the
  // file size, and an end below the start gives nothing.
  ASSERT_EQ(getFileString("f.bin", 2, 5, out), 1);
  EXPECT_EQ(out, "234");
  ASSERT_EQ(getFileString("f.bin", 8, 20, out), 1);
  EXPECT_EQ(out, "89");
  ASSERT_EQ(getFileString("f.bin", 5, 2, out), 1);
  EXPECT_EQ(out, "");
  // A missing file, a negative start and a span past the bound from TNumber are all refused with
  // 0.
  EXPECT_EQ(getFileString("none", 0, 1, out), 0);
  EXPECT_EQ(getFileString("f.bin", -1, 1, out), 0);
  EXPECT_EQ(getFileString("f.bin", 0, 2 * TNumber * 4, out), 0);
  ASSERT_EQ(getFileString("f.bin", 10, 12, out), 1);  // at the end: nothing more
  EXPECT_EQ(out, "");
  EXPECT_EQ(takeErrors(), "");
  // A start past the file size returns -1 with "end of file", while a start exactly at the size
  // succeeded with nothing.
  EXPECT_EQ(getFileString("f.bin", 11, 12, out), -1);
  EXPECT_EQ(takeErrors(), err("end of file"));
}

TEST_F(StringUtils, LengthPrefixedStringsAndSmallHelpers) {
  unsigned char p[300];
  char c[300];
  // The first byte holds the length, so 255 characters is the most that fits.
  ASSERT_EQ(cToP("Osaka", p), 1);
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(std::memcmp(p + 1, "Osaka", 5), 0);
  ASSERT_EQ(pToC(p, c), 1);
  EXPECT_STREQ(c, "Osaka");
  EXPECT_EQ(cToP(std::string(255, 'a').c_str(), p), 1);
  EXPECT_EQ(cToP(std::string(256, 'a').c_str(), p), 0);  // no length byte can say 256

  std::string folder;
  // An empty folder stays empty. A missing slash is added, and a folder that already ends in one
  // returns 0.
  EXPECT_EQ(addCoronToString(folder), 1);
  EXPECT_EQ(folder, "");
  folder = "data";
  EXPECT_EQ(addCoronToString(folder), 1);
  EXPECT_EQ(folder, "data/");
  EXPECT_EQ(addCoronToString(folder), 0);

  char form[] = "a+b%41%4a%2%zz";
  plustospace(form);
  // Upper- and lower-case hex both decode, as in %41 and %4a. An incomplete %2 and a non-hex %zz
  // stay as they are.
  unescape_url(form);
  EXPECT_STREQ(form, "a bAJ%2%zz");
  EXPECT_EQ(x2c("7e"), '~');

  write("form.txt", "name=x&rest");
  pravella::UniqueFile f = pravella::openLanguageFile("form.txt", "r");
  long budget = 11;
  // The budget drops by every byte read, the '&' included: 11 - 7 = 4. At end of file the word is
  // empty.
  EXPECT_EQ(fmakeword(f.get(), '&', &budget), "name=x");
  EXPECT_EQ(budget, 4);
  EXPECT_EQ(fmakeword(f.get(), '&', &budget), "rest");
  budget = 3;
  EXPECT_EQ(fmakeword(f.get(), '&', &budget), "");
}
