/*
 * Reads the text printed by a command-line ftp client: long-listing lines, the current remote
 * directory, answers to time queries and the line that best explains a failure. A listing line is
 * known by its first character. nameAfterEighthWord takes the name as everything after the eighth
 * blank-separated word, so names with leading or inner blanks come through whole. Names that start
 * with a dot are hidden and do not count against the limit on entries shown, used by listedEntries
 * and by ListingFilter; ListingFilter also keeps its counts from one line to the next. Each parser
 * accepts CRLF line ends by dropping a trailing carriage return.
 */
#include "net/ftp/ftp_listing.h"

#include <QRegularExpression>

#include <QStringDecoder>

namespace pravella::ftp {

QStringList listingLines(const QString& output) {
  // A line is kept only if it starts with one of the type letters of a long listing, or '-' for a
  // plain file; totals and messages are dropped.
  static const QString kinds = QStringLiteral("bcdlsw-");
  QStringList kept;
  for (const QString& l : output.split(QLatin1Char('\n'))) {
    if (!l.isEmpty() && kinds.contains(l.front())) kept << l;
  }
  return kept;
}

static std::optional<QStringView> nameAfterEighthWord(QStringView line) {
  qsizetype i = 0;
  const qsizetype n = line.size();
  // Each pass skips the blanks before a word and then the word itself, and a line that ends before
  // the eighth word gives no name. For "-rw-r--r-- 1 u g 5 Jan 1 00:00 a b" the eighth word is
  // "00:00" and the name is "a b".
  for (int word = 0; word < 8; ++word) {
    while (i < n && line[i] == QLatin1Char(' ')) ++i;
    if (i == n) return std::nullopt;
    while (i < n && line[i] != QLatin1Char(' ')) ++i;
  }
  // The name stands one blank after the time field; further blanks belong to it (" lead.txt"
  // and "lead.txt" are two files).
  if (i == n || line[i] != QLatin1Char(' ')) return std::nullopt;
  QStringView name = line.mid(i + 1);
  // Only link lines are cut, so a plain file really named "x -> y" keeps its whole name.
  if (line.startsWith(QLatin1Char('l'))) {
    const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
    if (arrow >= 0) name.truncate(arrow);
  }
  // Tested after the arrow's cut: "00:00  -> target" names no link at all.
  if (name.trimmed().isEmpty()) return std::nullopt;
  return name;
}

QVector<Entry> parseListing(const QString& text) {
  QVector<Entry> entries;
  // For "a\nb" only "a" is read, and text with no line feed at all gives no entries.
  const qsizetype end = text.lastIndexOf(QLatin1Char('\n'));  // what follows the last line feed is no whole line
  if (end < 0) return entries;
  for (QStringView l : QStringView(text).left(end).tokenize(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (auto name = nameAfterEighthWord(l)) entries.append({l.toString(), name->toString()});
  }
  return entries;
}

static bool isHidden(QStringView name) {
  // ".." is not hidden, so it counts against the limit like any other name.
  return name.startsWith(QLatin1Char('.')) && name != QLatin1String("..");
}

static bool isListingLine(QStringView line) {
  static const QString kinds = QStringLiteral("bcdlsw-");
  return !line.isEmpty() && kinds.contains(line.front());
}

ListedEntries listedEntries(const QString& output, int shown) {
  // One pass over the text, no line kept but those returned: a folder of a million entries
  // takes no more memory than its text.
  ListedEntries listed;
  // Counts the visible entries appended so far; hidden entries are appended without being counted.
  int kept = 0;
  for (QStringView l : QStringView(output).tokenize(QLatin1Char('\n'))) {
    if (!isListingLine(l)) continue;
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    const std::optional<QStringView> name = nameAfterEighthWord(l);
    if (!name) continue;
    const bool hidden = isHidden(*name);
    if (!hidden) ++listed.total;
    // Past the last one shown, entries are only counted.
    if (listed.more || (!hidden && kept == shown)) {
      listed.more = true;
      continue;
    }
    // With shown 2 and the names a, .h, b, c in that order: a, .h and b are kept, c sets more, and
    // total ends at 3.
    listed.entries.append({l.toString(), name->toString()});
    if (!hidden) ++kept;
  }
  return listed;
}

// The state lasts from one call to the next: seen_ counts visible lines let through, dropped_
// counts those held back, and once cut_ is set every later line is dropped.
bool ListingFilter::keep(QByteArrayView line) {
  if (cut_) return false;
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(line);
  // The first line that is not valid UTF-8 or holds a NUL is still passed on, and it marks the
  // cut.
  if (decoder.hasError() || line.contains('\0')) {
    cut_ = true;
    return true;
  }
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  QStringView l(text);
  // Lines that are not entries, such as server replies, always pass.
  if (!isListingLine(l)) return true;
  if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  const std::optional<QStringView> name = nameAfterEighthWord(l);
  if (!name) return true;
  // A hidden entry passes only while seen_ is at most shown_; a hidden line refused here is not
  // added to dropped_.
  if (isHidden(*name)) return seen_ <= shown_;
  if (seen_ <= shown_) {
    ++seen_;
    return true;
  }
  ++dropped_;
  return false;
}

qint64 listedSize(const QString& line) {
  // Takes the fifth blank-separated word, the size column of a long listing; anything that is not
  // a non-negative number gives -1.
  const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool ok = false;
  const qint64 size = words.value(4).toLongLong(&ok);
  return ok && size >= 0 ? size : -1;
}

QString resultText(const QByteArray& bytes) {
  // Bytes after the first NUL are ignored, and if the rest is not valid UTF-8 the result is empty,
  // not half decoded.
  const qsizetype nul = bytes.indexOf('\0');
  const QByteArray head = nul < 0 ? bytes : bytes.left(nul);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(head);
  if (decoder.hasError()) return {};
  return text;
}

QString tailOf(const QString& output, qsizetype chars) {
  if (output.size() <= chars) return output;
  // With 100 characters and chars 30, from starts at 70; a line feed at 75 moves it to 76, and the
  // note reports 76 characters left out. A line feed that is the last character leaves from where
  // it was.
  qsizetype from = output.size() - chars;
  // From the start of a line, where there is one in the tail.
  if (const qsizetype feed = output.indexOf(QLatin1Char('\n'), from); feed >= 0 && feed + 1 < output.size())
    from = feed + 1;
  return QStringLiteral("[%1 characters of output before these not shown]\n").arg(from) + output.mid(from);
}

// Drops dotted names, but not "..", keeping the order of the rest.
QVector<Entry> withoutHidden(const QVector<Entry>& entries) {
  QVector<Entry> kept;
  for (const Entry& e : entries) {
    if (isHidden(e.name)) continue;
    kept.append(e);
  }
  return kept;
}

// Takes the text between the first quote and the next quote that is not doubled, so 257 "/a ""b"""
// gives /a "b"; a quote that is never closed gives nothing.
static std::optional<QString> quotedPath(QStringView reply) {
  const qsizetype open = reply.indexOf(QLatin1Char('"'));
  if (open < 0) return std::nullopt;
  QString path;
  for (qsizetype i = open + 1; i < reply.size(); ++i) {
    if (reply[i] == QLatin1Char('"')) {
      if (i + 1 < reply.size() && reply[i + 1] == QLatin1Char('"')) {  // "" stands for one quote
        path += QLatin1Char('"');
        ++i;
        continue;
      }
      return path;
    }
    path += reply[i];
  }
  return std::nullopt;
}

std::optional<QString> currentDirectory(const QString& output) {
  std::optional<QString> remote;
  std::optional<QString> reply;
  for (QStringView l : QStringView(output).tokenize(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // The client's own "Remote directory: " line wins over a 257 reply, and of each kind the last
    // one is kept; mid(18) skips the prefix.
    if (l.startsWith(QLatin1String("Remote directory: "))) {
      remote = l.mid(18).toString();
    } else if (l.startsWith(QLatin1String("257 ")) || l.startsWith(QLatin1String("257-"))) {
      if (auto p = quotedPath(l)) reply = p;
    }
  }
  return remote ? remote : reply;
}

static bool isErrorReply(QStringView l) {
  // Matches FTP error replies: a 4 or 5 and two more digits, then a blank or a continuation
  // hyphen, as in "550 " or "421-".
  return l.size() >= 4 && (l[0] == QLatin1Char('4') || l[0] == QLatin1Char('5')) && l[1].isDigit() &&
         l[2].isDigit() && (l[3] == QLatin1Char(' ') || l[3] == QLatin1Char('-'));
}

QString failureLine(const QString& output) {
  QString reply, own, passive;
  bool notConnected = false;
  for (QStringView l : QStringView(output).tokenize(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (reply.isEmpty() && isErrorReply(l)) reply = l.toString();
    if (own.isEmpty() && l.startsWith(QLatin1String("ftp: "))) own = l.toString();
    if (l.startsWith(QLatin1String("Not connected."))) notConnected = true;
    // Only the latest 227 reply is kept, the one that the mismatch message follows.
    if (l.startsWith(QLatin1String("227 "))) passive = l.toString();
    // tnftp will not open a data connection to another host than the server's, and says only
    // this, after which the transfer has nothing: the server's passive reply names where.
    if (own.isEmpty() && l.startsWith(QLatin1String("Passive mode address mismatch."))) {
      // The fifth and sixth numbers are the high and low bytes of the port: 19 and 137 give
      // 19*256+137 = 5001.
      static const QRegularExpression kAddress(QStringLiteral(R"(\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\))"));
      const QRegularExpressionMatch m = kAddress.match(passive);
      own = m.hasMatch() ? QStringLiteral(
                               "the server's passive reply sends the data to %1.%2.%3.%4 port %5, another "
                               "host than the one connected to; the ftp program does not connect there")
                               .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4))
                               .arg(m.captured(5).toInt() * 256 + m.captured(6).toInt())
                         : QStringLiteral(
                               "the server's passive reply sends the data to another host; the ftp "
                               "program does not connect there");
    }
  }
  // The server's first refusal says most; tnftp's own errors come after it on standard error
  // (a refused log-in is followed by "Can't bind for data connection").
  if (!reply.isEmpty()) return reply;
  if (!own.isEmpty()) return own;
  return notConnected ? QStringLiteral("Not connected.") : QString();
}

bool outputReportsFailure(const QString& output) { return !failureLine(output).isEmpty(); }

// Unlike failureLine, any client error line, "Not connected.", a refused login or a 530 reply
// marks the whole session as failed, while other 4xx and 5xx replies do not.
bool sessionFailed(const QString& output) {
  for (QStringView l : QStringView(output).tokenize(QLatin1Char('\n'))) {
    if (l.startsWith(QLatin1String("ftp: ")) || l.startsWith(QLatin1String("Not connected.")) ||
        l.startsWith(QLatin1String("Login failed.")) || l.startsWith(QLatin1String("530")))
      return true;
  }
  return false;
}

TimeAnswers timeAnswers(const QString& output, const QString& name) {
  // After the first of these marks, the marks come in pairs that frame each query: the second mark
  // opens one, the third closes it, the fourth opens the next. Marks after the first are not kept
  // in rest.
  static const QLatin1String kMark("Local directory now: ");
  const QString head = name + QLatin1Char('\t');
  TimeAnswers answers;
  QStringList rest;
  int marks = 0;
  QString time;
  for (const QString& l : output.split(QLatin1Char('\n'))) {
    const bool mark = l.startsWith(kMark);
    if (mark) ++marks;
    if (marks < 2 || (marks % 2 == 1 && !mark)) {  // outside every query
      rest << l;
      continue;
    }
    if (!mark) {  // the answer of the query that is open
      QString answer = l;
      if (answer.endsWith(QLatin1Char('\r'))) answer.chop(1);
      // Only an answer of the form name, tab, time counts: for "a.txt\t12:00" and the name a.txt
      // the time is "12:00", and the last such line in the query wins.
      if (answer.startsWith(head) && answer.size() > head.size()) time = answer.mid(head.size());
      continue;
    }
    if (marks % 2 == 1) {  // a query ends
      // A query with no matching answer still adds an empty string, so times stays in step with
      // the queries made.
      answers.times << time;
      time.clear();
    }
  }
  answers.rest = rest.join(QLatin1Char('\n'));
  return answers;
}

QString joinRemote(const QString& directory, const QString& name) {
  // Trailing slashes of the directory go, except for a lone "/", and so do the slashes around the
  // name. ("/pub//", "/x/") gives "/pub/x", ("/", "a") gives "/a", and an empty name gives back
  // the directory.
  QString dir = directory;
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  QString tail = name;
  while (tail.startsWith(QLatin1Char('/'))) tail.remove(0, 1);
  while (tail.endsWith(QLatin1Char('/'))) tail.chop(1);
  if (tail.isEmpty()) return dir;
  if (dir.isEmpty()) return tail;
  if (dir.endsWith(QLatin1Char('/'))) return dir + tail;
  return dir + QLatin1Char('/') + tail;
}

}  // namespace pravella::ftp
