// Sweeps every number of every application command form with values far outside and just
// outside what the windows take (and nan, inf, -inf), each in turn in place of one number of
// an otherwise valid call run as a program: the command must either refuse it naming the
// value, or post it where it lies in the range the command table gives for that number. A
// number a command takes whole, whatever it is, stands in the list below with the reason. The
// windows did nothing for a number outside their range, or took another, and the program went
// on .OK.

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lang/builtins/bridge_fixture.h"
#include "lang/builtins/command_ranges.h"
#include "lang/builtins/command_table.h"
#include "lang/executor.h"
#include "lang/run_state.h"
#include "platform/cformat.h"

namespace {

using pravella::CalForm;

// The numbers a command takes whatever they are, and why.
const std::map<std::string, std::string, std::less<>> kAnyNumber = {
    {"cal_setMemoSelectedRange", "a place or length past the text selects up to its end"},
    {"cal_setDocSelectedRange", "a place or length past the text selects up to its end"},
    {"cal_setAmModeDocSelectedRange", "a place or length past the text selects up to its end"},
    {"cal_setNowValueToSliderButton", "a slider takes any value within the bounds it is given"},
    {"cal_setMaxValueToSliderButton", "a slider's bound is any number"},
    {"cal_setMinValueToSliderButton", "a slider's bound is any number"},
    {"cal_setMinMaxValueToSliderButton", "a slider's bounds are any numbers"},
    {"cal_setMinNowMaxValueToSliderButton", "a slider's bounds and value are any numbers"},
    {"cal_setAmModeButtonStatus", "a switch is on for any number but 0"},
    {"cal_setLocation", "the sun and moon window checks the place itself and names each part it refuses"},
};

struct Swept {
  const char* text;
  const char* shown;
  double value;
};

const Swept kValues[] = {
    {"asin(2)", "nan", NAN},
    {"1e+300 * 1e+300", "inf", INFINITY},
    {"-1e+300 * 1e+300", "-inf", -INFINITY},
    {"1e+300", "1e+300", 1e300},
    {"-1e+300", "-1e+300", -1e300},
    {"4294967308", "4294967308", 4294967308.0},
    {"2000000", "2000000", 2000000},
    {"100000", "100000", 100000},
    {"21", "21", 21},
    {"5", "5", 5},
    {"2", "2", 2},
    {"0.5", "0.5", 0.5},
    {"0", "0", 0},
    {"-0.5", "-0.5", -0.5},
    {"-1", "-1", -1},
    {"-5", "-5", -5},
};

// A call's arguments: strings, or rows of numbers (one number is a row of one).
struct Argument {
  bool isString = false;
  std::vector<double> numbers;
};

// A number each range takes (1 where any is taken).
double takenNumber(std::string_view command, int element) {
  const pravella::CalNumberRange* r = pravella::calNumberRange(command, element);
  if (!r) return 1;
  double v = std::fmin(std::fmax(1.0, r->low), r->high);
  if (r->aboveLow && v <= r->low) v = r->high;
  return v;
}

// The arguments of a valid call of a numeric form, or none for the other forms.
std::vector<Argument> validArguments(const pravella::CalCommand& c) {
  const auto row = [&](int count) {
    Argument a;
    for (int k = 1; k <= count; ++k) a.numbers.push_back(takenNumber(c.name, k));
    return a;
  };
  const Argument text{true, {}};
  switch (c.form) {
    case CalForm::Choice:
    case CalForm::Integer:
    case CalForm::Real:
      return {row(1)};
    case CalForm::Range:
      return {row(2)};
    case CalForm::Vector3:
      return {row(3)};
    case CalForm::TextNumbers:
      return {text, row(c.param)};
    case CalForm::NumberText:
      return {row(1), text};
    case CalForm::Menu3:
      // The memo sheet's menu commands are checked and do nothing, as they always did.
      if (c.special == pravella::CalSpecial::NoEffectMenu3) return {};
      return {row(1), text, text};
    case CalForm::Special:
      if (c.special == pravella::CalSpecial::AddUserMenuItem4) return {text, text, text, row(1)};
      if (c.special == pravella::CalSpecial::SetAmModeButtonTitleX) return {text, text, text, row(5)};
      return {};
    default:
      return {};
  }
}

std::string programOf(const pravella::CalCommand& c, const std::vector<Argument>& args, int position,
                      int element, const char* swept) {
  std::string call = std::string(c.name) + "(";
  for (std::size_t p = 0; p < args.size(); ++p) {
    if (p) call += ", ";
    if (args[p].isString) {
      call += "\"t\"";
      continue;
    }
    const bool row = args[p].numbers.size() > 1;
    if (row) call += "|";
    for (std::size_t e = 0; e < args[p].numbers.size(); ++e) {
      if (e) call += ", ";
      call += static_cast<int>(p) + 1 == position && static_cast<int>(e) + 1 == element
                  ? std::string(swept)
                  : pravella::cformat("%.17g", args[p].numbers[e]);
    }
    if (row) call += "|";
  }
  return call + ");";
}

// Whether a value posted for number `element` lies where the command takes it.
bool inRange(const pravella::CalCommand& c, int element, double v) {
  const bool whole = c.form == CalForm::Integer || c.form == CalForm::NumberText ||
                     c.form == CalForm::Menu3 || c.special == pravella::CalSpecial::AddUserMenuItem4;
  if (whole) v = std::trunc(v);
  if (c.form == CalForm::NumberText || c.form == CalForm::Menu3)
    return v > 0 && (c.strictLimit ? v < c.param : v <= c.param);
  const pravella::CalNumberRange* r = pravella::calNumberRange(c.name, element);
  if (!r) return c.form == CalForm::Choice || kAnyNumber.count(std::string(c.name)) != 0;
  return (r->aboveLow ? v > r->low : v >= r->low) && v <= r->high;
}

// Whether the refusal shows the number as the program gave it.
bool names(const std::string& text, const std::string& shown) {
  for (std::size_t at = text.find(shown); at != std::string::npos; at = text.find(shown, at + 1)) {
    const std::size_t end = at + shown.size();
    const bool before = at == 0 || !(std::isdigit(static_cast<unsigned char>(text[at - 1])) ||
                                     text[at - 1] == '.' || text[at - 1] == '-');
    const bool after = end == text.size() || !(std::isdigit(static_cast<unsigned char>(text[end])) ||
                                               (text[end] == '.' && end + 1 < text.size() &&
                                                std::isdigit(static_cast<unsigned char>(text[end + 1]))));
    if (before && after) return true;
  }
  return false;
}

class CommandNumberSweep : public BridgeTest {};

TEST_F(CommandNumberSweep, EveryRangeNamesACommandWithNumbersThere) {
  for (const pravella::CalNumberRange& r : pravella::calNumberRanges()) {
    SCOPED_TRACE(std::string(r.command));
    bool found = false;
    for (const pravella::CalCommand& c : pravella::calCommandTable())
      if (c.name == r.command && !validArguments(c).empty()) found = true;
    EXPECT_TRUE(found);
    EXPECT_LE(r.low, r.high);
  }
  for (const auto& [name, why] : kAnyNumber) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pravella::calNumberRange(name, 1), nullptr) << "listed with a range too";
  }
}

