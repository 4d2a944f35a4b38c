#pragma once
// A document layout for long "flat" documents: the root frame only, paragraphs one below the
// other (see `isFlat`). Qt's own QTextDocumentLayout, after any change, walks every paragraph
// below it to set its place again: a key at the top of 300,000 lines costs a tenth of a second
// and more. Here each paragraph's height is kept in a tree of sums over paragraph numbers, so
// that a paragraph's place is a sum of O(log n) terms and a key costs the layout of its own
// paragraph only.
//
// - Paragraphs are laid out as QTextDocumentLayout lays them out (margins between them the
//   larger of the bottom and the top one, indent, text indent, alignment, line height, the
//   document's margin, inline pictures through Qt's own image handler), so that the caret,
//   a click and what is painted land where Qt's layout would put them.
// - Lazily: a paragraph not laid out yet counts with an estimated height; what is asked for
//   (painted, hit, its rectangle) is laid out at once, the rest in steps of about 20 ms on a
//   timer from the top, each step telling the new size as Qt's lazy layout does.
// - The lines of paragraphs far from what was last painted are let go once their height is
//   known (the heights stay), so that the memory does not grow with every paragraph laid out.
// - List items (bullets, numbers, letters, roman numerals; nested by their lists' indents; right
//   to left) are paragraphs indented by their list's indent, their markers drawn beside their
//   first lines where and as Qt's layout draws them.
// - A document that stops being flat (a table, a frame pasted in) is still laid out, though not
//   as Qt would; `flatnessLost` says so (on the next turn of the event loop) so that the owner
//   can give the document Qt's layout back. So does a view given with `keepSteady` set to wrap
//   its lines at a number of characters (QTextEdit::FixedColumnWidth): its editor tells that
//   number to Qt's layout alone. Lines of a fixed width in pixels and every word wrap mode are
//   laid out here.

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QFont>
#include <QPointer>
#include <QSizeF>
#include <QTextLayout>
#include <QTextOption>

#include <cstdint>
#include <vector>

class QTextBlock;
class QTextBlockFormat;
class QTextDocument;
class QTextEdit;

namespace pravella {

class FlatTextLayout : public QAbstractTextDocumentLayout {
  Q_OBJECT
  // Read and set by the text editor as on Qt's own layout.
  Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

 public:
  explicit FlatTextLayout(QTextDocument* doc);
  ~FlatTextLayout() override;

  // Whether `doc` is laid out here exactly as Qt's layout lays it out: its root frame only (no
  // tables, no child frames, no floating pictures), lists only of the styles drawn here with
  // items aligned to their leading side, no check boxes, no horizontal rules, no page breaks, no
  // border or padding on the root frame, no page height. It reads the root frame's children and
  // the document's formats, not its paragraphs: a format left over from text since deleted
  // counts too, except a table's or a frame's, which go with their frames.
  static bool isFlat(const QTextDocument& doc);

  void draw(QPainter* painter, const PaintContext& context) override;
  int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
  int pageCount() const override;
  QSizeF documentSize() const override;
  QRectF frameBoundingRect(QTextFrame* frame) const override;
  QRectF blockBoundingRect(const QTextBlock& block) const override;

  int cursorWidth() const { return cursorWidth_; }
  void setCursorWidth(int width) { cursorWidth_ = width; }

  // Every paragraph laid out now, in one go.
  void layoutWhole();
  // No paragraph waits for its layout (none counts with an estimate).
  bool laidOutWhole() const { return dirtyCount_ == 0; }
  // How many paragraphs were laid out, and how many QTextLayouts were placed (their position
  // set), since the last call: what a change cost, counted, not timed.
  struct Work {
    qint64 laidOut = 0;
    qint64 placed = 0;
  };
  Work takeWork() const;

  // The view of `edit` (its document laid out here) keeps showing what it shows while the
  // paragraphs above it are laid out, their estimated heights growing or shrinking. One view:
  // a second call for another takes the place of the first.
  void keepSteady(QTextEdit* edit);

