#pragma once
// The owner rules of the source tree, read from tests/layers/owners.txt: a raw call that only
// one place may make (a child started, a text view made, a stored file opened), the place that
// owns it, and each exception with its reason. The check reads every line of src/ as the
// layers check reads its includes.

#include <filesystem>
#include <string>
#include <vector>

namespace pravella::owners {

struct Allowance {
  std::string path;    // a file or folder under src/
  std::string reason;  // why the raw call is right there
};

struct Rule {
  std::string name;      // "qprocess"
  std::string pattern;   // an ECMAScript regular expression matched against each code line
  std::string why;       // what goes wrong when the owner is gone around
  std::vector<std::string> owners;  // files or folders under src/ that make the call
  std::vector<Allowance> allowed;
};

// Reads the table; false with a reason in *error when a line is malformed (an owner or allow
// line before any rule, an allow without a reason, a pattern that does not compile).
bool readRules(const std::filesystem::path& file, std::vector<Rule>& rules, std::string* error);

// The code of a line without its comments (a // or /* inside a string literal stays).
// `inBlockComment` carries a /* ... */ from one line to the next.
std::string codeOf(const std::string& line, bool* inBlockComment = nullptr);

// Every breach in the tree under `src`, one line each: "src/FILE:LINE: ... (rule NAME)" for a
// match outside the rule's owners and allowances, and a line for every allowance that matches
// nothing any more (an exception no code needs is a hole left open).
std::vector<std::string> checkTree(const std::vector<Rule>& rules, const std::filesystem::path& src);

}  // namespace pravella::owners
