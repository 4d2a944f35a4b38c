// The value sweep of calls made after a setup, shared by the sweeps of the built-ins that need
// a window (pictures, the movie builder, the GL views). Each call is made with each swept value
// in place of each argument, and of each number of an argument written as a matrix. A value
// that is not finite is refused naming it or shows in the result; a whole number past the
// 32-bit integers, or a value outside what a built-in takes (-1, -0.5, 0), is answered or
// refused naming it. A refusal that names nothing stands only where the same call with 2 in
// the value's place is refused too (then it is about something else).
#pragma once

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/executor.h"

namespace pravella::test {

struct SweptValue {
  const char* text;
  const char* shown;
  const char* twin;
};

enum class SweepKind { NotFinite, OutOfRange, OutOfDomain };

struct SweepKindValues {
  SweepKind kind;
  std::vector<SweptValue> values;
};

inline const SweepKindValues kSweepKinds[] = {
    {SweepKind::NotFinite,
     {{"asin(2)", "nan", "2"}, {"1e+300 * 1e+300", "inf", "2"}, {"-1e+300 * 1e+300", "-inf", "2"}}},
    {SweepKind::OutOfRange,
     {{"4294967308", "4294967308", "2"}, {"-4294967308", "-4294967308", "-2"}, {"1e+300", "1e+300", "2"}}},
    {SweepKind::OutOfDomain, {{"-1", "-1", "2"}, {"-0.5", "-0.5", "2"}, {"0", "0", "2"}}},
};

// A call after its setup. Each call as written answers .OK.
struct SweptCall {
  std::string_view setup;
  std::string_view call;  // name(arguments); the last call of several is swept
};

inline std::string sweepReplaced(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The arguments of the last call of `call` (name(a, b)), split at the commas outside strings,
// brackets and matrices, with where they begin.
struct SweptArguments {
  std::string head;  // up to and with the last call's "("
  std::vector<std::string> list;
};

inline SweptArguments sweptArgumentsOf(const std::string& call) {
  const std::size_t last = call.rfind("; ");
  const std::size_t open = call.find('(', last == std::string::npos ? 0 : last + 2);
  SweptArguments a{call.substr(0, open + 1), {""}};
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

inline std::string sweptCallOf(const SweptArguments& a, const std::vector<std::string>& list) {
  std::string text = a.head;
  for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + list[i];
  return text + ")";
}

// The places of the numbers of an argument written as a matrix.
inline std::vector<std::pair<std::size_t, std::size_t>> sweptNumbersOf(const std::string& argument) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (argument.empty() || argument[0] != '|') return out;
  for (std::size_t i = 0; i < argument.size();) {
    if (!std::isdigit(static_cast<unsigned char>(argument[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < argument.size() &&
           (std::isdigit(static_cast<unsigned char>(argument[end])) || argument[end] == '.'))
      ++end;
    out.emplace_back(i, end - i);
    i = end;
  }
  return out;
}

// Whether `text` shows `shown` as a value of its own: not inside a longer number or word.
inline bool sweepShows(const std::string& text, const std::string& shown) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The bound of a reason ("not above 0") is not the value; the value a conversion "came to"
  // is.
  lower = sweepReplaced(lower, "came to ", "came at ");
  for (const char* bound : {"above ", "below ", "than ", "from ", "to "})
    lower = sweepReplaced(lower, std::string(bound) + shown, std::string(bound) + "#");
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

// Runs a setup and a call, and leaves the windows as the next call wants them.
using SweepRunner = std::function<VkRunResult(std::string_view setup, const std::string& call)>;

// The fault of a swept call, or empty where its answer is sound.
inline std::string sweepFault(const SweepRunner& run, SweepKind kind, const SweptCall& c,
                              const std::string& call, const std::string& twin, const SweptValue& v) {
  const VkRunResult r = run(c.setup, call);
  if (r.ok) {
    if (kind != SweepKind::NotFinite || sweepShows(r.text, v.shown) || sweepShows(r.text, "nan") ||
        sweepShows(r.text, "inf"))
      return "";
    return call + ": answered .OK. without showing " + v.shown;
  }
  if (sweepShows(r.text, v.shown)) return "";
  if (!run(c.setup, twin).ok) return "";
  return call + ": refused without naming " + v.shown + ": " + r.text.substr(0, r.text.find('\n'));
}

// The faults of every swept call of `calls`, one a line.
inline std::string sweepFaults(const SweepRunner& run, const std::vector<SweptCall>& calls) {
  std::string all;
  const auto add = [&](const std::string& f) {
    if (!f.empty()) all += f + "\n";
  };
  for (const SweptCall& c : calls) {
    const SweptArguments a = sweptArgumentsOf(std::string(c.call));
    for (const SweepKindValues& k : kSweepKinds)
      for (const SweptValue& v : k.values)
        for (std::size_t p = 0; p < a.list.size(); ++p) {
          std::vector<std::string> args = a.list, twins = a.list;
          args[p] = v.text;
          twins[p] = v.twin;
          add(sweepFault(run, k.kind, c, sweptCallOf(a, args), sweptCallOf(a, twins), v));
          for (const auto& [at, size] : sweptNumbersOf(a.list[p])) {
            args[p] = twins[p] = a.list[p];
            args[p].replace(at, size, v.text);
            twins[p].replace(at, size, v.twin);
            add(sweepFault(run, k.kind, c, sweptCallOf(a, args), sweptCallOf(a, twins), v));
          }
        }
  }
  return all;
}

}  // namespace pravella::test