 Q_SIGNALS:
  void flatnessLost();
  // Paragraphs above those painted last were laid out, and now take `grown` pixels more.
  void grewAbove(qreal grown);

 protected:
  void documentChanged(int from, int oldLength, int length) override;
  void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The document's settings every paragraph's layout depends on; a change lays all out anew.
  struct Settings {
    qreal pageWidth = -2;
    qreal pageHeight = 0;
    QFont font;
    QTextOption option;
    qreal indentWidth = 0;
    qreal leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    bool operator==(const Settings& other) const;
  };
  Settings currentSettings() const;
  void applySettings();

  // Heights are kept in 1/64 pixel, as Qt's layout keeps them (QFixed), so sums are exact.
  int count() const { return static_cast<int>(advance_.size()); }
  std::int64_t sumBefore(int block) const;  // advances of blocks [0, block)
  void add(int block, std::int64_t delta) const;
  void rebuildSums() const;
  // The first block whose bottom (in advances) lies below `y` (1/64 px, from the frame's top).
  int blockAtY(std::int64_t y) const;

  std::int64_t gapBefore(const QTextBlock& block, const QTextBlockFormat& format) const;
  // Estimated heights (and the gaps above them) of `blocks` blocks from `block` on.
  void estimateFrom(QTextBlock block, int blocks) const;
  // Lays `block` out, in its own QTextLayout `withLines` (else on one kept for measuring),
  // updates its advance; returns whether its advance changed.
  bool layoutBlock(const QTextBlock& block, bool withLines) const;
  // Whether `block` is laid out in its own QTextLayout: near what was painted last.
  bool keepsLines(const QTextBlock& block) const;
  // `block` laid out (lines present) and placed at its position.
  void ensureLaidOut(const QTextBlock& block) const;
  void place(const QTextBlock& block) const;
  std::int64_t blockTop(int number) const;  // its layout's y, 1/64 px
  void markDirty(int first, int last);
  void layoutStep();
  void sizeMayHaveChanged() const;
  void layoutScreenAbove(const QTextBlock& block) const;
  void releaseFarLines(int firstShown, int lastShown) const;
  std::int64_t contentsWidthFixed() const;
  std::int64_t xLeft() const;
  std::int64_t contentsWidthForLines() const;
  void checkFlatness(int firstBlock, int lastBlock);

  QTextDocument* doc_;
  int cursorWidth_ = 1;
  Settings settings_;
  int revision_ = -1;
  // Per block: the advance (the gap above it plus its height), the width its lines take, and
  // whether the advance is an estimate.
  mutable std::vector<std::int64_t> advance_;
  mutable std::vector<std::int64_t> height_;  // the height alone, without the gap above
  mutable std::vector<std::int64_t> tree_;    // Fenwick tree over advance_
  mutable std::vector<std::int32_t> width_;
  mutable std::vector<std::uint8_t> dirty_;
  mutable std::vector<std::uint8_t> real_;  // its own QTextLayout holds lines laid out here
  mutable int dirtyCount_ = 0;
  mutable int nextDirty_ = 0;
  mutable std::int64_t widest_ = 0;
  mutable bool widestStale_ = false;
  // Blocks whose lines are kept: those laid out, in the order they were, released from the
  // front once far from the view.
  mutable std::vector<int> withLines_;
  mutable int shownFirst_ = 0, shownLast_ = 0;
  mutable QTextLayout scratch_;
  mutable QBasicTimer stepTimer_;
  mutable QBasicTimer sizeTimer_;
  mutable QSizeF reportedSize_;
  mutable Work work_;
  mutable bool drawing_ = false;
  mutable bool listsSeen_ = false;  // a list item was laid out: an edit may renumber those below
  bool flat_ = true;
  QPointer<QTextEdit> steadyView_;
  QPointer<QObject> imageDonor_;  // a document with Qt's layout, whose image handler draws here
};

}  // namespace pravella
