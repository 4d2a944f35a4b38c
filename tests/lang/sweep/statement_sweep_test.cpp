// Sweeps the statements that read a number as true or false, or make a whole number of it,
// with values that are not finite, in every form the language runs them in: the records, the
// fast paths of the executor, the compiled loops and module bodies. A condition of nan and nan
// made into a whole number (a "%" variable, one of its elements, a whole-number result, a
// factorial) end the program (in a module, its body) with a reason naming nan; an infinity is
// taken as before (true, the nearest end of the integers); and 2 in the same place runs as it
// always did.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "lang/run_state.h"

namespace {

// A form with V where the value goes.
struct Form {
  const char* what;
  const char* program;
  bool makesWholeNumber;  // else a condition
  // A failure ends a module's body, and its caller goes on after the call, as after any
  // failure in a body.
  bool inModule = false;
};

const Form kForms[] = {
    {"if and else", "if (V) { \"t\"; } else { \"f\"; }", false},
    {"if alone", "s = 0; if (V) s = 1; s;", false},
    {"if of a variable", "x = V; if (x) { \"t\"; }", false},
    {"if of a matrix's first element", "if (|V, 0|) { \"t\"; }", false},
    {"if in a module", "module cond(x) { r = 0; if (x) { r = 1; } return(r); } cond(V);", false, true},
    {"while", "i = 0; while (V) { i = i + 1; if (i > 2) break; } i;", false},
    {"while in a module",
     "module loops(x) { r = 0; while (x) { r = r + 1; if (r > 2) break; } return(r); } loops(V);", false,
     true},
    {"for", "n = 0; for (i = 0; V; i++) { n = n + 1; if (n > 2) break; } n;", false},
    {"if in a compiled loop", "s = 0; for (i = 1; i <= 3; i++) { if (V) { s = s + 1; } } s;", false},
    {"if in a while loop", "s = 0; i = 0; while (i < 3) { i = i + 1; if (V + 0 * i) { s = s + 1; } } s;",
     false},
    {"if of a sum in a loop", "s = 0; for (i = 1; i <= 3; i++) { if (i * V) { s = s + 1; } } s;", false},
    {"a whole-number variable", "a% = V; a%;", true},
    {"a whole-number variable's row", "a% = |1, V|; a%;", true},
    {"a whole-number variable's matrix", "a% = |1, 2| |V, 4|; a%;", true},
    {"an element of a whole-number variable", "a% = |1, 2|; a%[1, 2] = V; a%;", true},
    {"a whole number plus", "b% = 2; b% + V;", true},
    {"plus a whole number", "b% = 2; V + b%;", true},
    {"a whole number minus", "b% = 2; b% - V;", true},
    {"a whole number times", "b% = 2; b% * V;", true},
    {"a whole number over", "b% = 2; b% / V;", true},
    {"a whole-number row plus", "b% = |1, 2|; b% + |V, 1|;", true},
    {"a whole-number product", "b% = |1, 2|; b% * |V| |1|;", true},
    {"a factorial", "(V)!;", true},
    {"a factorial of a row", "x = |2, V|; x!;", true},
};

struct Value {
  const char* text;
  const char* shown;
};

const Value kNotFinite[] = {{"asin(2)", "nan"}, {"1e+300 * 1e+300", "inf"}, {"-1e+300 * 1e+300", "-inf"}};

std::string with(const char* program, const char* value) {
  std::string s = program;
  for (std::size_t at = s.find('V'); at != std::string::npos; at = s.find('V', at + 1)) {
    s.replace(at, 1, std::string("(") + value + ")");
    at += std::string(value).size();
  }
  return s;
}

pravella::VkRunResult run(const std::string& program) {
  EXPECT_EQ(vkStartUp(), 1);
  pravella::VkRunResult r = pravella::runVkProgram(program);
  vkSetButtonDown(false);
  return r;
}

TEST(StatementSweep, EveryFormRunsWithAFiniteValue) {
  for (const Form& f : kForms) {
    const pravella::VkRunResult r = run(with(f.program, "2"));
    EXPECT_TRUE(r.ok) << f.what << ": " << r.text;
  }
}

TEST(StatementSweep, NanEndsTheProgramNamingItInEveryForm) {
  for (const Form& f : kForms) {
    const std::string program = with(f.program, kNotFinite[0].text);
    const pravella::VkRunResult r = run(program);
    SCOPED_TRACE(std::string(f.what) + ": " + program);
    EXPECT_EQ(r.ok, f.inModule) << r.text;
    const std::string reason =
        f.makesWholeNumber ? "a whole number cannot hold it" : "neither true nor false";
    EXPECT_NE(r.text.find("nan, not a number"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(reason), std::string::npos) << r.text;
  }
}

TEST(StatementSweep, AnInfinityIsTakenAsBefore) {
  for (const Form& f : kForms) {
    // An infinity has no factorial to count to (the factorial of a number past 170 is inf).
    for (const Value& v : {kNotFinite[1], kNotFinite[2]}) {
      const std::string program = with(f.program, v.text);
      const pravella::VkRunResult r = run(program);
      SCOPED_TRACE(std::string(f.what) + ": " + program);
      EXPECT_TRUE(r.ok) << r.text;
    }
  }
}

}  // namespace
