#include "editors/ui/long_word_wrap.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

#include "editors/ui/long_memo_layout.h"

namespace pravella {

namespace {

bool breaksWord(QChar c) { return c.isSpace() || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// Removals smaller than this are keys of a deletion: the whole document is scanned again for a
// long word only after a larger one.
constexpr int kScanChangesFrom = 64;

class LongWordWrap : public QObject {
 public:
  explicit LongWordWrap(QTextEdit* edit) : QObject(edit), edit_(edit) {
    setObjectName(QStringLiteral("longWordWrap"));
  }

  void follow(QTextDocument* doc) {
    if (doc_ == doc) return;
    if (doc_) disconnect(doc_, nullptr, this, nullptr);
    doc_ = doc;
    if (!doc_) return;
    connect(doc_, &QTextDocument::contentsChange, this, &LongWordWrap::changed);
    setAnywhere(longestUnbrokenRun(*doc_) > kLongestWordWrappedAtBoundaries);
  }

 private:
  // The mode in force, or the one a long memo is about to be laid out in.
  QTextOption::WrapMode mode() const { return switchPending_ ? wanted_ : edit_->wordWrapMode(); }

  void changed(int position, int removed, int added) {
    if (!doc_ || layoutBeingSwapped(*doc_)) return;
    const bool anywhere = mode() == QTextOption::WrapAnywhere;
    if (!anywhere) {
      // A new long word must cross the change (text put in, or a space taken out between two
      // words): look at the change and the word around it.
      if (added <= 0 && removed <= 0) return;
      int from = std::min(position, doc_->characterCount() - 1);
      for (int n = 0; from > 0 && n <= kLongestWordWrappedAtBoundaries && !breaksWord(doc_->characterAt(from - 1)); ++n)
        --from;
      const int end = doc_->characterCount() - 1;
      int to = std::min(position + added, end);
      for (int n = 0; to < end && n <= kLongestWordWrappedAtBoundaries && !breaksWord(doc_->characterAt(to)); ++n)
        ++to;
      if (to - from <= kLongestWordWrappedAtBoundaries) return;
      QTextCursor span(doc_);
      span.setPosition(from);
      span.setPosition(to, QTextCursor::KeepAnchor);
      if (longestUnbrokenRun(span.selectedText()) > kLongestWordWrappedAtBoundaries) setAnywhere(true);
      return;
    }
    // A long word goes with text removed or a space put into it. A memo under half a million
    // characters is scanned again at once (a millisecond); a longer one only after a large
    // removal (a document replaced, the memo emptied), not for each key typed or deleted.
    const bool small = doc_->characterCount() < LongMemoMoves::kWalkFromChars;
    if (removed >= kScanChangesFrom || doc_->characterCount() <= 1 || (small && (removed > 0 || added > 0)))
      setAnywhere(longestUnbrokenRun(*doc_) > kLongestWordWrappedAtBoundaries);
  }

  // Set on the editor, not the document: the editor puts its own mode back into the document
  // whenever its line wrap changes (a long memo's fixed width).
  void setAnywhere(bool anywhere) {
    const auto wanted = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode() == wanted) return;
    wanted_ = wanted;
    if (!doc_ || doc_->characterCount() < LongMemoMoves::kWalkFromChars || layoutParked(*doc_)) {
      switchPending_ = false;
      edit_->setWordWrapMode(wanted);
      return;
    }
    // A long memo laid out again in the other wrap at once would hold the window for seconds
    // (everything down to the caret): it is switched once the edit in hand is done.
    if (switchPending_) return;
    switchPending_ = true;
    QMetaObject::invokeMethod(this, [this] { switchLongMemo(); }, Qt::QueuedConnection);
  }

  // The long memo laid out anew from the top in short steps, as when it was read in, and walked
  // down to the caret before the keys typed meanwhile go in (the status line says so).
  void switchLongMemo() {
    if (!switchPending_) return;
    switchPending_ = false;
    if (!doc_ || edit_->wordWrapMode() == wanted_) return;
    if (layoutParked(*doc_)) {
      edit_->setWordWrapMode(wanted_);
      return;
    }
    // The caret waits at the start meanwhile, as when the memo was read in: drawing it further
    // down would lay out everything above it at once.
    const QTextCursor kept = edit_->textCursor();
    parkLayout(*doc_);
    edit_->setWordWrapMode(wanted_);
    edit_->setTextCursor(QTextCursor(doc_));
    unparkLayout(*doc_);
    QPointer<QTextEdit> edit(edit_);
    LongMemoMoves::walkThen(edit_, std::max(kept.position(), kept.anchor()), [edit, kept] {
      if (!edit) return;
      edit->setTextCursor(kept);
      edit->ensureCursorVisible();
    });
  }

  QTextEdit* edit_;
  QPointer<QTextDocument> doc_;
  QTextOption::WrapMode wanted_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
  bool switchPending_ = false;
};

}  // namespace

int longestUnbrokenRun(const QString& text) {
  int longest = 0;
  int run = 0;
  for (const QChar c : text) {
    if (breaksWord(c)) {
      run = 0;
    } else {
      ++run;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

int longestUnbrokenRun(const QTextDocument& doc) {
  int longest = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.length() - 1 > longest) longest = std::max(longest, longestUnbrokenRun(b.text()));
  return longest;
}

void keepLongWordsWrapped(QTextEdit* edit) {
  if (!edit) return;
  auto* watch = static_cast<LongWordWrap*>(
      edit->findChild<QObject*>(QStringLiteral("longWordWrap"), Qt::FindDirectChildrenOnly));
  if (!watch) watch = new LongWordWrap(edit);
  watch->follow(edit->document());
}

}  // namespace pravella
