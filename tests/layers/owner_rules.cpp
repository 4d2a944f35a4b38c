/*
 * Reads the owner table and checks a source tree against it. readRules turns the table's lines
 * into Rules; each rule line starts a new Rule, and the why, owner and allow lines after it fill
 * that Rule in. codeOf takes the comments out of a line, carrying an open block comment over to
 * the next line when given a flag. checkTree walks every .cpp and .h file under src in sorted
 * order and matches each rule's pattern against each line's code. It reports every match outside
 * the rule's owners and allowances, then every allowance that no match used.
 */
#include "owner_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace pravella::owners {

namespace fs = std::filesystem;

namespace {

// Strips leading and trailing whitespace; a line of blanks comes back empty.
std::string trimmed(std::string s) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// True when `path` (under src/) is `place` or lies in the folder `place`.
bool within(const std::string& path, const std::string& place) {
  if (path == place) return true;
  // The added slash keeps the place "tools/a" from taking in "tools/ab.cpp": "tools/a/" is not a
  // prefix of it.
  const std::string folder = place.back() == '/' ? place : place + "/";
  return path.rfind(folder, 0) == 0;
}

bool isSource(const fs::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; }

}  // namespace

bool readRules(const fs::path& file, std::vector<Rule>& rules, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  // Cleared only once the file has opened, so an unreadable file leaves the caller's rules as they
  // were; a malformed line leaves the rules read before it.
  rules.clear();
  std::string line;
  int number = 0;
  // Captures line and number by reference, so the message reads FILE:NUMBER: what: line for the
  // line being read when it fails.
  const auto fail = [&](const std::string& what) {
    if (error) *error = file.string() + ":" + std::to_string(number) + ": " + what + ": " + line;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string key;
    // Blank lines are skipped, and so are lines whose first word starts with #; a # later in a
    // line stays in it.
    if (!(words >> key) || key[0] == '#') continue;
    std::string rest;
    std::getline(words, rest);
    rest = trimmed(rest);
    if (key == "rule") {
      Rule rule;
      std::istringstream parts(rest);
      // The name is the first word and the pattern is the rest of the line, trimmed, so a pattern
      // may hold blanks.
      parts >> rule.name;
      std::getline(parts, rule.pattern);
      rule.pattern = trimmed(rule.pattern);
      if (rule.name.empty() || rule.pattern.empty()) return fail("a rule needs a name and a pattern");
      try {
        // Compiled only to refuse a bad pattern here with its line number; checkTree compiles the
        // pattern again.
        std::regex compiled(rule.pattern);
      } catch (const std::regex_error&) {
        return fail("the pattern does not compile");
      }
      rules.push_back(std::move(rule));
      continue;
    }
    // why, owner and allow lines belong to the nearest rule line above them.
    if (rules.empty()) return fail("a line before any rule");
    Rule& rule = rules.back();
    if (key == "why") {
      // Several why lines join with one blank between them.
      rule.why += (rule.why.empty() ? "" : " ") + rest;
    } else if (key == "owner") {
      std::istringstream places(rest);
      // One owner line may name several places, and further owner lines add to the list.
      for (std::string p; places >> p;) rule.owners.push_back(p);
      if (rule.owners.empty()) return fail("an owner line names no file");
    } else if (key == "allow") {
      Allowance a;
      std::istringstream parts(rest);
      parts >> a.path;
      std::getline(parts, a.reason);
      a.reason = trimmed(a.reason);
      if (a.path.empty() || a.reason.empty()) return fail("an exception needs its file and its reason");
      rule.allowed.push_back(std::move(a));
    } else {
      return fail("not a rule, why, owner or allow line");
    }
  }
  return true;
}

// Walks the line with three states: inside a block comment, inside a string, inside a character
// literal. Text inside a literal is copied, comment markers included.
std::string codeOf(const std::string& line, bool* inBlockComment) {
  bool block = inBlockComment && *inBlockComment;
  bool inString = false;
  bool inChar = false;
  std::string code;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (block) {
      if (c == '*' && next == '/') {
        block = false;
        ++i;
      }
      continue;
    }
    // The backslash and the character after it are copied together, so an escaped quote does not
    // end the literal.
    if ((inString || inChar) && c == '\\') {
      code += c;
      if (next) code += next;
      ++i;
      continue;
    }
    if (!inChar && c == '"') inString = !inString;
    // A quote between digits is a digit separator (16'777'216), not a character literal.
    else if (!inString && c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
                                         std::isalnum(static_cast<unsigned char>(next))))
      inChar = !inChar;
    else if (!inString && !inChar && c == '/' && next == '/') break;
    else if (!inString && !inChar && c == '/' && next == '*') {
      block = true;
      ++i;
      code += ' ';
      continue;
    }
    code += c;
  }
  // The state is written back only when a flag is given; without one, each line starts outside any
  // comment.
  if (inBlockComment) *inBlockComment = block;
  return code;
}

std::vector<std::string> checkTree(const std::vector<Rule>& rules, const fs::path& src) {
  std::vector<std::string> files;
  // Names are kept relative to src, with forward slashes, and sorted, so breaches come out in path
  // order and then line order.
  for (const auto& entry : fs::recursive_directory_iterator(src))
    if (entry.is_regular_file() && isSource(entry.path()))
      files.push_back(entry.path().lexically_relative(src).generic_string());
  std::sort(files.begin(), files.end());

  std::vector<std::regex> patterns;
  for (const Rule& rule : rules) patterns.emplace_back(rule.pattern);
  std::map<std::pair<std::size_t, std::size_t>, bool> used;  // (rule, allowance) -> matched

  std::vector<std::string> breaches;
  for (const std::string& file : files) {
    std::ifstream in(src / file);
    std::string line;
    int number = 0;
    bool inBlockComment = false;
    while (std::getline(in, line)) {
      ++number;
      const std::string code = codeOf(line, &inBlockComment);
      for (std::size_t r = 0; r < rules.size(); ++r) {
        // A rule reports at most once per line, however many times its pattern matches there.
        if (!std::regex_search(code, patterns[r])) continue;
        const Rule& rule = rules[r];
        const bool owned =
            std::any_of(rule.owners.begin(), rule.owners.end(), [&](const std::string& o) { return within(file, o); });
        // Owners are checked first, so a match in an owned file marks no allowance as used; an
        // allowance inside an owner's folder is therefore reported as stale.
        if (owned) continue;
        bool allowed = false;
        // Every allowance that covers the file is marked, not just the first, so overlapping
        // allowances are not reported as stale.
        for (std::size_t a = 0; a < rule.allowed.size(); ++a) {
          if (within(file, rule.allowed[a].path)) {
            used[{r, a}] = true;
            allowed = true;
          }
        }
        if (allowed) continue;
        std::string owners;
        for (const std::string& o : rule.owners) owners += (owners.empty() ? "" : ", ") + o;
        breaches.push_back("src/" + file + ":" + std::to_string(number) + ": " + trimmed(code) + "  (rule " +
                           rule.name + ": only " + (owners.empty() ? std::string("no file") : owners) +
                           " may; " + rule.why + ")");
      }
    }
  }
  // Stale allowances are listed after all line breaches. For a pair never matched, used[] inserts
  // false.
  for (std::size_t r = 0; r < rules.size(); ++r)
    for (std::size_t a = 0; a < rules[r].allowed.size(); ++a)
      if (!used[{r, a}])
        breaches.push_back("owners.txt: the exception for src/" + rules[r].allowed[a].path + " in rule " +
                           rules[r].name + " matches nothing: take it out");
  return breaches;
}

}  // namespace pravella::owners
