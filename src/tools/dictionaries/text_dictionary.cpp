/*
 * Finds words in Shift-JIS text dictionaries. findDictionaryFiles collects the ".TAG" index files
 * one folder below a root, and search scans each index for the case-folded word, turning every
 * matching line into a Hit that names a body file, a line number and a word. entryText then reads
 * that entry from the body file without decoding the whole body. historyEntry and
 * splitHistoryEntry turn a hit's place into a string and back for HitHistory, a back-and-forward
 * list. WordList keeps the searched words without duplicates.
 */
#include "tools/dictionaries/text_dictionary.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/text_encoding.h"

namespace pravella::textdic {

namespace {

// Lossy: a bad byte becomes U+FFFD and never hides the rest of the file.
QString readShiftJIS(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty string, which search treats like an index with no '#'.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return encoding::decodeLossy(file.readAll(), encoding::kShiftJIS);
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

qsizetype skipSpaces(const QString& s, qsizetype i) {
  while (i < s.size() && s.at(i).isSpace()) ++i;
  return i;
}

// A body name must stay inside the index file's folder.
bool safeBodyName(const QString& name) {
  // Rejects the empty name, a leading '/', any absolute path and any ".." segment, so "a/../b"
  // fails while "sub/b.txt" passes.
  if (name.isEmpty() || name.startsWith(u'/') || QDir::isAbsolutePath(name)) return false;
  const QStringList parts = name.split(u'/');
  return !parts.contains(QStringLiteral(".."));
}

}  // namespace

QString dictionaryFolder() { return paths::diary() + QStringLiteral("/Dictionary"); }

QStringList findDictionaryFiles(const QString& root) {
  QStringList files;
  const QDir top(root);
  // Only the direct subfolders are listed, in name order, and only their files are looked at, so a
  // ".TAG" file lying in `root` itself is never found.
  const QStringList folders = top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& folder : folders) {
    const QDir dir(top.filePath(folder));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
      // The suffix test is case-sensitive: "x.TAG" is kept and "x.tag" is not.
      if (QFileInfo(name).suffix() == QStringLiteral("TAG")) files << dir.filePath(name);
    }
  }
  return files;
}

// Line feeds are dropped, ASCII letters and digits are widened, and every other character is kept,
// so "ab 1\n" gives "ａｂ １".
QString han2zen(const QString& word) {
  static const QString half =
      QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  QString out;
  out.reserve(word.size());
  for (QChar c : word) {
    if (c == u'\n') continue;
    const qsizetype at = half.indexOf(c);
    // The full-width forms lie at a fixed distance from ASCII.
    out += at < 0 ? c : QChar(char16_t(c.unicode() + 0xFEE0));
  }
  return out;
}

// Returns the half-open range of the line holding `pos`. For "ab\ncd" and pos 4, s walks back to
// the '\n' at 2, so start is 3, and e runs to 5, giving "cd". For empty text, s starts at -1 and
// the range is [0, 0).
LineRange findLine(const QString& text, qsizetype pos) {
  LineRange r;
  pos = std::clamp<qsizetype>(pos, 0, text.size());
  qsizetype s = std::min(pos, text.size() - 1);
  while (s >= 0 && !isLineBreak(text.at(s))) --s;
  r.start = s + 1;
  qsizetype e = pos;
  while (e < text.size() && !isLineBreak(text.at(e))) ++e;
  // When `pos` sits on a line break, e stops before start (pos 2 in "ab\ncd" gives start 3, e 2),
  // so the max turns that into an empty range.
  r.end = std::max(e, r.start);
  return r;
}

// Reads "name(number) # word". For "  a.txt( 12 ) # foo bar" this gives name "a.txt", line "12"
// and word "foo". A line without '(' or with an unsafe name gives false and leaves `hit`
// untouched.
bool parseIndexLine(const QString& line, const QString& indexPath, Hit* hit) {
  qsizetype i = skipSpaces(line, 0);
  const qsizetype open = line.indexOf(u'(', i);
  if (open < 0) return false;
  const QString name = line.mid(i, open - i).trimmed();
  if (!safeBodyName(name)) return false;
  i = skipSpaces(line, open + 1);
  qsizetype close = line.indexOf(u')', i);
  // A missing ')' lets the number run to the end of the line, and then no '#' can follow it.
  if (close < 0) close = line.size();
  const QString number = line.mid(i, close - i).trimmed();
  const qsizetype hash = line.indexOf(u'#', close);
  QString word;
  if (hash >= 0) {
    const qsizetype w = skipSpaces(line, hash + 1);
    // The word ends at the first plain space after it.
    qsizetype end = line.indexOf(u' ', w);
    if (end < 0) end = line.size();
    word = line.mid(w, end - w);
  }
  const QFileInfo index(indexPath);
  // The body is looked up beside the index file, and the index file's base name becomes the hit's
  // group.
  hit->path = index.absolutePath() + u'/' + name;
  hit->dictionary = QFileInfo(name).completeBaseName();
  hit->group = index.completeBaseName();
  hit->line = number;
  hit->word = word;
  return true;
}

