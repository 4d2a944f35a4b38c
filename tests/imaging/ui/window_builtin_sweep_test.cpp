// The value sweeps of the built-ins that need a window to reach their numbers: the movie
// builder and the picture windows. Each call below is made after its setup
// with each swept value in place of each argument, and of each number of an argument written
// as a matrix; the windows are closed after each. The rules are the language sweep's: a value
// that is not finite is refused naming it or shows in the result; a whole number past the
// 32-bit integers, or a value outside what a built-in takes (-1, -0.5, 0), is answered or
// refused naming it. A refusal that names nothing stands only where the same call with 2 in
// the value's place is refused too (then it is about something else).
//
// Left out, with the reason: the GL plots and rotations (setObjectRotation, setWorldRotation,
// the *_GL plots) need a GL context, which the offscreen platform does not give: their values
// are swept through the GL view's own tests on the X display. densityPlotEdit, grEdit and
// getPictPoints wait for the user's edit or clicks before they answer. The ma* built-ins that
// take numbers (maSetMovieCurrentTime, the maCaptureMovieImage forms) answer "No Image Data"
// until the movie window has decoded its frames, which a call right after opening it finds
// not yet done: they need a wait of their own per call, not written yet.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/ui/imaging_window_manager.h"
#include "imaging/ui/sub_window_list.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"

