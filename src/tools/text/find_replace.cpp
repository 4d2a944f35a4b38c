#include "tools/text/find_replace.h"
#include "platform/rich_text_file.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace pravella::findtext {

QString documentText(const QTextDocument& document) { return plainTextOf(document); }

qsizetype findForward(QStringView text, QStringView find, qsizetype from) {
  if (find.isEmpty() || from < 0 || from > text.size() - find.size()) return -1;
  return text.indexOf(find, from, Qt::CaseInsensitive);
}

qsizetype findBackward(QStringView text, QStringView find, qsizetype from) {
  if (find.isEmpty() || from < 0) return -1;
  from = std::min(from, text.size() - find.size());
  if (from < 0) return -1;
  return text.lastIndexOf(find, from, Qt::CaseInsensitive);
}

qsizetype findAll(QStringView text, QStringView find, qsizetype from, qsizetype until, std::vector<int>& hits) {
  const qsizetype n = find.size();
  if (n == 0 || until >= text.size()) until = text.size();
  if (n == 0) return until;
  // A match may start before `until` and run past it.
  const QStringView span = text.first(std::min(text.size(), until + n - 1));
  for (qsizetype at = span.indexOf(find, from, Qt::CaseInsensitive); at >= 0;
       at = span.indexOf(find, from, Qt::CaseInsensitive)) {
    hits.push_back(static_cast<int>(at));
    from = at + n;
  }
  return std::max(from, until);
}

bool replaceAllRefused(QStringView text, QStringView find, QStringView replacement) {
  return find.isEmpty() || text.size() < find.size() || sameTexts(find, replacement);
}

bool sameTexts(QStringView find, QStringView replacement) { return !find.isEmpty() && find == replacement; }

namespace {

// The text being rewritten, as pieces: runs of the original text (kept) and inserted
// replacements. The search runs over this virtual text without rebuilding it per replacement.
struct Piece {
  bool inserted = false;
  qsizetype start = 0;  // in the original text, for a kept run
  qsizetype length = 0;
  QString text;  // for an inserted piece
};

class Rewrite {
 public:
  explicit Rewrite(QStringView original) : original_(original) {}

  qsizetype size() const { return size_; }

  // The characters of the virtual text from `from` to its end within the written part.
  QString tail(qsizetype from) const {
    QString out;
    qsizetype at = size_;
    for (auto it = pieces_.rbegin(); it != pieces_.rend() && at > from; ++it) {
      at -= it->length;
      const qsizetype skip = std::max<qsizetype>(0, from - at);
      const QStringView piece = it->inserted ? QStringView(it->text) : original_.mid(it->start, it->length);
      out.prepend(piece.mid(skip).toString());
    }
    return out;
  }

  void keep(qsizetype start, qsizetype length) {
    if (length <= 0) return;
    if (!pieces_.empty() && !pieces_.back().inserted && pieces_.back().start + pieces_.back().length == start) {
      pieces_.back().length += length;
    } else {
      pieces_.push_back({false, start, length, {}});
    }
    size_ += length;
  }

  void insert(const QString& text) {
    if (text.isEmpty()) return;
    pieces_.push_back({true, 0, text.size(), text});
    size_ += text.size();
  }

  // Cuts the written part back to `length` characters.
  void truncate(qsizetype length) {
    while (size_ > length) {
      Piece& last = pieces_.back();
      const qsizetype cut = std::min(last.length, size_ - length);
      last.length -= cut;
      if (last.inserted) last.text.truncate(last.length);
      size_ -= cut;
      if (last.length == 0) pieces_.pop_back();
    }
  }

  // The edits that turn the original into the result: each replaces an original range (the gap
  // between two kept runs) by the inserted text between them, in ascending order. `ends` holds,
  // for each replacement in order, the end of the original text it had taken up to then: the
  // replacements whose end is within an edit's range were made by it.
  std::vector<ReplaceAllEdits::Edit> edits(qsizetype restStart, const std::vector<qsizetype>& ends) const {
    std::vector<ReplaceAllEdits::Edit> out;
    qsizetype originalAt = 0;
    QString pending;
    auto flush = [&](qsizetype nextKept) {
      if (nextKept > originalAt || !pending.isEmpty()) {
        const auto made = std::upper_bound(ends.begin(), ends.end(), nextKept) - ends.begin();
        out.push_back({originalAt, nextKept, pending, static_cast<int>(made)});
      }
      pending.clear();
    };
    for (const Piece& p : pieces_) {
      if (p.inserted) {
        pending += p.text;
      } else {
        flush(p.start);
        originalAt = p.start + p.length;
      }
    }
    flush(restStart);
    return out;
  }