SearchResult search(const QStringList& indexFiles, const QString& word,
                    const std::function<void(int)>& progress) {
  SearchResult result;
  if (word.isEmpty()) return result;
  // Folding is simple case folding, one code unit for one, so positions carry over.
  const QString needle = word.toCaseFolded();
  for (int f = 0; f < indexFiles.size(); ++f) {
    if (progress) progress(f + 1);
    const QString text = readShiftJIS(indexFiles.at(f));
    // Text before the first '#' is never matched, and an index without any '#' is skipped whole.
    const qsizetype first = text.indexOf(u'#');
    if (first < 0) continue;
    const QString folded = text.toCaseFolded();
    qsizetype pos = first;
    while (true) {
      const qsizetype at = folded.indexOf(needle, pos);
      if (at < 0) break;
      // The match position in `folded` is used on `text` as well, which holds because folding
      // keeps the length.
      const LineRange range = findLine(text, at);
      Hit hit;
      // A match on a line that does not parse is passed over and does not count toward the limit.
      if (parseIndexLine(text.mid(range.start, range.end - range.start), indexFiles.at(f), &hit)) {
        result.hits.append(hit);
        // The hit is appended before the test, so a result marked tooMany holds kMaxHits + 1 hits.
        if (result.hits.size() > kMaxHits) {
          result.tooMany = true;
          return result;
        }
      }
      // Always forward, at most one hit a line.
      pos = std::max(range.end, at + 1);
    }
  }
  return result;
}

QString entryText(const QString& bodyPath, int lineNumber) {
  if (lineNumber < 1) return {};
  // A body can be tens of megabytes: it is mapped, its lines counted in place, and only the
  // entry's bytes are decoded. A line feed is never part of a Shift-JIS character.
  QFile file(bodyPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray whole;
  const char* data = nullptr;
  const qint64 size = file.size();
  if (size > 0) {
    // The mapping lives only as long as `file`, so all reading is done before returning. If
    // mapping fails, the whole file is read into `whole` instead.
    if (uchar* mapped = file.map(0, size)) {
      data = reinterpret_cast<const char*>(mapped);
    } else {
      whole = file.readAll();
      data = whole.constData();
    }
  }
  const char* const end = data + (data ? size : 0);
  const char* at = data;
  for (int line = 1; line < lineNumber; ++line) {
    const char* feed = at ? static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))) : nullptr;
    // Too few line feeds for the line asked: the line does not exist.
    if (!feed) return {};
    at = feed + 1;
  }
  if (lineNumber > 1 && at == end) return {};  // past the last line feed: no such line
  auto lineEnd = [end](const char* from) {
    const char* feed = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
    return feed ? feed : end;
  };
  auto bare = [](QString s) {
    if (s.endsWith(u'\r')) s.chop(1);
    return s;
  };
  if (!at) return {};
  const char* stop = lineEnd(at);
  QString out = bare(encoding::decodeLossy(QByteArray(at, stop - at), encoding::kShiftJIS));
  // A continuation line must begin with a space right after the line feed. A line that starts with
  // "\r" or a tab ends the entry.
  while (stop < end && stop + 1 < end && stop[1] == ' ') {
    at = stop + 1;
    stop = lineEnd(at);
    out += bare(encoding::decodeLossy(QByteArray(at, stop - at), encoding::kShiftJIS));
  }
  return out;
}

QString historyEntry(int lineNumber, const QString& path) {
  // The line number is right-aligned in five places before a tab, so (42, "/d/a.txt") gives "
  // 42\t/d/a.txt".
  return QStringLiteral("%1\t%2").arg(lineNumber, 5).arg(path);
}

// Fails without a tab or when the part before the tab is not an integer. When a tab is found, both
// outputs are written even if the number fails to parse.
bool splitHistoryEntry(const QString& entry, int* lineNumber, QString* path) {
  const qsizetype tab = entry.indexOf(u'\t');
  if (tab < 0) return false;
  bool ok = false;
  *lineNumber = entry.left(tab).trimmed().toInt(&ok);
  *path = entry.mid(tab + 1);
  return ok;
}

// Adding an entry already present moves it to the newest place, and the current position always
// lands on the newest entry.
void HitHistory::add(const QString& entry) {
  entries_.removeOne(entry);
  entries_.append(entry);
  current_ = int(entries_.size()) - 1;
}

QString HitHistory::step(int delta) {
  if (entries_.isEmpty()) {
    current_ = -1;
    return {};
  }
  // Stepping past either end stays on that end, so back() at the oldest entry returns the same
  // entry again.
  current_ = std::clamp(current_ + delta, 0, int(entries_.size()) - 1);
  return entries_.at(current_);
}

QString HitHistory::back() { return step(-1); }
QString HitHistory::forward() { return step(1); }

void WordList::add(const QString& word) {
  words_.removeOne(word);
  words_.append(word);
}

QStringList WordList::newestFirst() const {
  // Words are kept oldest first, so reversing them gives the newest first.
  QStringList out(words_.crbegin(), words_.crend());
  return out;
}

}  // namespace pravella::textdic
