/*
 * Filters text files line by line: each TextFile_ entry point checks its arguments, then runFilter
 * opens the input through the language's file access, reads it with LineReader and hands each line
 * to a LineFilter, whose Verdict drops the line, writes its result with a LF, or stops the run.
 * Output goes through AtomicOutput, so the target changes only when the whole input has been read
 * and written and commit succeeds; any early return leaves it as it was. The _SameName variants
 * pass one name as input and output, which works because the new text goes to a temporary file
 * renamed over the input at the end. Counting, cutting, appending and line counting run their own
 * loops over the same reader and writer. Failures report through error_disp and return 0.
 */
#include "lang/stdlib/text_file_filters.h"

#include <QFile>
#include <QSaveFile>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/report.h"
#include "lang/stdlib/c_number.h"
#include "lang/stdlib/file_access.h"
#include "lang/stdlib/not_finite.h"
#include "lang/values.h"
#include "platform/cformat.h"

namespace {

// Reports the message and yields 0, so a failure path can be a single return statement.
int fail(std::string_view message) {
  error_disp(message);
  return 0;
}

// A line holds at most this many bytes; the filters' line buffers were 4096 bytes.
constexpr std::size_t kMaxLine = 4095;

// Reads a stream in lines of at most kMaxLine bytes; once the stream has ended, every further call
// returns End without touching the stream.
class LineReader {
 public:
  enum class Status { Line, End, TooLong };
  explicit LineReader(std::FILE* f) : f_(f) {}

  // The next line without its LF and without any CR. `endedByLf` tells whether a LF ended it
  // (only the last line of a file can lack one). The empty rest behind a file's final LF is
  // no line: a filter must not grow a file by an empty line on every pass.
  Status next(std::string& line, bool* endedByLf = nullptr) {
    if (done_) return Status::End;
    line.clear();
    bool any = false;
    for (int c = std::getc(f_); c != EOF; c = std::getc(f_)) {
      any = true;
      if (c == '\n') {
        if (endedByLf) *endedByLf = true;
        return Status::Line;
      }
      // A CR is dropped wherever it stands, not only before the LF, so "a\rb\r\n" gives "ab".
      if (c == '\r') continue;
      // Only kept bytes count: a line of 4095 bytes passes, its 4096th byte returns TooLong with
      // the stream left inside that line, and every caller abandons the file then.
      if (line.size() >= kMaxLine) return Status::TooLong;
      line.push_back(static_cast<char>(c));
    }
    done_ = true;
    // Nothing was read since the call, so the stream ended right after a LF or was empty: "a\n"
    // yields the line "a" and then End, while "a\nb" yields "a" with a LF and "b" without.
    if (!any) return Status::End;
    if (endedByLf) *endedByLf = false;
    return Status::Line;
  }

