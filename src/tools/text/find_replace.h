#pragma once
// Find and replace on a document's text, case-insensitively in place: at each position the
// text is compared with the find text over the find text's length, character by character
// folded. Lower-casing a copy of the whole text instead would shift every later position where
// a mapping changes length (İ, ß), and edit the wrong text.

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>
#include <vector>

class QTextDocument;

namespace pravella::findtext {

// The document's characters as positions count them: one character per position, paragraph and
// line separators as "\n", pictures as U+FFFC.
QString documentText(const QTextDocument& document);

// The first position at or after `from` (and at most text length minus find length) where the
// find text stands, or -1. An empty find text is never found.
qsizetype findForward(QStringView text, QStringView find, qsizetype from);

// The first match found going down from `from` to 0 (a match starting at `from` counts), or -1.
qsizetype findBackward(QStringView text, QStringView find, qsizetype from);

// The matches that start from `from` up to before `until`, each searched for after the end of
// the one before, appended to `hits`. Answers where the search goes on: at or after `until`,
// the text's size once it is done. A long text is searched in such spans, a turn each.
qsizetype findAll(QStringView text, QStringView find, qsizetype from, qsizetype until, std::vector<int>& hits);

// A replace-all is refused when the find text is empty, the text is shorter than it, or the
// replacement is the find text itself (it would change nothing).
bool replaceAllRefused(QStringView text, QStringView find, QStringView replacement);
bool sameTexts(QStringView find, QStringView replacement);

// Progress of a replace-all: the largest position so far and the position reached. Reported at
// most once a second.
using Progress = std::function<void(qsizetype maximum, qsizetype value)>;

// A replace-all worked out on a document's text, applied to it in spans (a long memo's, a turn
// of the event loop each), each span a step of Qt's undo of its own (see parked_edit_step.h for
// how they are undone as one).
class ReplaceAllEdits {
 public:
  ReplaceAllEdits(const QTextDocument& document, const QString& find, const QString& replacement,
                  const Progress& progress = {});
  // Worked out on a copy of a document's text (on a thread of its own): `stop` set, it ends
  // early, with no edits. The first `apply` is the caller's to match with the text.
  ReplaceAllEdits(const QString& text, const QString& find, const QString& replacement,
                  const std::atomic<bool>* stop);
  bool refused() const { return refused_; }
  // Replacements in all, and those made by the edits applied so far.
  int count() const { return count_; }
  int applied() const { return applied_; }
  bool done() const { return next_ >= edits_.size(); }
  // Applies the next edits for about `ms` (at least one; all of them when `ms` is negative), in
  // ascending order. Refuses (false, nothing changed) when the document was edited since the
  // last span by anything else: the edits no longer fit its text.
  bool apply(QTextDocument& document, int ms = -1);

  // An original range and the text in its place; `made`: the replacements made up to its end.
  struct Edit {
    qsizetype start, end;
    QString text;
    int made;
  };

 private:
  void workOut(const QString& text, const QString& find, const QString& replacement, const Progress& progress,
               const std::atomic<bool>* stop);
  bool refused_ = false;
  int count_ = 0;
  int applied_ = 0;
  std::vector<Edit> edits_;
  size_t next_ = 0;
  qsizetype shift_ = 0;  // how far the applied edits moved the original positions after them
  int revision_ = -1;
};

// Replaces every occurrence, left to right. After each replacement the search goes on one find
// length before the end of the inserted text, so a replacement shorter than the find text is
// tried again against its neighbourhood: "\n\n" -> "\n" collapses any run of line ends. After a
// replacement that holds the find text (ignoring case) it goes on after it instead. The
// document is edited once at the end, as one undo step, keeping the formats of the text around
// each replacement. `beforeEditing` runs just before the document is edited, when there is
// anything to replace. Returns the number of replacements, or -1 when refused (nothing changed).
int replaceAll(QTextDocument& document, const QString& find, const QString& replacement,
               const Progress& progress = {}, const std::function<void()>& beforeEditing = {});

}  // namespace pravella::findtext