TEST_F(CommandNumberSweep, EveryNumberIsTakenInItsRangeOrRefusedNamingIt) {
  std::set<std::string> observed;
  std::vector<std::string> faults;
  int calls = 0;
  for (const pravella::CalCommand& c : pravella::calCommandTable()) {
    const std::vector<Argument> args = validArguments(c);
    if (args.empty()) continue;
    const pravella::CalAnswer answer = c.answer;
    if (observed.insert(std::string(c.notification())).second)
      observe(std::string(c.notification()), [answer](const pravella::Notification&) {
        // A question is answered, so that the command ends as it would beside its window.
        if (answer == pravella::CalAnswer::String) pravella::answerString("answer");
        if (answer == pravella::CalAnswer::Number) pravella::answerNumber(1);
      });
    for (int p = 1; p <= static_cast<int>(args.size()); ++p) {
      if (args[p - 1].isString) continue;
      for (int e = 1; e <= static_cast<int>(args[p - 1].numbers.size()); ++e) {
        for (const Swept& v : kValues) {
          const std::string program = programOf(c, args, p, e, v.text);
          ASSERT_EQ(vkStartUp(), 1);
          posted.clear();
          const pravella::VkRunResult r = pravella::runVkProgram(program);
          ++calls;
          if (!r.ok) {
            if (!names(r.text, v.shown))
              faults.push_back(program + " refused without naming " + v.shown + ": " + r.text);
          } else if (posted.empty()) {
            faults.push_back(program + " posted nothing and said .OK.");
          } else if (!inRange(c, e, v.value)) {
            faults.push_back(program + " posted " + posted.back().text +
                             ", a number its window does not take");
          }
        }
      }
    }
  }
  EXPECT_GT(calls, 1000);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

}  // namespace
