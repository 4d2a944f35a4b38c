/*
 * Tests the fixture's calculation stack: pushes through vkPushScalar and PushToStack, pops through
 * PopFromStack, and the error lines these write into ResultString. Cases reset ResultString and sp
 * themselves, because both persist across calls within a test. In the size cases a refused push
 * leaves sp at 0, and error_disp adds nothing when the result text has no room for the line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/report.h"
#include "lang_fixture.h"

namespace {

using Stack = LangTest;

TEST_F(Stack, NineHundredNinetyNinePushesThenOverflow) {
  // 999 pushes succeed without an error line; the next one fails with the overflow message.
  for (int i = 0; i < 999; ++i) ASSERT_EQ(vkPushScalar(stack.data(), &sp, i), 1) << i;
  EXPECT_EQ(ResultString, "");
  EXPECT_EQ(vkPushScalar(stack.data(), &sp, 1), 0);
  EXPECT_EQ(ResultString, "...<Error>...Calclation stack overflow.\n");
  // A push on a full stack never writes past it.
  ResultString.clear();
  EXPECT_EQ(vkPushScalar(stack.data(), &sp, 1), 0);
  EXPECT_EQ(ResultString, "...<Error>...Calclation stack overflow.\n");
}

TEST_F(Stack, SizeLimitsAndMessages) {
  std::vector<double> big(static_cast<size_t>(TNumber) + 1, 1.0);
  // Each case gives type, sizes, the expected result and the message without its prefix. Reals
  // allow TNumber per dimension. Ints allow 2*TNumber per dimension but also 2*TNumber elements in
  // all, so 2000 x 1001 = 2002000 is refused. Negative sizes fail allocation, and pictures of size
  // 0 or past 8*TNumber are refused.
  struct Case {
    int type, msize, nsize, ok;
    const char* message;
  } cases[] = {
      {kValueReal, TNumber, 1, 1, ""},
      {kValueReal, TNumber + 1, 1, 0,
       "Too big data: a matrix of 1000001 x 1; rows and columns are at most 1000000."},
      {kValueInt, 2 * TNumber, 1, 1, ""},
      {kValueInt, 2 * TNumber + 1, 1, 0,
       "Too big data: a matrix of 2000001 x 1; rows and columns are at most 2000000."},
      {kValueInt, 2000, 1001, 0,
       "Too big data: a matrix of 2000 x 1001 has 2002000 elements; an integer value holds at most 2000000."},
      {kValueReal, -1, 1, 0, "(-)Memory allocation error."},
      {kValueInt, 2, -3, 0, "(-)Memory allocation error."},
      {kValuePicture, 0, 0, 0, "Too Big Picture (at push into the stack)."},
      {kValuePicture, 8 * TNumber + 1, 0, 0, "Too Big Picture (at push into the stack)."},
      {kValuePicture, 16, 0, 1, ""},
      {7, 1, 1, 0, "Unknown type of data (stack)."},
  };
  // Long enough for the largest accepted int case; the values themselves do not matter.
  std::vector<double> data(2 * static_cast<size_t>(TNumber) + 2, 0.5);
  for (const Case& c : cases) {
    ResultString.clear();
    sp = 0;
    EXPECT_EQ(PushToStack(stack.data(), &sp, data.data(), c.type, c.msize, c.nsize), c.ok) << c.message;
    EXPECT_EQ(ResultString, c.ok ? "" : std::string("...<Error>...") + c.message + "\n");
    EXPECT_EQ(sp, c.ok ? 1 : 0);
  }
}

TEST_F(Stack, PopCopiesAndEmptyPopFails) {
  const double m[6] = {1, 2, 3, 4, 5, 6};
  // The string is pushed last so it pops first; each pop copies into the given buffer and reports
  // type and dimensions.
  ASSERT_EQ(PushToStack(stack.data(), &sp, m, kValueReal, 2, 3), 1);
  ASSERT_EQ(PushToStack(stack.data(), &sp, "hello", kValueString, 5, 0), 1);
  int type = 0, ms = 0, ns = 0;
  ASSERT_EQ(PopFromStack(stack.data(), &sp, vk_ta, &type, &ms, &ns), 1);
  EXPECT_EQ(type, kValueString);
  EXPECT_EQ(ms, 5);
  // STREQ passes only if the copied string is NUL-terminated.
  EXPECT_STREQ(reinterpret_cast<const char*>(vk_ta), "hello");
  ASSERT_EQ(PopFromStack(stack.data(), &sp, vk_tb, &type, &ms, &ns), 1);
  EXPECT_EQ(type, kValueReal);
  EXPECT_EQ(ms, 2);
  EXPECT_EQ(ns, 3);
  // Index 5 is the last of the 2 x 3 elements, so the whole matrix was copied.
  EXPECT_EQ(vk_tb[5], 6.0);
  // A pop from the empty stack fails, keeps sp at 0 and writes the stack error.
  EXPECT_EQ(PopFromStack(stack.data(), &sp, vk_ta, &type, &ms, &ns), 0);
  EXPECT_EQ(sp, 0);
  EXPECT_EQ(ResultString, "...<Error>...Stack (calc)\n");
}

TEST_F(Stack, StringLongerThanScratchBufferIsRefused) {
  // A string of 8*TNumber characters is refused while one character fewer is accepted; the length
  // is taken from the text, since msize is passed as 0.
  std::string longText(static_cast<size_t>(TNumber) * 8, 'a');
  EXPECT_EQ(PushToStack(stack.data(), &sp, longText.c_str(), kValueString, 0, 0), 0);
  EXPECT_EQ(ResultString, "...<Error>...Too long string.\n");
  longText.pop_back();
  ResultString.clear();
  EXPECT_EQ(PushToStack(stack.data(), &sp, longText.c_str(), kValueString, 0, 0), 1);
}

TEST_F(Stack, ErrorLineIsDroppedWhenResultTextIsFull) {
  // Only ten characters are left, fewer than the error line needs, so error_disp returns 0 and
  // leaves the text unchanged.
  ResultString.assign(vkResultTextLimit() - 10, 'x');
  EXPECT_EQ(error_disp("Stack (calc)"), 0);
  EXPECT_EQ(ResultString.size(), vkResultTextLimit() - 10);
}

}  // namespace