 private:
  std::FILE* f_;
  bool done_ = false;
};

// An output file written atomically: a unique temporary file beside the target, renamed over
// it by commit(); dropped without commit, it leaves the target as it was.
class AtomicOutput {
 public:
  // resolveLanguagePath turns the program's name into the full path; when it fails, or QSaveFile
  // cannot open its temporary file, ok_ stays false, so write skips and commit reports failure
  // without touching file_.
  bool open(std::string_view name) {
    std::string full;
    if (!pravella::resolveLanguagePath(name, full)) return false;
    file_ = std::make_unique<QSaveFile>(QFile::decodeName(full.c_str()));
    ok_ = file_->open(QIODevice::WriteOnly);
    return ok_;
  }
  // A short write sets ok_ false for good: later writes are skipped and commit fails, so a partly
  // written output is never renamed over the target.
  void write(std::string_view bytes) {
    if (ok_ &&
        file_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
      ok_ = false;
  }
  void writeLine(std::string_view line) {
    write(line);
    write("\n");
  }
  // QSaveFile::commit renames the temporary file over the target; without it the temporary file is
  // discarded when file_ is destroyed.
  bool commit() { return ok_ && file_->commit(); }

 private:
  std::unique_ptr<QSaveFile> file_;
  bool ok_ = false;
};

// Skip drops the line, Write writes `out` and a LF, Fail ends the run with 0 and no message from
// runFilter.
enum class Verdict { Skip, Write, Fail };
using LineFilter = std::function<Verdict(const std::string& line, std::string& out)>;

// An empty output name is refused before anything opens. Every return before commit leaves the
// output uncommitted, so a missing input, an overlong line or a failing filter leaves the target
// untouched. Each written line ends with LF, even a last input line that had none. `result` is
// cleared before each call, so filters append to an empty string.
int runFilter(std::string_view input, std::string_view output, const LineFilter& filter) {
  if (output.empty()) return fail("Can't read file.");
  pravella::UniqueFile in = pravella::openLanguageFile(input, "r");
  if (!in) return fail("Can't read file.");
  AtomicOutput out;
  if (!out.open(output)) return fail("Can't write file.");
  LineReader reader(in.get());
  std::string line, result;
  for (;;) {
    const LineReader::Status status = reader.next(line);
    if (status == LineReader::Status::End) break;
    if (status == LineReader::Status::TooLong) return fail("Too Big String");
    result.clear();
    const Verdict verdict = filter(line, result);
    if (verdict == Verdict::Fail) return 0;
    if (verdict == Verdict::Write) out.writeLine(result);
  }
  if (!out.commit()) return fail("Can't write file.");
  return 1;
}

// Compares the names as given, byte for byte, before any path is resolved; the same-name variants
// call runFilter directly.
int twoFiles(std::string_view input, std::string_view output, const LineFilter& filter) {
  if (input == output) return fail("Same File Name");
  return runFilter(input, output, filter);
}

// --- the filters -------------------------------------------------------------------------

Verdict keepNonEmpty(const std::string& line, std::string& out) {
  // An empty line here includes one that held only CRs, since LineReader drops them.
  if (line.empty()) return Verdict::Skip;
  out = line;
  return Verdict::Write;
}

// `first` and `last` are byte positions from 0, inclusive, checked by validArea. With 2 and 4,
// "abcdef" gives "cde"; "abc" gives "c", the span cut at the line's end; "ab" has no byte at 2,
// leaving out empty, yet still yields Write, so an empty line is written.
LineFilter area(int first, int last) {
  return [first, last](const std::string& line, std::string& out) {
    const auto from = static_cast<std::size_t>(first);
    if (from < line.size())
      out = line.substr(from, std::min(static_cast<std::size_t>(last), line.size() - 1) - from + 1);
    return Verdict::Write;
  };
}

enum class Op { Greater, GreaterEqual, LessEqual, Less, Equal, NotEqual };

// The operator text must equal an entry whole, so ">=" never matches ">" and the order of kOps
// does not matter; inequality is spelled "!=".
bool parseOp(std::string_view text, Op* op) {
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {">", Op::Greater}, {">=", Op::GreaterEqual}, {"<=", Op::LessEqual},
      {"<", Op::Less},    {"==", Op::Equal},        {"!=", Op::NotEqual},
  };
  for (const auto& [name, value] : kOps) {
    if (name == text) {
      *op = value;
      return true;
    }
  }
  return false;
}

// With a NaN on either side only NotEqual holds.
bool holds(double a, Op op, double b) {
  switch (op) {
    case Op::Greater:
      return a > b;
    case Op::GreaterEqual:
      return a >= b;
    case Op::LessEqual:
      return a <= b;
    case Op::Less:
      return a < b;
    case Op::Equal:
      return a == b;
    case Op::NotEqual:
      return a != b;
  }
  return false;
}

// The span first..last (from 0, inclusive) must lie wholly in the line: a line of `last` bytes or
// fewer is skipped. With first 3 and last 4, the line "id 42 rest" gives "42" to cAtof.
LineFilter numberInSpan(Op op, int first, int last, double value) {
  return [=](const std::string& line, std::string& out) {
    if (line.size() <= static_cast<std::size_t>(last)) return Verdict::Skip;
    const double number = pravella::cAtof(std::string_view(line).substr(first, last - first + 1));
    if (!holds(number, op, value)) return Verdict::Skip;
    out = line;
    return Verdict::Write;
  };
}

// The n-th run of bytes other than space and TAB (from 1), cut at 255 bytes; empty when the
// line has fewer.
std::string nthItem(const std::string& line, int n) {
  int index = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // index counts items from 1, so an n below 1 is never reached and the result is empty.
    if (++index == n) return line.substr(start, std::min<std::size_t>(i - start, 255));
  }
  return {};
}

