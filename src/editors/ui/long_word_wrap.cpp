#include "editors/ui/long_word_wrap.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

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
  void changed(int position, int removed, int added) {
    if (!doc_) return;
    const bool anywhere = edit_->wordWrapMode() == QTextOption::WrapAnywhere;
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
    // A long word can go only with text removed; a whole scan is worth it for a large removal
    // (a document replaced, the memo emptied), not for each key of a deletion.
    if (removed >= kScanChangesFrom || doc_->characterCount() <= 1)
      setAnywhere(longestUnbrokenRun(*doc_) > kLongestWordWrappedAtBoundaries);
  }

  void setAnywhere(bool anywhere) {
    const auto mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // Set on the editor, not the document: the editor puts its own mode back into the
    // document whenever its line wrap changes (a long memo's fixed width).
    if (edit_->wordWrapMode() != mode) edit_->setWordWrapMode(mode);
  }

  QTextEdit* edit_;
  QPointer<QTextDocument> doc_;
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
