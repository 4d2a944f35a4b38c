#pragma once
// The characters of a long document (its raw text: paragraphs end in U+2029), kept up to date
// with each change of it in pieces of a few tens of thousands of characters, so that taking
// them costs a copy of the list of pieces, not a walk through the document: reading the text
// of a memo of 10 MB takes the GUI thread some 100 ms, more on a busy machine. A change costs
// the text it added and an edit of one piece. A short document is not mirrored; one that grows
// long is read whole once, as is one whose changes the mirror loses track of (which it sees by
// its length, or by a change it was not told the place of: a document without a layout).

#include <QObject>
#include <QString>
#include <vector>

class QTextDocument;

namespace pravella {

class TextMirror : public QObject {
 public:
  // Mirrors `document` while it holds more than `longerThan` characters.
  TextMirror(QTextDocument* document, int longerThan, QObject* parent = nullptr);

  // The document's raw text in pieces, in order (GUI thread).
  std::vector<QString> pieces();

  static constexpr qsizetype kPiece = 32 * 1024;

 private:
  void change(int position, int removed, int added);
  void readWhole();
  void remove(qsizetype position, qsizetype count);
  void insert(qsizetype position, const QString& text);
  // The piece that holds `position` and the position in it; the end is past the last piece.
  std::pair<std::size_t, qsizetype> locate(qsizetype position) const;
  qsizetype documentLength() const;

  QTextDocument* document_;
  int longerThan_;
  bool valid_ = false;
  bool told_ = false;  // a change was told where it was since the last change
  qsizetype length_ = 0;
  std::vector<QString> pieces_;
};

}  // namespace pravella