// nthItem picks the item by space and TAB; its text goes through cAtof, and the whole line is
// written when the comparison holds.
LineFilter nthNumber(Op op, int n, double value) {
  return [=](const std::string& line, std::string& out) {
    if (!holds(pravella::cAtof(nthItem(line, n)), op, value)) return Verdict::Skip;
    out = line;
    return Verdict::Write;
  };
}

// A byte-exact substring test; `wanted` keeps either the lines with the word or those without it.
// An empty word is found in every line, so it keeps all lines or none.
LineFilter containing(std::string_view word, bool wanted) {
  return [w = std::string(word), wanted](const std::string& line, std::string& out) {
    if ((line.find(w) != std::string::npos) != wanted) return Verdict::Skip;
    out = line;
    return Verdict::Write;
  };
}

// Only the first occurrence is removed, and every line is written, even one left empty; an empty
// word is found at 0 and removes nothing.
LineFilter deleting(std::string_view word) {
  return [w = std::string(word)](const std::string& line, std::string& out) {
    out = line;
    const std::size_t at = out.find(w);
    if (at != std::string::npos) out.erase(at, w.size());
    return Verdict::Write;
  };
}

LineFilter exchanging(std::string_view search, std::string_view replacement) {
  return [s = std::string(search), r = std::string(replacement)](const std::string& line, std::string& out) {
    // An empty search text occurs nowhere (it would otherwise match at every position).
    std::size_t at = 0;
    // Each search resumes behind the last match, so replacement text is never searched again and
    // matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t hit; !s.empty() && (hit = line.find(s, at)) != std::string::npos; at = hit + s.size()) {
      out.append(line, at, hit - at);
      out += r;
    }
    out.append(line, at, std::string::npos);
    // An empty result drops the line, so empty input lines and lines the replacement empties
    // vanish from the output.
    return out.empty() ? Verdict::Skip : Verdict::Write;
  };
}

// Words as a white-space-delimited scan reads them.
std::vector<std::string> words(const std::string& line) {
  // std::isspace decides the separators, so besides space and TAB any other white-space byte
  // splits words, unlike nthItem.
  std::vector<std::string> result;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    result.push_back(line.substr(start, i - start));
  }
  return result;
}

bool itemNumbers(const double* items, int count, std::vector<int>& numbers) {
  // Items are checked in order and the first bad one stops the run; the !(x >= 1) form also
  // refuses NaN. Accepted numbers keep the given order, duplicates included.
  for (int k = 0; k < count; ++k) {
    // Items count from 1; the one that does not is named (a cut would make -0.5 item 0).
    if (!(items[k] >= 1))
      return pravella::refuseElement("Invalid item numbers", k, 1, count, pravella::numberName(items[k]),
                                     "not an item of 1 or more");
    const int n = vkTruncToInt(items[k]);
    numbers.push_back(n);
  }
  return true;
}

LineFilter chosenItems(std::vector<int> numbers) {
  // Items come in the listed order; one past the line's word count is left out. A TAB follows each
  // item but the last listed, even when a later one is left out: items 1 and 5 on "a b" give
  // "a\t", items 5 and 1 give "a". A line with none of its items is dropped.
  return [numbers = std::move(numbers)](const std::string& line, std::string& out) {
    const std::vector<std::string> w = words(line);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const auto index = static_cast<std::size_t>(numbers[k]);
      if (index > w.size()) continue;
      out += w[index - 1];
      if (k + 1 < numbers.size()) out += '\t';
    }
    return out.empty() ? Verdict::Skip : Verdict::Write;
  };
}

// first counts from 0; last may pass the end of any line, since area and numberInSpan cope with
// short lines.
bool validArea(int first, int last) { return first >= 0 && first <= last; }

}  // namespace

int TextFile_DeleteNullLine(std::string_view input, std::string_view output) {
  return twoFiles(input, output, keepNonEmpty);
}

int TextFile_DeleteNullLine_SameName(std::string_view name) { return runFilter(name, name, keepNonEmpty); }

int TextFile_SelectArea(std::string_view input, std::string_view output, int first, int last) {
  if (input == output) return fail("Same File Name");
  if (!validArea(first, last)) return fail("Bad area");
  return runFilter(input, output, area(first, last));
}

