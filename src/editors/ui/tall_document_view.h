#pragma once
// A document too tall for a memo to show (see memo_height.h), shown as its plain text in place
// of the memo: read-only, scrollable, searchable and copyable, with its path above it. A plain
// text editor lays out only the lines in sight, so it holds documents of millions of lines.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "editors/ui/find_round.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace pravella {

class DocumentSlot;

class TallDocumentView : public QWidget {
 public:
  // Lies over `memo`, as large as it, while it shows a document.
  explicit TallDocumentView(QWidget* memo);
  ~TallDocumentView() override;

  // Shows `text`, the plain text of the document at `path`, and takes the focus. A text of
  // millions of lines goes into the view in steps between which the event loop runs, so that
  // the end of the application and the copies of edits never wait for all of it.
  void showDocument(const QString& path, const QString& text);
  // Whether part of the text is still to go into the view.
  bool filling() const { return !pending_.isEmpty(); }
  // Hidden, its text let go: the memo shows a document again.
  void leave();
  bool showing() const { return !path_.isEmpty(); }
  const QString& path() const { return path_; }
  // The shown document (or a folder it lies in) was moved in another view, the finder say:
  // the view names it where it is now, then `followed` is told, so that its owner's saves and
  // lists go there too and never make the old place again.
  void whenMoved(std::function<void(const QString& path)> followed) { followed_ = std::move(followed); }

  QPlainTextEdit* textView() const { return text_; }
  QLineEdit* findField() const { return find_; }
  QLabel* pathLabel() const { return pathLabel_; }

  // The status line's text while the view shows a document.
  static QString shownMessage(const QString& path, int lines);
  static QString notFoundMessage(const QString& wanted);
  static QString nothingToFindMessage();
  // A find's place is in the text read but not in the view yet.
  static QString stillFillingMessage(const QString& wanted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The next place of the find field's text after the caret (before it). Past the last place
  // the selection stays and the status line says so; the same find again goes round.
  void findNext(bool backwards);
  void say(const QString& message);
  // A find succeeded: the status line says what it said of the document again.
  void foundSaid();
  // Puts the next lines of pending_ into the view, and asks for the step after, unless the
  // view was given another text (or left) since fill `fill` began.
  void fillStep(quint64 fill);
  // While a text goes in, the document's growing tables are mappings that grow without a copy
  // (large_blocks.h); let go once it is in or left.
  void holdBlocksMapped(bool hold);

  // One step puts pieces of at most this many characters and lines into the view for about
  // kFillStepMs.
  static constexpr qsizetype kFillPieceChars = qsizetype{1} << 14;
  static constexpr int kFillPieceLines = 512;
  static constexpr int kFillStepMs = 20;

  QWidget* memo_;
  QString path_;
  // Known to the registry of open documents while it shows one, so that a move reaches it.
  std::unique_ptr<DocumentSlot> slot_;
  std::function<void(const QString&)> followed_;
  QString said_;  // the status line's last text from here
  QString pending_;   // the text being put into the view
  qsizetype filled_ = 0;  // how much of it is in
  quint64 fill_ = 0;  // which text is being put in
  bool blocksHeld_ = false;
  QString shown_;     // the status line's text of the document shown
  // A find whose place was not in the view yet: its text and where it is in pending_.
  struct Awaited {
    QString wanted;
    qsizetype at = 0;
  };
  std::optional<Awaited> awaited_;
  FindRound round_;
  // The memo's scroll bar policies (vertical, horizontal) before the view covered it.
  std::pair<Qt::ScrollBarPolicy, Qt::ScrollBarPolicy> memoBars_{Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded};
  QLabel* pathLabel_;
  QLineEdit* find_;
  QPlainTextEdit* text_;
};

// The view over `edit` (made when first needed), showing the plain text of `edit`'s document
// when that is kept without a layout for its height (long_memo_layout.h), `path` named; else
// left. The document itself is kept as it is: a view that saves it saves it whole. Null when
// nothing is shown.
TallDocumentView* coverWhenTooTall(QTextEdit* edit, const QString& path);
// The view over `edit` (made when first needed), showing `text`, the plain text of the document
// at `path` read aside: `edit` itself holds none of it.
TallDocumentView* showOverAsTall(QTextEdit* edit, const QString& path, const QString& text);

}  // namespace pravella
