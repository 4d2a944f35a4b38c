/*
 * Drives the variable records directly, with a hand-built code array run against the fixture's
 * stack, and checks integer assignment, scope levels, type checks, a failed first assignment, the
 * table's limit, its two listings, variable names and file names. Each test pushes a value, runs
 * `name =` through assign, then reads the name back through read, which pushes the value onto the
 * stack. Because a read pushes and nothing pops, the tests put sp back to 0 after reading. A
 * record that fails returns 0 and leaves its message in ResultString.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lang/report.h"
#include "lang_fixture.h"

namespace {

class Variables : public LangTest {
 protected:
  // Runs `name = <top of stack>` through the variable record of its kind.
  int assign(const std::string& name, int kind) {
    // The variable code followed by an "=" operator code is the form that assigns the top of the
    // stack; read below runs the name alone.
    std::vector<vk_Code> code(2);
    code[0].kind = kind;
    code[0].name = name;
    code[1].kind = kCodeOperator;
    code[1].name = "=";
    int pc = 0;
    return run(code, pc);
  }
  int read(const std::string& name, int kind) {
    std::vector<vk_Code> code(1);
    code[0].kind = kind;
    code[0].name = name;
    int pc = 0;
    return run(code, pc);
  }
  // The first code's kind picks the record, and any kind not named here goes to DoGraphVariable.
  int run(std::vector<vk_Code>& code, int& pc) {
    const int n = static_cast<int>(code.size());
    switch (code[0].kind) {
      case kCodeNumVariable:
        return DoNumVariable(n, code.data(), &pc, stack.data(), &sp);
      case kCodeIntVariable:
        return DoIntVariable(n, code.data(), &pc, stack.data(), &sp);
      case kCodeStrVariable:
        return DoStrVariable(n, code.data(), &pc, stack.data(), &sp);
      default:
        return DoGraphVariable(n, code.data(), &pc, stack.data(), &sp);
    }
  }
};

// Truncation goes toward zero, so -2.9 gives -2 and not the -3 a floor would give. Values past the
// 32-bit range stop at its ends: 1e12 gives INT32_MAX and -1e12 gives INT32_MIN. sp at 0 after
// each assignment shows that the assignment took its value off the stack.
TEST_F(Variables, IntegerAssignmentTruncatesTowardZero) {
  const double values[] = {2.9, -2.9, 1e12, -1e12};
  const int32_t expected[] = {2, -2, INT32_MAX, INT32_MIN};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(vkPushScalar(stack.data(), &sp, values[k]), 1);
    ASSERT_EQ(assign("n%", kCodeIntVariable), 1);
    EXPECT_EQ(sp, 0);
    ASSERT_EQ(read("n%", kCodeIntVariable), 1);
    EXPECT_EQ(stack[0].type, kValueInt);
    EXPECT_EQ(stack[0].data.ints()[0], expected[k]) << values[k];
    sp = 0;
  }
}

TEST_F(Variables, ScopeLevelsHideEachOther) {
  ASSERT_EQ(vkPushScalar(stack.data(), &sp, 5), 1);
  ASSERT_EQ(assign("a", kCodeNumVariable), 1);
  // A variable made at level 0 is not found from level 1, and an assignment there makes a second
  // "a" instead of changing the first.
  vk_level = 1;
  EXPECT_EQ(read("a", kCodeNumVariable), 0);
  EXPECT_EQ(ResultString, "...<Error>...Undefined variable.\n");
  ASSERT_EQ(vkPushScalar(stack.data(), &sp, 7), 1);
  ASSERT_EQ(assign("a", kCodeNumVariable), 1);
  ASSERT_EQ(read("a", kCodeNumVariable), 1);
  EXPECT_EQ(stack[0].data.doubles()[0], 7.0);
  sp = 0;
  // Dropping level 1 takes away its "a" (7), and at level 0 the first "a" reads 5 again.
  deleteHighLevelVariable(1);
  vk_level = 0;
  ASSERT_EQ(read("a", kCodeNumVariable), 1);
  EXPECT_EQ(stack[0].data.doubles()[0], 5.0);
}

TEST_F(Variables, TypeChecksOnAssignment) {
  ASSERT_EQ(PushToStack(stack.data(), &sp, "text", kValueString, 4, 0), 1);
  // The refused assignment leaves the string on the stack, which is why the s$ assignment below
  // succeeds without a second push.
  EXPECT_EQ(assign("a", kCodeNumVariable), 0);
  EXPECT_EQ(ResultString, "...<Error>...Invalid data type.\n");
  ASSERT_EQ(assign("s$", kCodeStrVariable), 1);
  ASSERT_EQ(read("s$", kCodeStrVariable), 1);
  EXPECT_STREQ(stack[0].data.chars(), "text");
  sp = 0;
  ResultString.clear();
  // With sp at 0 there is nothing to take, so the assignment fails with its own message.
  EXPECT_EQ(assign("a", kCodeNumVariable), 0);
  EXPECT_EQ(ResultString, "...<Error>...No value to assign.\n");
}

TEST_F(Variables, FailedFirstAssignmentLeavesNothingToRead) {
  const int saved = TNumber;
  // TNumber + 1 rows of 1 column; the vector is twice TNumber long, so it covers them. The message
  // shows TNumber as 1,000,000 here.
  std::vector<int32_t> ints(2 * static_cast<size_t>(TNumber), 1);
  ASSERT_EQ(PushToStack(stack.data(), &sp, ints.data(), kValueInt, TNumber + 1, 1), 1);
  EXPECT_EQ(assign("big", kCodeNumVariable), 0);
  EXPECT_EQ(ResultString,
            "...<Error>...Too big data: a matrix of 1000001 x 1; rows and columns are at most 1000000.\n");
  sp = 0;
  ResultString.clear();
  // The refused matrix leaves no half-made variable behind, and TNumber keeps its value.
  EXPECT_EQ(read("big", kCodeNumVariable), 0);
  EXPECT_EQ(ResultString, "...<Error>...Undefined variable.\n");
  EXPECT_EQ(TNumber, saved);
}

TEST_F(Variables, TableOverflow) {
  int index = 0;
  // Fills every one of the kVariableRecords slots, so the next new name has nowhere to go.
  for (int i = 0; i < kVariableRecords; ++i) ASSERT_EQ(setNewVariable("v" + std::to_string(i), 0, &index), 1);
  EXPECT_EQ(setNewVariable("one_more", 0, &index), 0);
  EXPECT_EQ(ResultString, "...<Error>...Variable table overflow.\n");
  deleteAllVariable();
  // After deleteAllVariable the table is empty again, so the next new variable takes index 0.
  EXPECT_EQ(setNewVariable("again", 0, &index), 1);
  EXPECT_EQ(index, 0);
}

TEST_F(Variables, Listings) {
  std::string text = "old";
  // On an empty table the listing replaces "old" with nothing, and the full view gives only its
  // header.
  listVariableTable(text);
  EXPECT_EQ(text, "");
  showVariableTable(text);
  EXPECT_EQ(text, "  Kind msize nsize level name\n");

  const double m[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(PushToStack(stack.data(), &sp, m, kValueReal, 2, 3), 1);
  ASSERT_EQ(assign("m", kCodeNumVariable), 1);
  ASSERT_EQ(PushToStack(stack.data(), &sp, "abc", kValueString, 3, 0), 1);
  ASSERT_EQ(assign("s$", kCodeStrVariable), 1);
  int index = 0;
  ASSERT_EQ(setNewVariable("r%", kVarInt, &index), 1);
  listVariableTable(text);
  // The 2 x 3 matrix shows sizes 2 and 3, the 3-character string 3 and 0, and r%, which holds no
  // value yet, 0 and 0.
  EXPECT_EQ(text, " 0  0        2        3 m\n 0  1        3        0 s$\n 0  4        0        0 r%\n");
  text.clear();
  showVariableTable(text);
  EXPECT_EQ(text,
            "  Kind msize nsize level name\n"
            "     1     2     3     0 m\n"
            "     1     3     0     0 s$\n"
            "     2     0     0     0 r%\n");
}

TEST_F(Variables, IsVariableNames) {
  // The suffix sets the type: $ gives 5, # gives 20, % gives 30 and a plain name 3. A dot or an
  // empty name is refused.
  struct {
    const char* name;
    bool ok;
    int type;
  } cases[] = {{"a$", true, 5},   {"p#", true, 20}, {"n%", true, 30}, {"a_b", true, 3},
               {"a.b", false, 0}, {"x", true, 3},   {"", false, 0}};
  for (const auto& c : cases) {
    int type = 0;
    EXPECT_EQ(isVariable(c.name, &type), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(type, c.type) << c.name;
    }
  }
  // A 256-character name is refused, and nullptr for the type is accepted when only the answer is
  // wanted.
  EXPECT_FALSE(isVariable(std::string(256, 'a'), nullptr));
}

TEST_F(Variables, FileNamesJoinTheWorkingFolder) {
  std::string out;
  const char* folders[] = {"/tmp/work", "/tmp/work/"};
  // The folder is tried with and without a trailing slash, and both join with exactly one slash.
  // An absolute name is kept as it is.
  for (const char* folder : folders) {
    current_fullPath = folder;
    ASSERT_TRUE(changeFullPath("a.txt", out));
    EXPECT_EQ(out, "/tmp/work/a.txt");
    ASSERT_TRUE(changeFullPath("/etc/b", out));
    EXPECT_EQ(out, "/etc/b");
  }
  EXPECT_FALSE(changeFullPath(std::string(1100, 'x'), out));
  EXPECT_EQ(ResultString, "...<Error>...Too long path name.\n");
  current_fullPath = "/nonexistent-folder-xyz";
  // The open fails in the missing folder, yet NowLoadSaveName still records the joined name.
  EXPECT_EQ(vk_fopen("f.dat", "r"), nullptr);
  EXPECT_EQ(NowLoadSaveName, "/nonexistent-folder-xyz/f.dat");
  // Cleared so that the folder set here does not outlast the test.
  current_fullPath.clear();
}

}  // namespace
