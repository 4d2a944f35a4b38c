/*
 * Tests the interpreter's executor and its function dispatch. It runs hand-built code records
 * through Keisan, DoOperator and DoFunction against the LangTest fixture's stack and sp, and runs
 * whole programs through pravella::runVkProgram, checking their text. Error lines are appended to
 * ResultString, so tests clear it between cases that check it. The probe test swaps the built-in
 * seam for its own dispatcher and registers the real one again before its first expectation. The
 * button tests reset vkButtonDownSinceMs after each run so later tests are not broken.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "lang/builtin_seam.h"
#include "lang/builtins/dispatch.h"
#include "lang/executor.h"
#include "lang/modules.h"
#include "lang/operators.h"
#include "lang/report.h"
#include "lang_fixture.h"
#include "support/console_capture.h"

namespace {

class Executor : public LangTest {
 protected:
  // Builds a code record with only kind, name and number set; the tests rely on the other fields
  // of vk_Code keeping their defaults.
  vk_Code rec(int kind, const std::string& name, double number = 0) {
    vk_Code r;
    r.kind = kind;
    r.name = name;
    r.number = number;
    return r;
  }
};

TEST_F(Executor, UnknownKindsAreSkippedAndInvalidFails) {
  // The records of kinds 7 and 8 are passed over, so only the number and the display operator act:
  // four records in, and 1 is printed with four decimals.
  VkCodeArray code = {rec(kCodeNumber, "1", 1), rec(7, "x"), rec(8, "y"), rec(kCodeOperator, ";")};
  EXPECT_EQ(Keisan(4, code.data(), nullptr, nullptr), 1);
  EXPECT_EQ(ResultString, "    1.0000\n");
  ResultString.clear();
  // A kCodeInvalid record is not skipped like the unknown kinds: the run returns 0 and writes the
  // error line.
  VkCodeArray bad = {rec(kCodeInvalid, "")};
  EXPECT_EQ(Keisan(1, bad.data(), nullptr, nullptr), 0);
  EXPECT_EQ(ResultString, "...<Error>...Unknown instruction.\n");
}

TEST_F(Executor, KeisanHandsOverASingleValue) {
  VkCodeArray code = {rec(kCodeNumber, "7", 7)};
  // When a stack and sp are given, the value stays on the caller's stack instead of being
  // displayed, leaving exactly one entry.
  EXPECT_EQ(Keisan(1, code.data(), stack.data(), &sp), 1);
  ASSERT_EQ(sp, 1);
  EXPECT_EQ(stack[0].data.doubles()[0], 7.0);
  // Two bare values still hand over only one entry, so sp is 1 after the run, not 2.
  VkCodeArray two = {rec(kCodeNumber, "7", 7), rec(kCodeNumber, "8", 8)};
  EXPECT_EQ(Keisan(2, two.data(), stack.data(), &sp), 1);
  EXPECT_EQ(sp, 1);
}

TEST_F(Executor, DisplayNeedsExactlyOneValue) {
  // With two values on the stack, ';' returns 1 but neither prints nor pops, since it displays
  // only when exactly one value is there.
  ASSERT_EQ(vkPushScalar(stack.data(), &sp, 1), 1);
  ASSERT_EQ(vkPushScalar(stack.data(), &sp, 2), 1);
  VkCodeArray code = {rec(kCodeOperator, ";")};
  int pc = 0;
  EXPECT_EQ(DoOperator(1, code.data(), &pc, stack.data(), &sp), 1);
  EXPECT_EQ(sp, 2);
  EXPECT_EQ(ResultString, "");
}

TEST_F(Executor, EmptyMatrixDisplaysNothing) {
  // A 0 x 0 and a 3 x 0 real matrix both succeed and add no text.
  EXPECT_EQ(DispData(vk_ta, kValueReal, 0, 0), 1);
  EXPECT_EQ(DispData(vk_ta, kValueReal, 3, 0), 1);
  EXPECT_EQ(ResultString, "");
}

TEST_F(Executor, DisplayThatDoesNotFitEndsWithTheReason) {
  // This leaves 5 characters before the room kept for the reason. The value's text "    1.0000\n"
  // has 11, so DispData returns 0 and appends the error line starting exactly at offset full.
  const size_t full = vkResultTextLimit() - kResultReasonRoom - 5;
  ResultString.assign(full, 'x');
  const double v = 1.0;
  EXPECT_EQ(DispData(&v, kValueReal, 1, 1), 0);
  ASSERT_GT(ResultString.size(), full);
  EXPECT_EQ(ResultString.substr(full, 29), "...<Error>...Output too long:");
  // The next program run still succeeds after the text was filled.
  const pravella::VkRunResult r = pravella::runVkProgram("1;");
  EXPECT_TRUE(r.ok);
}

TEST_F(Executor, HeldButtonBreaksTheRun) {
  // The button counts as held since five seconds ago, so the endless loop must stop with the break
  // message; the time is cleared straight after the run.
  vkButtonDownSinceMs.store(vkSteadyMillis() - 5000);
  const pravella::VkRunResult r = pravella::runVkProgram("i = 0; while (1) i = i + 1;");
  vkButtonDownSinceMs.store(0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "...<Error>...**** BREAK *****\n");
}

TEST_F(Executor, ReleasedButtonLetsTheRunGoOn) {
  // The button is down when the run starts and released by another thread after 100 ms. The run
  // goes on to print 1+2+3 = 6, and join comes before the checks so the button is up by then.
  vkSetButtonDown(true);
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vkSetButtonDown(false);
  });
  const pravella::VkRunResult r = pravella::runVkProgram("s = 0; for (i = 1; i <= 3; i++) s = s + i; s;");
  release.join();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "    6.0000\n");
}

// Where a variable's value lives.
const unsigned char* storageOf(const char* name) {
  // Returns the variable's data buffer, or nullptr when findVariable does not find the name;
  // comparing these pointers shows whether an assignment reused storage.
  int i = -1;
  return findVariable(name, &i) ? variableTable[i].data.cdata() : nullptr;
}

TEST_F(Executor, AResultGoesIntoTheStorageOfTheVariableItIsAssignedToWhenNothingElseHoldsIt) {
  // Sets up matrices a, b, c and the integer values i% and j%, then records the buffers of c and
  // i% for comparison.
  ASSERT_TRUE(pravella::runVkProgram("a = even(100, 10); b = a + 1; c = a x b; i% = a; j% = i% + 1;").ok);
  const unsigned char* c = storageOf("c");
  const unsigned char* i = storageOf("i%");
  // Each statement gives c a result that nothing else holds and that does not read c, so the
  // result must land in c's existing buffer.
  for (const char* statement : {"c = a x b;", "c = a + b;", "c = b ^ 2;", "c = a - 1;"}) {
    ASSERT_TRUE(pravella::runVkProgram(statement).ok);
    EXPECT_EQ(storageOf("c"), c) << statement;
  }
  // The same reuse holds for an integer variable assigned a product of another.
  ASSERT_TRUE(pravella::runVkProgram("i% = j% x 3;").ok);
  EXPECT_EQ(storageOf("i%"), i);
  // Held elsewhere too, or read by the statement: the holder keeps the old value.
  ASSERT_TRUE(pravella::runVkProgram("d = c; c = a x b;").ok);
  // d now holds c's old buffer, so the new product must go into fresh storage for c, and d keeps
  // the old value.
  EXPECT_EQ(storageOf("d"), c);
  EXPECT_NE(storageOf("c"), c);
  // The last loop statement left c = a - 1 and d took it, so d - (a - 1) is all zeros and the sum
  // of its squares prints 0.
  EXPECT_EQ(pravella::runVkProgram("e = d - (a - 1); sum(sum(e x e));").output(), "    0.0000\n.OK.\n");
}

}  // namespace

namespace {

class Dispatch : public LangTest {
 protected:
  // Runs one function record of the given name and argument count through DoFunction at pc 0,
  // against whatever the test has pushed.
  int call(const std::string& name, int argc) {
    VkCodeArray code(1);
    code[0].kind = kCodeFunction;
    code[0].name = name;
    code[0].argc = argc;
    int pc = 0;
    return DoFunction(1, code.data(), &pc, stack.data(), &sp);
  }
};

// An empty name or one starting with an underscore or a digit gets "Unknown Function!".
// Well-formed names that no function answers to, including bare prefixes and a capitalised Msize,
// get "Unknown function." instead.
TEST_F(Dispatch, RoutesByPrefixAndFirstLetter) {
  struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"_abc", "Unknown Function!"}, {"9x", "Unknown Function!"},    {"", "Unknown Function!"},
      {"ma", "Unknown function."},   {"pv_", "Unknown function."},   {"cal_", "Unknown function."},
      {"usr_", "Unknown function."}, {"Msize", "Unknown function."}, {"maz", "Unknown function."},
  };
  for (const auto& c : cases) {
    ResultString.clear();
    EXPECT_EQ(call(c.name, 1), 0) << c.name;
    EXPECT_EQ(ResultString, std::string("...<Error>...") + c.message + "\n") << c.name;
  }
}

TEST_F(Dispatch, MsizeAndNsizeTakeAnyValue) {
  // msize of a three-character string is 3 and nsize is 0, so both accept a string and report its
  // pushed sizes; sp is reset in between so each call sees only its own argument at stack[0].
  ASSERT_EQ(PushToStack(stack.data(), &sp, "abc", kValueString, 3, 0), 1);
  ASSERT_EQ(call("msize", 1), 1);
  EXPECT_EQ(stack[0].data.doubles()[0], 3.0);
  sp = 0;
  ASSERT_EQ(PushToStack(stack.data(), &sp, "abc", kValueString, 3, 0), 1);
  ASSERT_EQ(call("nsize", 1), 1);
  EXPECT_EQ(stack[0].data.doubles()[0], 0.0);
}

TEST_F(Dispatch, FailedRedefinitionLeavesNoModule) {
  // f3 is defined and called, and a second definition of f3 with no parameters then fails. After
  // that no module f3 is left, not even the first one, and a call reports it unknown.
  EXPECT_TRUE(pravella::runVkProgram("module f3(x) { \"first\"; } f3(1);").ok);
  EXPECT_FALSE(pravella::runVkProgram("module f3() { 1; }").ok);
  int slot = 0;
  EXPECT_EQ(findModule("f3", &slot), 0);
  const pravella::VkRunResult r = pravella::runVkProgram("f3(1);");
  EXPECT_EQ(r.text, "...<Error>...Unknown function.\n");
}

// The console names the module being loaded whole, refused or not.
TEST_F(Dispatch, TheConsoleNamesTheModuleWhole) {
  // Names that begin with the keywords for and while are among them; each must appear whole inside
  // the brackets of the loading line.
  for (const char* name : {"forward", "format", "whiler", "chain"}) {
    const pravella::test::ConsoleCapture console;
    pravella::runVkProgram(std::string("module ") + name + "(x) { x; }");
    EXPECT_NE(console.text().find(std::string("Loading Module [") + name + "]\n"), std::string::npos)
        << console.text();
  }
}

TEST_F(Dispatch, ModulesAndTopLevelVariablesLastBetweenRuns) {
  // The module twice and the variable k are defined in one run and used by the next, giving 2 x 4
  // = 8.
  EXPECT_TRUE(pravella::runVkProgram("module twice(x) { return(2 * x); } k = 4;").ok);
  const pravella::VkRunResult r = pravella::runVkProgram("twice(k);");
  EXPECT_EQ(r.output(), "    8.0000\n.OK.\n");
}

// A body's call finds its built-in once; a module of that name defined afterwards still takes
// the call, and the built-in does again once the module is deleted.
TEST_F(Dispatch, AModuleDefinedAfterABodyFoundItsBuiltInTakesTheCall) {
  // root4's body calls the built-in sqrt; 16 gives 4 both times. A module named sqrt defined later
  // then takes the call (16 + 1000 = 1016). Once it is deleted, the built-in answers again with 4.
  EXPECT_EQ(pravella::runVkProgram("module root4(x) { return(sqrt(x)); } root4(16); root4(16);").output(),
            "    4.0000\n    4.0000\n.OK.\n");
  EXPECT_TRUE(pravella::runVkProgram("module sqrt(x) { return(x + 1000); }").ok);
  EXPECT_EQ(pravella::runVkProgram("root4(16);").output(), " 1016.0000\n.OK.\n");
  EXPECT_TRUE(pravella::runVkProgram("deleteModule(\"sqrt\");").ok);
  EXPECT_EQ(pravella::runVkProgram("root4(16);").output(), "    4.0000\n.OK.\n");
}

TEST_F(Dispatch, AliasNamesABuiltinOrAModule) {
  // sz resolves to the built-in msize, giving 4 for "abcd", and tw to the module twice2 defined in
  // the same program, giving 2 x 3 = 6.
  fncAliasTable[0] = {"sz", "msize"};
  fncAliasTable[1] = {"tw", "twice2"};
  EXPECT_EQ(pravella::runVkProgram("module twice2(x) { return(2 * x); } sz(\"abcd\"); tw(3);").output(),
            "    4.0000\n    6.0000\n.OK.\n");
}

}  // namespace

namespace {

// A built-in that comes to a NaN of its own making and converts it, as one whose arithmetic went
// wrong would; and one that runs a program (whose operators convert as any program's do).
double madeNaN() {
  // volatile keeps 0/0 from being folded at compile time, so the NaN is made at run time.
  volatile double zero = 0;
  return zero / zero;
}
// Each probe pushes one conversion's result; a refused conversion fails the run with the reason
// the test checks.
int convertsNaN(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return vkPushScalar(stack, sp, vkTruncToInt(madeNaN()));
}
int convertsOutOfRange(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // The value lies past INT32_MAX, so a refusing conversion names it in the error.
  return vkPushScalar(stack, sp, vkTruncToInt(4294967308.0));
}
int convertsInfinity(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  volatile double big = 1e300;
  // -big * big overflows to negative infinity at run time.
  return vkPushScalar(stack, sp, vkTruncToInt(-big * big));
}
// The saturating cut a built-in asks for by name, and the truth of a condition.
int clampsOnPurpose(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Pushes 1 only if every check holds: clamping saturates at the int32 ends, vkTruth counts huge
  // and infinite values as true and 0.5 as false, and -7.9 clamps toward zero to -7.
  return vkPushScalar(stack, sp,
                      vkClampToInt(1e300) == INT32_MAX && vkClampToInt(-1e300) == INT32_MIN && vkTruth(1e300) &&
                          vkTruth(-1e300 * 1e300) && !vkTruth(0.5) && vkClampToInt(-7.9) == -7);
}
int clampsNaN(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return vkPushScalar(stack, sp, vkClampToInt(madeNaN()));
}
int runsAProgram(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Runs a nested one-record program, then pushes whether vkConversionsRefuse is on again after
  // it; the test expects 1.
  VkCodeArray code(1);
  code[0].kind = kCodeNumber;
  code[0].number = vkTruncToInt(2.9);
  const bool nested = Keisan(1, code.data(), nullptr, nullptr) == 1;
  return nested && vkPushScalar(stack, sp, vkConversionsRefuse ? 1 : 0);
}
int probeBuiltin(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const std::string& name = code[*pc].name;
  *sp -= code[*pc].argc;  // the argument only names the call
  // The probe names are told apart by exact match; any other name returns 0 without pushing.
  if (name == "nanProbe") return convertsNaN(count, code, pc, stack, sp);
  if (name == "rangeProbe") return convertsOutOfRange(count, code, pc, stack, sp);
  if (name == "infProbe") return convertsInfinity(count, code, pc, stack, sp);
  if (name == "clampProbe") return clampsOnPurpose(count, code, pc, stack, sp);
  if (name == "clampNaNProbe") return clampsNaN(count, code, pc, stack, sp);
  if (name == "nestedProbe") return runsAProgram(count, code, pc, stack, sp);
  return 0;
}

}  // namespace

TEST_F(Executor, AValueWithNoWholeNumberABuiltInConvertsFailsItWithTheReason) {
  // The real seam is kept so it can be registered again before any check runs; only callFunction
  // is set on the probe seam.
  const VkBuiltinSeam real = vkBuiltins();
  VkBuiltinSeam probes;
  probes.callFunction = probeBuiltin;
  vkRegisterBuiltins(probes);
  const pravella::VkRunResult nan = pravella::runVkProgram("nanProbe(1);");
  const pravella::VkRunResult range = pravella::runVkProgram("rangeProbe(1);");
  const pravella::VkRunResult inf = pravella::runVkProgram("infProbe(1);");
  const pravella::VkRunResult clamp = pravella::runVkProgram("clampProbe(1);");
  const pravella::VkRunResult clampNaN = pravella::runVkProgram("clampNaNProbe(1);");
  const pravella::VkRunResult nested = pravella::runVkProgram("nestedProbe(1);");
  vkRegisterBuiltins(real);
  EXPECT_EQ(nan.output(),
            "...<Error>...Invalid arguments: nanProbe came to a value that is not a number (nan) where it needs a "
            "whole number.\n.NO.\n");
  // Past the ints a conversion is refused too, naming the value, unless the built-in clamps on
  // purpose; nan has no side to clamp to.
  EXPECT_EQ(range.output(),
            "...<Error>...Invalid arguments: rangeProbe came to 4294967308 where it needs a whole number from "
            "-2147483648 to 2147483647.\n.NO.\n");
  EXPECT_EQ(inf.output(),
            "...<Error>...Invalid arguments: infProbe came to -inf where it needs a whole number from "
            "-2147483648 to 2147483647.\n.NO.\n");
  EXPECT_EQ(clamp.output(), "    1.0000\n.OK.\n");
  EXPECT_EQ(clampNaN.output(),
            "...<Error>...Invalid arguments: clampNaNProbe came to a value that is not a number (nan) where it "
            "needs a whole number.\n.NO.\n");
  // On while the built-in runs, also after a program it ran (which turns it off for itself),
  // and off again once the built-in returns.
  EXPECT_EQ(nested.output(), "    1.0000\n.OK.\n");
  // Outside a built-in, conversions do not refuse and vkTruncToInt saturates instead: NaN gives 0,
  // out-of-range values give the nearest int32 end, and fractions are cut toward zero.
  EXPECT_FALSE(vkConversionsRefuse);
  EXPECT_EQ(vkTruncToInt(madeNaN()), 0);
  EXPECT_EQ(vkTruncToInt(1e300), INT32_MAX);
  EXPECT_EQ(vkTruncToInt(-2147483648.9), INT32_MIN);
  EXPECT_EQ(vkTruncToInt(2147483647.9), INT32_MAX);
  EXPECT_EQ(vkTruncToInt(-7.9), -7);
}
