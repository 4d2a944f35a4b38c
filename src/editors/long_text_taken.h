#pragma once
// A long document's text taken on the GUI thread for a write on a thread of its own. A clone of
// hundreds of thousands of paragraphs costs the GUI thread seconds (each paragraph is made
// again); a document in one format throughout (a program's output, a recovered edit, a plain
// text with words typed into it) is taken as its characters and its formats, a tenth of a
// second for ten megabytes, and made again on the writer's thread. Any other is cloned.

#include <QFont>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextOption>
#include <functional>
#include <memory>
#include <optional>

#include "platform/atomic_file.h"

class QTextDocument;

namespace pravella {

class LongTextTaken {
 public:
  // GUI thread.
  static LongTextTaken of(const QTextDocument& document);
  // The same for a document in one format only; none for any other (it is not cloned).
  static std::optional<LongTextTaken> asCharactersOf(const QTextDocument& document);
  // `write` given the document as it was taken; on the thread that writes it.
  WriteResult writtenBy(const std::function<WriteResult(const QTextDocument&)>& write) const;
  // It was taken as its characters (not cloned).
  bool asCharacters() const { return !clone_; }

 private:
  std::shared_ptr<QTextDocument> clone_;
  QString raw_;
  QTextCharFormat chars_;       // of its text
  QTextCharFormat blockChars_;  // of its paragraphs
  QTextBlockFormat block_;
  QFont font_;
  QTextOption option_;
  qreal margin_ = 0;
  qreal indent_ = 0;
};

}  // namespace pravella