// The area is checked before the file opens, so a bad area leaves the file as it was.
int TextFile_SelectArea_SameName(std::string_view name, int first, int last) {
  if (!validArea(first, last)) return fail("Bad area");
  return runFilter(name, name, area(first, last));
}

namespace {

// The operator and the area are checked before anything is opened: a bad one must not
// leave an emptied output, nor a rewritten input.
int selectNumber(std::string_view input, std::string_view output, std::string_view op, int first, int last,
                 double value) {
  Op o;
  if (!parseOp(op, &o)) return fail("Bad operator");
  if (!validArea(first, last)) return fail("Bad area");
  return runFilter(input, output, numberInSpan(o, first, last, value));
}

int selectNthNumber(std::string_view input, std::string_view output, std::string_view op, int n,
                    double value) {
  // n is not checked here; below 1 every line gets an empty item.
  Op o;
  if (!parseOp(op, &o)) return fail("Bad operator");
  return runFilter(input, output, nthNumber(o, n, value));
}

}  // namespace

int TextFile_SelectItem_Number(std::string_view input, std::string_view output, std::string_view op,
                               int first, int last, double value) {
  if (input == output) return fail("Same File Name");
  return selectNumber(input, output, op, first, last, value);
}

int TextFile_SelectItem_Number_SameFile(std::string_view name, std::string_view op, int first, int last,
                                        double value) {
  return selectNumber(name, name, op, first, last, value);
}

int TextFile_SelectItem_NthNumber(std::string_view input, std::string_view output, std::string_view op, int n,
                                  double value) {
  if (input == output) return fail("Same File Name");
  return selectNthNumber(input, output, op, n, value);
}

int TextFile_SelectItem_NthNumber_SameFile(std::string_view name, std::string_view op, int n, double value) {
  return selectNthNumber(name, name, op, n, value);
}

int TextFile_SelectItem(std::string_view input, std::string_view output, std::string_view word) {
  return twoFiles(input, output, containing(word, true));
}

int TextFile_SelectItem_sameName(std::string_view name, std::string_view word) {
  return runFilter(name, name, containing(word, true));
}

int TextFile_DeSelectItem(std::string_view input, std::string_view output, std::string_view word) {
  return twoFiles(input, output, containing(word, false));
}

int TextFile_DeSelectItem_sameName(std::string_view name, std::string_view word) {
  return runFilter(name, name, containing(word, false));
}

int TextFile_DeleteItem(std::string_view input, std::string_view output, std::string_view word) {
  return twoFiles(input, output, deleting(word));
}

int TextFile_DeleteItem_sameName(std::string_view name, std::string_view word) {
  return runFilter(name, name, deleting(word));
}

int TextFile_ExchangeItem(std::string_view input, std::string_view output, std::string_view search,
                          std::string_view replacement) {
  return twoFiles(input, output, exchanging(search, replacement));
}

int TextFile_ExchangeItem_SameName(std::string_view name, std::string_view search,
                                   std::string_view replacement) {
  return runFilter(name, name, exchanging(search, replacement));
}

// The item numbers are checked before any file opens, so a bad list leaves the output untouched.
int TextFile_GetNthItem(std::string_view input, std::string_view output, const double* items, int count) {
  if (input == output) return fail("Same File Name");
  std::vector<int> numbers;
  if (!itemNumbers(items, count, numbers)) return 0;
  return runFilter(input, output, chosenItems(std::move(numbers)));
}

int TextFile_GetNthItem_SameName(std::string_view name, const double* items, int count) {
  std::vector<int> numbers;
  if (!itemNumbers(items, count, numbers)) return 0;
  return runFilter(name, name, chosenItems(std::move(numbers)));
}

