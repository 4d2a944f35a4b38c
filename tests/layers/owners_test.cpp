// Every raw call stays with its owner: tests/layers/owners.txt names, for each kind of call
// that one place must make (a child started, a text view made, a stored file read or written),
// the files that own it and each exception with its reason.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "owner_rules.h"

namespace fs = std::filesystem;
using namespace pravella::owners;

namespace {

const fs::path kRoot = fs::path(PRAVELLA_TEST_DATA_DIR).parent_path();

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(Owners, EveryRawCallStaysWithItsOwner) {
  std::vector<Rule> rules;
  std::string error;
  ASSERT_TRUE(readRules(kRoot / "tests/layers/owners.txt", rules, &error)) << error;
  ASSERT_FALSE(rules.empty());
  for (const Rule& rule : rules) EXPECT_FALSE(rule.why.empty()) << "rule " << rule.name << " says not why";
  const std::vector<std::string> breaches = checkTree(rules, kRoot / "src");
  EXPECT_TRUE(breaches.empty()) << joined(breaches);
}

// A small tree: a call in its owner, in an allowed file, in a comment, in a string's "//", and
// one breach; a stale exception and malformed tables.
TEST(Owners, CheckNamesEachBreachAndEachStaleException) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root = dir.path().toStdString();
  write(root / "owners.txt",
        "# comment\n"
        "rule proc \\bQProcess\\b\n"
        "why children go through the registry\n"
        "owner platform/child.cpp\n"
        "allow tools/opener.cpp the opener is detached on purpose\n"
        "allow tools/gone.cpp an exception that nothing needs\n");
  const fs::path src = root / "src";
  write(src / "platform/child.cpp", "QProcess p;\n");
  write(src / "tools/opener.cpp", "QProcess::startDetached(x);\n");
  write(src / "tools/quiet.cpp",
        "// a QProcess in a comment\n"
        "/* and QProcess\n in a block QProcess */ int x;\n"
        "auto url = \"http://QProcess\"; // QProcess\n"
        "auto filter = \"image/*\"; QProcess q;\n"
        "int n = 16'777'216; QProcess r;\n");
  write(src / "tools/loud.cpp", "int a;\n  auto* p = new QProcess(this); // a breach\n");

  std::vector<Rule> rules;
  std::string error;
  ASSERT_TRUE(readRules(root / "owners.txt", rules, &error)) << error;
  const std::vector<std::string> breaches = checkTree(rules, src);
  ASSERT_EQ(breaches.size(), 5u) << joined(breaches);
  EXPECT_EQ(breaches[0], "src/tools/loud.cpp:2: auto* p = new QProcess(this);  (rule proc: only platform/child.cpp "
                         "may; children go through the registry)");
  // The string literal names QProcess: a string is code, the check does not guess what it holds.
  EXPECT_EQ(breaches[1].rfind("src/tools/quiet.cpp:4: auto url", 0), 0u) << breaches[1];
  // A "/*" inside a string opens no comment.
  EXPECT_EQ(breaches[2].rfind("src/tools/quiet.cpp:5: auto filter", 0), 0u) << breaches[2];
  // Nor does a digit separator open a character literal that would hide the rest of the line.
  EXPECT_EQ(breaches[3].rfind("src/tools/quiet.cpp:6: int n", 0), 0u) << breaches[3];
  EXPECT_EQ(breaches[4], "owners.txt: the exception for src/tools/gone.cpp in rule proc matches nothing: take it out");

  for (const std::string& bad : {std::string("owner platform/x.cpp\n"), std::string("rule r \\bX\nallow a.cpp\n"),
                                 std::string("rule r (unclosed\n"), std::string("rule r X\nbogus line\n")}) {
    write(root / "bad.txt", bad);
    EXPECT_FALSE(readRules(root / "bad.txt", rules, &error)) << bad;
    EXPECT_NE(error.find("bad.txt:"), std::string::npos) << error;
  }
}

// The patterns of the write and removal rules, against the calls each must catch and the
// neighbours it must leave: a pattern that misses its call lets the raw call back in silently,
// one that catches a neighbour drives people to exceptions that mean nothing.
TEST(Owners, WriteAndRemovalRulesCatchTheirCallsOnly) {
  std::vector<Rule> rules;
  std::string error;
  ASSERT_TRUE(readRules(kRoot / "tests/layers/owners.txt", rules, &error)) << error;
  const auto ruleNamed = [&](const std::string& name) -> const Rule* {
    for (const Rule& r : rules)
      if (r.name == name) return &r;
    return nullptr;
  };
  struct Case {
    const char* rule;
    const char* line;
    bool caught;
  };
  const Case cases[] = {
      {"document-write", "ok = writeRtfdFile(path, doc, &why);", true},
      {"document-write", "pravella::writeRtfFile(path, doc);", true},
      {"document-write", "return pravella::writeWholeRtfFile(target, text);", true},
      {"plain-rtf-write", "pravella::writeRtfFile(path, doc);", true},
      {"plain-rtf-write", "writeRtfFile (path, doc, stopWhenCalledOff(progress));", true},
      {"plain-rtf-write", "return pravella::writeWholeRtfFile(target, text);", false},
      {"plain-rtf-write", "ok = writeRtfdFile(path, doc);", false},
      {"document-write", "return manual::saveDocument(path, page);", true},
      {"document-write", "saveDocumentGuarded(this, path, writer);", false},
      {"document-write", "const auto doc = readRtfdFile(path);", false},
      {"file-write", "QSaveFile out(path);", true},
      {"file-write", "std::ofstream out(name);", true},
      {"file-write", "std::fstream both(name);", true},
      {"file-write", "int fd = ::open(p, O_WRONLY | O_TRUNC);", true},
      {"file-write", "int fd = ::open(p, O_CREAT | O_EXCL, 0600);", true},
      {"file-write", "if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;", true},
      {"file-write", "log->open(QIODevice::Append);", true},
      {"file-write", "FILE* f = fopen(name, \"wb\");", true},
      {"file-write", "FILE* f = fopen(name, \"r+\");", true},
      {"file-write", "FILE* f = fopen(name, \"rb\");", false},
      {"file-write", "std::ifstream in(name);", false},
      {"file-write", "if (!file.open(QIODevice::ReadOnly)) return;", false},
      {"file-write", "buffer.open(QIODevice::WriteOnly);", false},
      {"tree-removal", "QDir(work).removeRecursively();", true},
      {"tree-removal", "dir.removeRecursively ();", true},
      {"tree-removal", "std::filesystem::remove_all(p, ignored);", true},
      {"tree-removal", "fs::remove_all(p);", true},
      {"tree-removal", "::unlinkat(fd, name, AT_REMOVEDIR);", true},
      {"tree-removal", "nftw(path, each, 16, FTW_DEPTH | FTW_PHYS);", true},
      {"tree-removal", "removeOwnEntry(path, &why);", false},
      {"tree-removal", "emptyOwnFolder(folder);", false},
      {"tree-removal", "QFile::remove(path);", false},
      {"tree-removal", "QDir().rmdir(folder);", false},
  };
  for (const Case& c : cases) {
    const Rule* rule = ruleNamed(c.rule);
    ASSERT_NE(rule, nullptr) << "no rule " << c.rule;
    EXPECT_EQ(std::regex_search(codeOf(c.line), std::regex(rule->pattern)), c.caught)
        << "rule " << c.rule << " on: " << c.line;
  }
}