namespace {

struct SweptValue {
  const char* text;
  const char* shown;
  const char* twin;
};

enum class Kind { NotFinite, OutOfRange, OutOfDomain };

struct KindValues {
  Kind kind;
  std::vector<SweptValue> values;
};

const KindValues kKinds[] = {
    {Kind::NotFinite, {{"asin(2)", "nan", "2"}, {"1e+300 * 1e+300", "inf", "2"}, {"-1e+300 * 1e+300", "-inf", "2"}}},
    {Kind::OutOfRange, {{"4294967308", "4294967308", "2"}, {"-4294967308", "-4294967308", "-2"}, {"1e+300", "1e+300", "2"}}},
    {Kind::OutOfDomain, {{"-1", "-1", "2"}, {"-0.5", "-0.5", "2"}, {"0", "0", "2"}}},
};

// A call after its setup. Each call as written answers .OK. (CallsAsWrittenAnswer).
struct WindowCall {
  std::string_view setup;
  std::string_view call;  // name(arguments)
};

constexpr std::string_view kBuilder = "movie_create(0); p# = densityPlot(|0, 1| |1, 0|);";
constexpr std::string_view kPicture = "p# = densityPlot(|0, 1| |1, 0|);";

const WindowCall kCalls[] = {
    {"", "movie_create(0)"},
    {kBuilder, "movie_addImage(p#, 0.5)"},
    {kBuilder, "movie_pasteImage(p#, 0.5)"},
    {kBuilder, "movie_setRate(0.5)"},
    {kBuilder, "movie_addImage(p#, 0.5); movie_resizeWithMagnification(2)"},
    {kBuilder, "movie_setLoopMode(1)"},
    {kBuilder, "movie_playsSelectionOnly(1)"},
    {kBuilder, "movie_setPlaysEveryFrame(1)"},
    {kPicture, "openPictWindow(p#, \"P\")"},
    {kPicture, "showPicture(p#, \"P\")"},
    {kPicture, "pictToWin(p#, \"P\")"},
};

std::string replaced(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The arguments of the last call of `call` (name(a, b)), split at the commas outside strings,
// brackets and matrices, with where they begin.
struct Arguments {
  std::string head;  // up to and with the last call's "("
  std::vector<std::string> list;
};

Arguments argumentsOf(const std::string& call) {
  const std::size_t last = call.rfind("; ");
  const std::size_t open = call.find('(', last == std::string::npos ? 0 : last + 2);
  Arguments a{call.substr(0, open + 1), {""}};
  bool quoted = false;
  int depth = 0, bars = 0;
  for (std::size_t i = open + 1; i + 1 < call.size(); ++i) {
    const char c = call[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && c == '|') ++bars;
    if (!quoted && depth == 0 && bars % 2 == 0 && c == ',') {
      a.list.emplace_back();
      ++i;  // the space after the comma
      continue;
    }
    a.list.back() += c;
  }
  return a;
}

std::string callOf(const Arguments& a, const std::vector<std::string>& list) {
  std::string text = a.head;
  for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + list[i];
  return text + ")";
}

// The places of the numbers of an argument written as a matrix.
std::vector<std::pair<std::size_t, std::size_t>> numbersOf(const std::string& argument) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (argument.empty() || argument[0] != '|') return out;
  for (std::size_t i = 0; i < argument.size();) {
    if (!std::isdigit(static_cast<unsigned char>(argument[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < argument.size() && (std::isdigit(static_cast<unsigned char>(argument[end])) || argument[end] == '.'))
      ++end;
    out.emplace_back(i, end - i);
    i = end;
  }
  return out;
}

// Whether `text` shows `shown` as a value of its own: not inside a longer number or word.
bool shows(const std::string& text, const std::string& shown) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The bound of a reason ("not above 0") is not the value.
  for (const char* bound : {"above ", "below ", "than ", "from ", "to "})
    lower = replaced(lower, std::string(bound) + shown, std::string(bound) + "#");
  const auto partOf = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; };
  for (std::size_t at = lower.find(shown); at != std::string::npos; at = lower.find(shown, at + 1)) {
    const std::size_t end = at + shown.size();
    const bool before = at == 0 || !(partOf(lower[at - 1]) || lower[at - 1] == '-');
    const bool after = end == lower.size() || !(partOf(lower[end]) && lower[end] != '.') ||
                       (lower[end] == '.' && (end + 1 == lower.size() || !std::isdigit(lower[end + 1])));
    if (before && after) return true;
  }
  return false;
}

class WindowBuiltinSweep : public testing::Test {
 protected:
  void SetUp() override {
    main_.setGeometry(100, 60, 300, 200);
    main_.show();
  }

  pravella::VkRunResult run(std::string_view setup, const std::string& call) {
    const std::string program = std::string(setup) + " " + call + ";";
    if (vkStartUp() != 1) return {};
    pravella::VkRunResult r = pravella::runVkProgram(program);
    // Each call's picture windows closed, so that the next starts from none; the movie
    // builder is one window, made anew by movie_create (closing it would ask to save).
    pravella::imaging::closeAllPictWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
  }

  // The fault of a swept call, or empty where its answer is sound.
  std::string fault(Kind kind, const WindowCall& c, const std::string& call, const std::string& twin,
                    const SweptValue& v) {
    const pravella::VkRunResult r = run(c.setup, call);
    if (r.ok) {
      if (kind != Kind::NotFinite || shows(r.text, v.shown) || shows(r.text, "nan") || shows(r.text, "inf"))
        return "";
      return call + ": answered .OK. without showing " + v.shown;
    }
    if (shows(r.text, v.shown)) return "";
    if (!run(c.setup, twin).ok) return "";
    return call + ": refused without naming " + v.shown + ": " + r.text.substr(0, r.text.find('\n'));
  }

  QMainWindow main_;
  pravella::imaging::ImagingWindowManager manager_{&main_};
};

TEST_F(WindowBuiltinSweep, CallsAsWrittenAnswer) {
  for (const WindowCall& c : kCalls) {
    const pravella::VkRunResult r = run(c.setup, std::string(c.call));
    EXPECT_TRUE(r.ok) << c.call << "\n" << r.text.substr(0, 300);
  }
}

TEST_F(WindowBuiltinSweep, EachValueIsNamedOrShown) {
  std::vector<std::string> faults;
  for (const WindowCall& c : kCalls) {
    const Arguments a = argumentsOf(std::string(c.call));
    for (const KindValues& k : kKinds)
      for (const SweptValue& v : k.values)
        for (std::size_t p = 0; p < a.list.size(); ++p) {
          std::vector<std::string> args = a.list, twins = a.list;
          args[p] = v.text;
          twins[p] = v.twin;
          faults.push_back(fault(k.kind, c, callOf(a, args), callOf(a, twins), v));
          for (const auto& [at, size] : numbersOf(a.list[p])) {
            args[p] = twins[p] = a.list[p];
            args[p].replace(at, size, v.text);
            twins[p].replace(at, size, v.twin);
            faults.push_back(fault(k.kind, c, callOf(a, args), callOf(a, twins), v));
          }
        }
  }
  std::string all;
  for (const std::string& f : faults)
    if (!f.empty()) all += f + "\n";
  EXPECT_TRUE(all.empty()) << all;
}

}  // namespace