// Writes each distinct line once, in order of first appearance, with a TAB and its count: "a",
// "b", "a" give "a\t2\nb\t1\n". Every distinct line is held in memory until the input ends; the
// output is written and committed only then.
int TextFile_CountSameString(std::string_view input, std::string_view output) {
  if (input == output) return fail("Same File Name");
  if (output.empty()) return fail("Can't read file.");
  pravella::UniqueFile in = pravella::openLanguageFile(input, "r");
  if (!in) return fail("Can't read file.");
  AtomicOutput out;
  if (!out.open(output)) return fail("Can't write file.");
  // Distinct lines in order of first appearance, with their counts.
  std::vector<std::pair<std::string, long>> counted;
  std::unordered_map<std::string, std::size_t> index;
  LineReader reader(in.get());
  std::string line;
  for (;;) {
    bool endedByLf = false;
    const LineReader::Status status = reader.next(line, &endedByLf);
    if (status == LineReader::Status::End) break;
    if (status == LineReader::Status::TooLong) return fail("Can not read data");
    // A last line without LF is not counted, nor is an empty line.
    if (!endedByLf || line.empty()) continue;
    // The index stored for a new line is counted.size() read before the push, the position
    // emplace_back then gives it.
    const auto [it, added] = index.try_emplace(line, counted.size());
    if (added) counted.emplace_back(line, 0);
    ++counted[it->second].second;
  }
  for (const auto& [text, n] : counted) out.write(text + pravella::cformat("\t%ld\n", n));
  if (!out.commit()) return fail("Can't write file.");
  return 1;
}

// Splits the input into pieces named after it with ".001", ".002" and so on; a line holding the
// marker closes the current piece, opens the next and becomes its first line. A marker on the
// first line leaves ".001" empty. Pieces committed before a failure stay; only the open one is
// dropped.
int TextFile_Cut(std::string_view input, std::string_view marker) {
  pravella::UniqueFile in = pravella::openLanguageFile(input, "r");
  if (!in) {
    // Two messages are given: the general one, then this entry's own.
    error_disp("Can't read file.");
    return fail("Can not open files");
  }
  long piece = 0;
  auto out = std::make_unique<AtomicOutput>();
  auto nextPiece = [&]() {
    std::string name(input);
    // %03ld pads to three digits; from piece 1000 the suffix has four.
    name += pravella::cformat(".%03ld", ++piece);
    // A piece's name, like every name the program gives, must fit 255 bytes.
    if (name.size() > 255) return fail("Too long path name.");
    // Replacing `out` destroys the previous, already committed writer; its file stays.
    out = std::make_unique<AtomicOutput>();
    if (!out->open(name)) {
      error_disp("Can't write file.");
      return fail("Can not open write_file");
    }
    return 1;
  };
  if (!nextPiece()) return 0;
  LineReader reader(in.get());
  std::string line;
  for (;;) {
    const LineReader::Status status = reader.next(line);
    if (status == LineReader::Status::End) break;
    if (status == LineReader::Status::TooLong) return fail("Can not read data");
    // An empty marker is found in every line, so each line starts a piece of its own.
    if (line.find(marker) != std::string::npos) {
      if (!out->commit()) return fail("Can't write file.");
      if (!nextPiece()) return 0;
    }
    out->writeLine(line);
  }
  if (!out->commit()) return fail("Can't write file.");
  return 1;
}

// Appends the input to the output: an output that does not open counts as absent, and the result
// is then a copy of the input. Both files are read whole, in binary mode, into memory.
int TextFile_Cat(std::string_view input, std::string_view output) {
  if (input == output) return fail("Same File Name");
  if (output.empty()) return fail("Could not be found the append file.");
  pravella::UniqueFile in = pravella::openLanguageFile(input, "rb");
  if (!in) return fail("Can't read file.");
  std::string content;
  if (pravella::UniqueFile old = pravella::openLanguageFile(output, "rb")) {
    if (!pravella::readRest(old.get(), content)) return fail("Can't read file.");
  }
  if (!pravella::readRest(in.get(), content)) return fail("Can't read file.");
  // The output is replaced as a whole, so a failed append leaves it as it was.
  if (!pravella::writeLanguageFile(output, content)) return 0;  // after the write's reason
  return 1;
}

// Counts LF bytes in 32 KiB blocks: "a\nb" counts 1 and an empty file 0, so a last line without LF
// is not counted.
int textFile_GetLineNumber(std::string_view name, double* count) {
  pravella::UniqueFile f = pravella::openLanguageFile(name, "rb");
  if (!f) return fail("Can't read file.");
  std::vector<char> block(32768);
  double lines = 0;
  std::size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), f.get())) > 0) {
    for (std::size_t i = 0; i < got; ++i) lines += block[i] == '\n';
  }
  *count = lines;
  return 1;
}