 private:
  QStringView original_;
  std::vector<Piece> pieces_;
  qsizetype size_ = 0;
};

}  // namespace

ReplaceAllEdits::ReplaceAllEdits(const QTextDocument& document, const QString& find, const QString& replacement,
                                 const Progress& progress) {
  workOut(documentText(document), find, replacement, progress, nullptr);
  revision_ = document.revision();
}

ReplaceAllEdits::ReplaceAllEdits(const QString& text, const QString& find, const QString& replacement,
                                 const std::atomic<bool>* stop) {
  workOut(text, find, replacement, {}, stop);
}

void ReplaceAllEdits::workOut(const QString& text, const QString& find, const QString& replacement,
                              const Progress& progress, const std::atomic<bool>* stop) {
  if (replaceAllRefused(text, find, replacement)) {
    refused_ = true;
    return;
  }
  const qsizetype n = find.size();
  // A replacement that holds the find text would be found again in itself: the search goes on
  // after it, each match replaced once ("S" -> "SS", a change of case).
  const bool holdsFind = replacement.contains(find, Qt::CaseInsensitive);

  Rewrite written(text);
  qsizetype rest = 0;  // the original text from here on is not yet written
  qsizetype from = 0;  // where the next search starts, in the virtual text
  std::vector<qsizetype> ends;
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    // A match may begin inside what was written (at most n - 1 characters before its end, or
    // further back where the last replacement was shorter) and run into the rest.
    qsizetype at = -1;
    if (from < written.size()) {
      const QString window = written.tail(from) + QStringView(text).mid(rest, n - 1).toString();
      const qsizetype j = window.indexOf(find, 0, Qt::CaseInsensitive);
      if (j >= 0 && from + j < written.size()) at = from + j;
    }
    if (at < 0) {
      const qsizetype m = QStringView(text).indexOf(find, rest, Qt::CaseInsensitive);
      if (m < 0) break;
      written.keep(rest, m - rest);
      rest = m + n;
    } else {
      const qsizetype fromWritten = std::min(n, written.size() - at);
      written.truncate(at);
      rest += n - fromWritten;
    }
    written.insert(replacement);
    ends.push_back(rest);
    if (stop && (ends.size() & 1023) == 0 && stop->load()) return;
    from = holdsFind ? written.size() : std::max<qsizetype>(0, written.size() - n);
    if (progress && clock.elapsed() > 1000) {
      progress(written.size() + (text.size() - rest) - n - 1, written.size() - replacement.size());
      clock.restart();
    }
  }
  count_ = static_cast<int>(ends.size());
  if (count_ > 0) edits_ = written.edits(rest, ends);
}

bool ReplaceAllEdits::apply(QTextDocument& document, int ms) {
  if (done()) return true;
  // Worked out on the text as it was: edited meanwhile by anything else, it stops.
  if (revision_ >= 0 && document.revision() != revision_) return false;
  // Each span is a step of Qt's undo of its own: undone all at once, 300,000 replacements
  // would hold the window for a second; the caller makes them one step to the user.
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  QElapsedTimer clock;
  clock.start();
  do {
    const Edit& edit = edits_[next_++];
    cursor.setPosition(static_cast<int>(edit.start + shift_));
    cursor.setPosition(static_cast<int>(edit.end + shift_), QTextCursor::KeepAnchor);
    cursor.insertText(edit.text);
    shift_ += edit.text.size() - (edit.end - edit.start);
    applied_ = edit.made;
  } while (!done() && (ms < 0 || clock.elapsed() < ms));
  cursor.endEditBlock();
  revision_ = document.revision();
  return true;
}

int replaceAll(QTextDocument& document, const QString& find, const QString& replacement, const Progress& progress,
               const std::function<void()>& beforeEditing) {
  ReplaceAllEdits edits(document, find, replacement, progress);
  if (edits.refused()) return -1;
  if (edits.count() == 0) return 0;
  if (beforeEditing) beforeEditing();
  edits.apply(document);
  return edits.count();
}

}  // namespace pravella::findtext
