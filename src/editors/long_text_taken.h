#pragma once
// A long document's text taken on the GUI thread for a write on a thread of its own. A clone of
// hundreds of thousands of paragraphs costs the GUI thread seconds (each paragraph is made
// again); so a document is taken as its characters, the runs of their formats and of its
// paragraphs' formats (formats are shared, not copied), its lists' formats, its pictures' data
// and a copy of each table or other frame among its paragraphs (only the frame's own
// paragraphs are made again): a walk over its paragraphs and their pieces, a tenth of the
// clone, and made again on the writer's thread with the same text, formats, lists, pictures and
// frames. One that would not read back as it was taken (a character that would end a paragraph
// or a frame inserted again, an object of another kind, a list both in a frame and outside it)
// is cloned.

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <QTextOption>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"

class QTextDocument;

namespace pravella {

class LongTextTaken {
 public:
  // GUI thread.
  static LongTextTaken of(const QTextDocument& document);
  // The same, taken as its runs; none for a document they cannot carry (it is not cloned).
  static std::optional<LongTextTaken> asCharactersOf(const QTextDocument& document);
  // `write` given the document as it was taken; on the thread that writes it.
  WriteResult writtenBy(const std::function<WriteResult(const QTextDocument&)>& write) const;
  // It was taken as its characters (not cloned).
  bool asCharacters() const { return !clone_; }

 private:
  // So many characters in the document's format `format`, or a frame (kFrame).
  static constexpr int kFrame = -2;
  struct Run {
    qsizetype length;
    int format;
  };
  // The paragraphs from the one that begins at `at` on in the document's format `format`.
  struct Paragraphs {
    qsizetype at;
    int format;
  };

  // A list the paragraphs of its object index `object` are in.
  struct List {
    int object;
    QTextFormat format;
  };
  // What the document gives for a picture's (or attachment's) name, of the kind `type`.
  struct Resource {
    int type;
    QUrl name;
    QVariant data;
  };

  std::shared_ptr<QTextDocument> clone_;
  QString raw_;  // its paragraphs, each mark a QChar::ParagraphSeparator
  // Over raw_, each paragraph mark in the character format of the paragraph it begins.
  std::vector<Run> chars_;
  std::vector<Paragraphs> blocks_;  // its paragraphs' formats, the first from 0
  int firstChars_ = -1;             // the first paragraph's character format
  QList<QTextFormat> formats_;      // the document's, by index
  std::vector<List> lists_;         // in the order their first paragraphs come
  // Each frame's copy, from its first mark to its last (no thread: the writer's uses it).
  std::vector<std::shared_ptr<QTextDocument>> frames_;
  std::vector<Resource> resources_;
  QTextFormat root_;
  QFont font_;
  QTextOption option_;
  qreal margin_ = 0;
  qreal indent_ = 0;
  QSizeF pageSize_;
  QString styleSheet_;
  QString title_;
  QString url_;
};

}  // namespace pravella
