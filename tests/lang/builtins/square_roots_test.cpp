// Element-wise sqrt of matrices: roots bit-equal to the C library's wherever the result goes
// (a fresh value, the assigned variable's own block, the argument's block), and a refusal that
// leaves every variable as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "lang/values.h"
#include "lang/variables.h"

namespace {

class SquareRoots : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vkStartUp(), 1); }
  static std::string run(const std::string& program) { return pravella::runVkProgram(program).output(); }
  static std::vector<double> values(const char* name) {
    int index = -1;
    if (!findVariable(name, &index) || index < 0) return {};
    const VariableRecord& v = variableTable[static_cast<std::size_t>(index)];
    const double* p = v.data.cdoubles();
    return std::vector<double>(p, p + static_cast<std::size_t>(v.msize) * v.nsize);
  }
  // Equal bit for bit (a NaN included).
  static bool sameBits(const std::vector<double>& x, const std::vector<double>& y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
  }
  static void expectRootsOf(const std::vector<double>& roots, const std::vector<double>& of) {
    ASSERT_EQ(roots.size(), of.size());
    for (std::size_t i = 0; i < of.size(); ++i)
      ASSERT_EQ(roots[i], std::sqrt(of[i])) << "element " << i << " of " << of.size();
  }
};

TEST_F(SquareRoots, RootsAreTheLibrarysWhereverTheResultGoes) {
  // Sizes about the vector widths and past the size at which the output bypasses the caches;
  // the element limit raised for the largest.
  ASSERT_EQ(run("element(3000000);"), ".OK.\n");
  for (const int n : {1, 3, 4, 5, 7, 8, 9, 13, 64, 65, 1001, 600001, 2000003}) {
    SCOPED_TRACE(n);
    const std::string size = "(1, " + std::to_string(n) + ")";
    ASSERT_EQ(run("b = rand" + size + " * 1e+6; b = b x b;"), ".OK.\n");
    const std::vector<double> b = values("b");
    struct Way {
      const char* name;
      const char* program;
    };
    const Way ways[] = {
        {"into a variable of another size", "c = 0; c = sqrt(b);"},
        {"into the variable's own block", "c = b + 1; c = sqrt(b);"},
        {"into the argument's block", "c = sqrt(b + 0);"},
        {"into the argument itself", "c = b; c = sqrt(c);"},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      ASSERT_EQ(run(way.program), ".OK.\n");
      expectRootsOf(values("c"), b);
      EXPECT_EQ(values("b"), b);
    }
  }
}

TEST_F(SquareRoots, AValueSharedWithAnotherVariableKeepsItsOldValueThere) {
  ASSERT_EQ(run("b = rand(1, 1000) * 9; c = b + 1; d = c; c = sqrt(b);"), ".OK.\n");
  expectRootsOf(values("c"), values("b"));
  ASSERT_EQ(run("e = b + 1;"), ".OK.\n");
  EXPECT_EQ(values("d"), values("e"));
}

TEST_F(SquareRoots, ARefusalLeavesTheAssignedVariableAndTheArgumentAsTheyWere) {
  struct Case {
    const char* name;
    const char* bad;    // one element of b
    const char* shown;  // how the refusal names it
    bool finite;        // refused by the root itself, not as a value that is not finite
  };
  const Case cases[] = {
      {"negative", "-1e-300", "-1e-300", true},
      {"not a number", "(1e+300 * 1e+300) - (1e+300 * 1e+300)", "nan", false},
      {"minus infinity", "-(1e+300 * 1e+300)", "-inf", false},
  };
  for (const int at : {1, 150, 300}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
      std::string literal = "|";
      for (int i = 1; i <= 300; ++i)
        literal += (i > 1 ? ", " : "") + (i == at ? std::string(c.bad) : std::to_string(i));
      ASSERT_EQ(run("b = " + literal + "|; c = b x 2;"), ".OK.\n");
      const std::vector<double> b = values("b"), before = values("c");
      ASSERT_EQ(b.size(), 300u);
      const std::string refusal =
          std::string("...<Error>...") + (c.finite ? "Invalid number.(sqrt)" : "Invalid arguments") +
          ": element " + std::to_string(at) + " of argument 1 is " + c.shown + ", " +
          (c.finite ? "a number with no real square root" : "not a finite number") + ".\n.NO.\n";
      EXPECT_EQ(run("c = sqrt(b);"), refusal);
      EXPECT_EQ(run("c = sqrt(b x 1);"), refusal);
      EXPECT_TRUE(sameBits(values("c"), before));
      EXPECT_TRUE(sameBits(values("b"), b));
      // The language goes on as before.
      EXPECT_EQ(run("sqrt(|4, 9|);"), "    2.0000     3.0000\n.OK.\n");
    }
  }
}

TEST_F(SquareRoots, MinusZeroHasItsOwnRootAndInfinityItself) {
  ASSERT_EQ(run("b = |-0, 4, 1e+300 * 1e+300, 16, 25, 36, 49, 64, 81|; c = sqrt(b);"), ".OK.\n");
  const std::vector<double> c = values("c");
  ASSERT_EQ(c.size(), 9u);
  EXPECT_TRUE(c[0] == 0 && std::signbit(c[0]));
  EXPECT_TRUE(std::isinf(c[2]) && c[2] > 0);
  EXPECT_EQ(c[8], 9.0);
}

}  // namespace
