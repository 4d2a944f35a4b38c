#pragma once
// Reading what tnftp printed: the long-listing lines and their entry names, the current
// remote directory, and whether a run failed (tnftp exits 0 even when a login, a cd or a
// transfer failed, so its replies decide).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace pravella::ftp {

struct Entry {
  QString line;  // as printed
  QString name;
};

// The lines that begin with b, c, d, l, s, w or "-" (devices, directories, links, sockets,
// plain files); other chatter goes.
QStringList listingLines(const QString& output);

// The entries of a listing text. Only lines ended by a line feed are examined; a line needs
// more than 8 blank-separated words. The name is the rest of the line after the eighth word
// and the one blank that follows it, every other blank kept; a link's name ends before " -> ";
// a name of blanks only (a link's before its arrow) is no entry.
QVector<Entry> parseListing(const QString& text);

// The size a long-listing line gives (its fifth word); -1 when that is no number.
qint64 listedSize(const QString& line);

// Output bytes up to the first NUL, as UTF-8; invalid UTF-8 gives no text.
QString resultText(const QByteArray& bytes);

// A listing shows this many entries at most: a folder of a million keeps neither the window
// nor the memory for long.
inline constexpr int kEntriesShown = 10000;
// What of a run's output the monitor is given at most: its end, after a line saying how much
// went before it.
inline constexpr qsizetype kMonitorTail = 64 * 1024;
QString tailOf(const QString& output, qsizetype chars = kMonitorTail);

// The entries of a run's output, as parseListing gives them of its listingLines, up to the
// `shown`-th that withoutHidden keeps (hidden ones before it included); `total` counts all
// that withoutHidden keeps, `more` says whether any was left out.
struct ListedEntries {
  QVector<Entry> entries;
  int total = 0;
  bool more = false;
};
ListedEntries listedEntries(const QString& output, int shown);

// Keeps a listing run's output small as it comes, a line at a time (ChildRequest::keepLine):
// every line but the entries past the first `shown` + 1 that withoutHidden keeps, which are only
// counted. listedEntries of what it kept, with `dropped` added to its total, is what it gives of
// the whole output. Lines after a NUL or invalid UTF-8 (where resultText ends the text) are
// dropped uncounted.
class ListingFilter {
 public:
  explicit ListingFilter(int shown) : shown_(shown) {}
  bool keep(QByteArrayView line);
  int dropped() const { return dropped_; }

 private:
  int shown_;
  int seen_ = 0;
  int dropped_ = 0;
  bool cut_ = false;
};

// Drops "." and the hidden entries; ".." stays as the way up.
QVector<Entry> withoutHidden(const QVector<Entry>& entries);

// The current directory from the names run: the last "Remote directory: " line, else the
// last 257 reply's quoted path; nothing when neither is there.
std::optional<QString> currentDirectory(const QString& output);

// True when the output holds a 4xx or 5xx reply, "Not connected." or an "ftp: " error line.
bool outputReportsFailure(const QString& output);
// The line that says why a run failed: the server's first 4xx or 5xx reply, else the
// program's own first error ("ftp: ..."), else "Not connected."; empty when none is there.
QString failureLine(const QString& output);
// True when the run had no session to work in (no connection, no log-in), so that any other
// command would fail alike.
bool sessionFailed(const QString& output);

// What tnftp printed for the time queries of a script (see timeQuery in ftp_scripts.h): one
// time for each query, in order ("" where the server did not tell), and the output without the
// queries and their answers, by which the rest of the run is judged. The first "Local directory
// now: " line is the script's own "lcd"; each pair after it holds one answer.
struct TimeAnswers {
  QStringList times;
  QString rest;
};
TimeAnswers timeAnswers(const QString& output, const QString& name);

// `directory` joined with `name`: one "/" between, none doubled or trailing.
QString joinRemote(const QString& directory, const QString& name);

}  // namespace pravella::ftp
