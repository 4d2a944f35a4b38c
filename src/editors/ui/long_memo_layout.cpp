#include "editors/ui/long_memo_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "editors/ui/flat_text_layout.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/short_layout_steps.h"
#include "platform/right_to_left.h"
#include "platform/ui/status_line.h"

namespace pravella {

namespace {

// Lays nothing out and answers every question about places with nothing: the caret, drawing
// and edits all cost nothing while it is in place.
class ParkedLayout : public QAbstractTextDocumentLayout {
 public:
  using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
  // A document kept for its height shows why in place of its text, wherever the status line
  // is and whatever it says meanwhile.
  void draw(QPainter* painter, const PaintContext&) override {
    if (!forHeight || !painter->device()) return;
    if (note_.isEmpty()) note_ = tooTallDocumentMessage(*document());
    const QRect room(0, 0, painter->device()->width(), painter->device()->height());
    painter->save();
    painter->setPen(QGuiApplication::palette().color(QPalette::Text));
    painter->drawText(room.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, note_);
    painter->restore();
  }
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

  // Kept for good: the document is taller than a memo can show.
  bool forHeight = false;
  // Parked while a document goes in over several turns of the event loop: a read into the
  // view meanwhile takes it over.
  bool bySteps = false;

 private:
  QString note_;

 protected:
  void documentChanged(int, int, int) override {}
};

QStatusBar* statusBarOf(QWidget* widget) {
  auto* main = qobject_cast<QMainWindow*>(widget->window());
  return main ? main->statusBar() : nullptr;
}

std::unique_ptr<QEvent> copyOf(const QEvent* event) { return std::unique_ptr<QEvent>(event->clone()); }

const QTextDocument* swapping = nullptr;

QTextEdit* editorOf(const QTextDocument& doc) {
  for (QObject* up = doc.parent(); up; up = up->parent())
    if (auto* edit = qobject_cast<QTextEdit*>(up)) return edit;
  return nullptr;
}

// Lines wrapped at a number of characters are Qt's layout's alone (the editor tells its own
// layout the column, the flat one never hears of it): such a memo keeps Qt's.
bool wrapsAtAColumn(const QTextDocument& doc) {
  const QTextEdit* edit = editorOf(doc);
  return edit && edit->lineWrapMode() == QTextEdit::FixedColumnWidth;
}

// `layout` in place of the document's own (null: Qt's, made at once).
void swapLayout(QTextDocument& doc, QAbstractTextDocumentLayout* layout) {
  const QTextDocument* was = std::exchange(swapping, &doc);
  doc.setDocumentLayout(layout);
  (void)doc.documentLayout();
  // The editor tells its layout the column only when its wrap is set: Qt's layout made anew is
  // told again.
  if (!layout && wrapsAtAColumn(doc)) {
    QTextEdit* edit = editorOf(doc);
    edit->setLineWrapColumnOrWidth(edit->lineWrapColumnOrWidth());
  }
  swapping = was;
}

// Qt's layout, after any edit, places every paragraph below it again and asks each one its
// direction; a paragraph that has none of its own, in a document that has none either, reads
// its text for the first letter that has one (a memo of 300,000 lines: about half of each
// key's time at its top). Without any right-to-left letter that answer is always left to
// right, so such a document is told so while its layout is parked, where telling costs
// nothing, and the first right-to-left letter put in takes it back.
const char kAssumedLeftToRight[] = "pravellaAssumedLeftToRight";
const char kWatchedForRightToLeft[] = "pravellaWatchedForRightToLeft";

void dropAssumedLeftToRight(QTextDocument& doc) {
  const QVariant was = doc.property(kAssumedLeftToRight);
  if (!was.isValid()) return;
  doc.setProperty(kAssumedLeftToRight, QVariant());
  QTextOption option = doc.defaultTextOption();
  if (option.textDirection() != Qt::LeftToRight) return;  // a read gave it its own since
  option.setTextDirection(static_cast<Qt::LayoutDirection>(was.toInt()));
  doc.setDefaultTextOption(option);
}

// `rightToLeft`: what the read that put the text in found, if it looked; otherwise all of the
// text is read for it here (a copy of it all: some 40 ms for 300,000 lines).
void assumeLeftToRight(QTextDocument& doc, std::optional<bool> rightToLeft) {
  QTextOption option = doc.defaultTextOption();
  if (option.textDirection() != Qt::LayoutDirectionAuto) return;
  if (rightToLeft ? *rightToLeft : holdsRightToLeft(doc.toPlainText())) return;
  if (!doc.property(kWatchedForRightToLeft).toBool()) {
    // Once for each document: what goes in later is looked at as it comes.
    doc.setProperty(kWatchedForRightToLeft, true);
    QObject::connect(&doc, &QTextDocument::contentsChange, &doc, [d = &doc](int from, int, int added) {
      // A layout swapped in tells of the whole document, though no text changed.
      if (added <= 0 || swapping == d || !d->property(kAssumedLeftToRight).isValid()) return;
      if (rightToLeftIn(*d, from, added)) dropAssumedLeftToRight(*d);
    });
  }
  doc.setProperty(kAssumedLeftToRight, static_cast<int>(option.textDirection()));
  option.setTextDirection(Qt::LeftToRight);
  doc.setDefaultTextOption(option);
}

void watchForFlatness(QTextDocument& doc, bool watched);

// A long memo of paragraphs only: laid out by paragraph, so that an edit or a move far down
// costs its own paragraphs only (see flat_text_layout.h). Returns whether `doc` is one.
bool giveFlatLayout(QTextDocument& doc) {
  if (doc.characterCount() < LongMemoMoves::kWalkFromChars || wrapsAtAColumn(doc) ||
      !FlatTextLayout::isFlat(doc))
    return false;
  auto* flat = new FlatTextLayout(&doc);
  swapLayout(doc, flat);
  QObject::connect(flat, &FlatTextLayout::flatnessLost, &doc,
                   [d = &doc, flat = QPointer<FlatTextLayout>(flat)] {
                     if (!flat || d->documentLayout() != flat) return;
                     // A table or a frame put in: Qt's layout, lazily from the top, as for any long memo,
                     // until the memo holds none again.
                     swapLayout(*d, nullptr);
                     watchForFlatness(*d, true);
                     // Its view starts at the top: the caret (a table pasted at the end) is shown again
                     // once the layout is walked down to it, in steps, after the edit.
                     if (QTextEdit* edit = editorOf(*d))
                       QMetaObject::invokeMethod(
                           edit,
                           [edit = QPointer<QTextEdit>(edit)] {
                             if (!edit) return;
                             LongMemoMoves::walkThen(edit, edit->textCursor().position(), [edit] {
                               if (edit) edit->ensureCursorVisible();
                             });
                           },
                           Qt::QueuedConnection);
                   });
  if (QTextEdit* edit = editorOf(doc)) flat->keepSteady(edit);
  return true;
}

// A long memo laid out by Qt's layout because it holds a table or a frame (read in so, or put
// in since) gets the flat layout back once it holds none (the table deleted, its paste undone),
// as it would if read in again; a memo read in short and grown long keeps Qt's, as before.
// Each change looks at the root frame's children only, which costs nothing; the document's
// formats (a few hundred, not its paragraphs) are read once there are none, on the next turn
// of the event loop, and not again while the formats that kept it from the flat layout last
// time are all it has: a document's formats are only ever added to.
const char kWatchedForFlatness[] = "pravellaWatchedForFlatness";
const char kFlatnessWatched[] = "pravellaFlatnessWatched";
const char kFlatnessLookPending[] = "pravellaFlatnessLookPending";
const char kFormatsNotFlat[] = "pravellaFormatsNotFlat";

bool mayBeFlatAgain(const QTextDocument& doc) {
  if (!doc.property(kFlatnessWatched).toBool()) return false;
  if (layoutParked(doc) || laidOutByParagraph(doc) || swapping == &doc) return false;
  if (doc.characterCount() < LongMemoMoves::kWalkFromChars) return false;
  if (!doc.rootFrame()->childFrames().isEmpty()) return false;
  const QVariant seen = doc.property(kFormatsNotFlat);
  return !seen.isValid() || seen.toLongLong() != doc.allFormats().size();
}

void lookForFlatness(QTextDocument& doc) {
  doc.setProperty(kFlatnessLookPending, QVariant());
  if (!mayBeFlatAgain(doc)) return;
  QTextEdit* edit = editorOf(doc);
  // A walk or a hold going on keeps the layout it started on; the next change looks again.
  if (LongMemoMoves* moves = edit ? LongMemoMoves::of(edit) : nullptr; moves && moves->walking()) return;
  if (!FlatTextLayout::isFlat(doc)) {
    doc.setProperty(kFormatsNotFlat, static_cast<qlonglong>(doc.allFormats().size()));
    return;
  }
  if (!giveFlatLayout(doc) || !edit) return;
  // The flat layout lays out what is asked for: the caret where the edit left it, in view.
  edit->ensureCursorVisible();
}

void watchForFlatness(QTextDocument& doc, bool watched) {
  doc.setProperty(kFlatnessWatched, watched);
  if (!watched || doc.property(kWatchedForFlatness).toBool()) return;
  doc.setProperty(kWatchedForFlatness, true);
  QObject::connect(&doc, &QTextDocument::contentsChange, &doc, [d = &doc](int, int, int) {
    if (d->property(kFlatnessLookPending).toBool() || !mayBeFlatAgain(*d)) return;
    d->setProperty(kFlatnessLookPending, true);
    QMetaObject::invokeMethod(
        d, [d] { lookForFlatness(*d); }, Qt::QueuedConnection);
  });
}

}  // namespace

bool layoutBeingSwapped(const QTextDocument& doc) { return swapping == &doc; }

bool rightToLeftIn(const QTextDocument& doc, int from, int length) {
  QTextCursor range(const_cast<QTextDocument*>(&doc));
  const int end = std::min(from + length, doc.characterCount() - 1);
  range.setPosition(std::clamp(from, 0, std::max(end, 0)));
  range.setPosition(std::max(end, 0), QTextCursor::KeepAnchor);
  return holdsRightToLeft(range.selectedText());
}

bool assumedLeftToRight(const QTextDocument& doc) { return doc.property(kAssumedLeftToRight).isValid(); }

void parkLayout(QTextDocument& doc) {
  if (!layoutParked(doc)) swapLayout(doc, new ParkedLayout(&doc));
  // What goes in meanwhile is looked at when it is all in.
  dropAssumedLeftToRight(doc);
}

void unparkLayout(QTextDocument& doc, std::optional<bool> rightToLeft) {
  auto* parked = dynamic_cast<ParkedLayout*>(doc.documentLayout());
  if (!parked) return;
  // Qt's layout would never reach the end of a document this tall: it stays parked.
  if (tooTallForMemo(doc)) {
    parked->forHeight = true;
    parked->bySteps = false;
    return;
  }
  assumeLeftToRight(doc, rightToLeft);
  if (!giveFlatLayout(doc)) {
    // Without a layout of its own the document makes Qt's (the editor asks for it at once).
    swapLayout(doc, nullptr);
    watchForFlatness(doc, doc.characterCount() >= LongMemoMoves::kWalkFromChars);
  }
}

bool laidOutByParagraph(const QTextDocument& doc) {
  return dynamic_cast<const FlatTextLayout*>(doc.documentLayout()) != nullptr;
}

bool layoutParked(const QTextDocument& doc) {
  return dynamic_cast<const ParkedLayout*>(doc.documentLayout()) != nullptr;
}

bool parkedForHeight(const QTextDocument& doc) {
  const auto* parked = dynamic_cast<const ParkedLayout*>(doc.documentLayout());
  return parked && parked->forHeight;
}

QObject* parkLayoutForSteps(QTextDocument& doc) {
  auto* parked = dynamic_cast<ParkedLayout*>(doc.documentLayout());
  if (!parked || parked->forHeight) {
    parked = new ParkedLayout(&doc);
    swapLayout(doc, parked);
  }
  dropAssumedLeftToRight(doc);
  parked->bySteps = true;
  return parked;
}

ParkedWhileLoading::ParkedWhileLoading(QTextEdit* edit)
    : edit_(edit), parkedHere_(!layoutParked(*edit->document()) || parkedForHeight(*edit->document())) {
  if (auto* parked = dynamic_cast<ParkedLayout*>(edit->document()->documentLayout()); parked && parked->bySteps) {
    parked->bySteps = false;
    parkedHere_ = true;
  }
  parkLayout(*edit_->document());
}

ParkedWhileLoading::~ParkedWhileLoading() {
  if (parkedHere_ && edit_) layoutLoaded(edit_);
}

void layoutLoaded(QTextEdit* edit, std::optional<bool> rightToLeft) {
  // The caret would have followed the text in to its end; at the start, drawing it needs only
  // the first lines laid out.
  edit->setTextCursor(QTextCursor(edit->document()));
  if (LongMemoMoves* moves = LongMemoMoves::of(edit)) moves->fitForm();
  unparkLayout(*edit->document(), rightToLeft);
  if (auto* flat = dynamic_cast<FlatTextLayout*>(edit->document()->documentLayout())) flat->keepSteady(edit);
  QStatusBar* bar = statusBarOf(edit);
  if (!bar) return;
  if (parkedForHeight(*edit->document()))
    bar->showMessage(tooTallDocumentMessage(*edit->document()));
  else if (bar->currentMessage().startsWith(QLatin1String("Too tall to show:")))
    bar->clearMessage();
}

namespace {
const char kWalkName[] = "longMemoMoves";
}

LongMemoMoves::LongMemoMoves(QTextEdit* edit) : QObject(edit), edit_(edit) {
  setObjectName(QLatin1String(kWalkName));
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, [this] { step(); });
  edit_->installEventFilter(this);
  edit_->viewport()->installEventFilter(this);
  // The editor's text control (Qt's private class, found by its class name) blinks the caret.
  for (QObject* child : edit_->children())
    if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0) {
      textControl_ = child;
      child->installEventFilter(this);
    }
}

LongMemoMoves::~LongMemoMoves() = default;

LongMemoMoves* LongMemoMoves::of(const QTextEdit* edit) {
  // Without a meta-object of its own it is found by its name among the editor's children.
  for (QObject* child : edit->children())
    if (child->objectName() == QLatin1String(kWalkName)) return static_cast<LongMemoMoves*>(child);
  return nullptr;
}

QString LongMemoMoves::walkingMessage() {
  return QCoreApplication::translate(
      "LongMemoMoves", "Laying out the long memo down to its end: what you type goes in there then.");
}

QString LongMemoMoves::walkingToPlaceMessage() {
  return QCoreApplication::translate(
      "LongMemoMoves",
      "Laying out the long memo down to the place asked for: what you type goes in there then.");
}

QString LongMemoMoves::widerLinesMessage() {
  return QCoreApplication::translate(
      "LongMemoMoves",
      "A very long memo: its lines are wider than the view, so that it can be shown "
      "whole; they keep their width when the window or its views change size.");
}

QString LongMemoMoves::fixedWidthMessage() {
  return QCoreApplication::translate(
      "LongMemoMoves", "A long memo: its lines keep their width when the window or its views change size.");
}

int LongMemoMoves::lineWidthFor(const QTextDocument& doc, int viewWidth) {
  // A view not yet given its size is narrow: the lines get a width worth reading at least.
  const int readable = std::max(viewWidth, kNarrowestLines);
  // The text's room per character and per line, from the fonts of its start and its end (a
  // long memo is mostly of one kind of text) and the document's own.
  QFontMetricsF metrics(doc.defaultFont());
  qreal charWidth = metrics.averageCharWidth();
  qreal lineHeight = metrics.lineSpacing();
  for (const QTextBlock& block : {doc.firstBlock(), doc.lastBlock()}) {
    int fragments = 0;
    for (auto it = block.begin(); !it.atEnd() && fragments < 16; ++it, ++fragments) {
      const QFontMetricsF m(it.fragment().charFormat().font());
      charWidth = std::max(charWidth, m.averageCharWidth());
      lineHeight = std::max(lineHeight, m.lineSpacing());
    }
  }
  return lineWidthFor(doc.blockCount(), doc.characterCount(), charWidth, lineHeight, readable);
}

int LongMemoMoves::lineWidthFor(double lines, double characters, double charWidth, double lineHeight,
                                int viewWidth) {
  const int readable = std::max(viewWidth, kNarrowestLines);
  // Every paragraph takes a line at least; the characters share the rest of the height.
  const qreal room = kTallestLayout - lineHeight * lines;
  if (room <= 0) return kWidestLines;
  const qreal needed = std::ceil(charWidth * lineHeight * characters / room);
  return static_cast<int>(std::clamp<qreal>(needed, readable, kWidestLines));
}

void LongMemoMoves::fitForm() {
  const bool wasFixed = fixedWidth_;
  fixedWidth_ = edit_->document()->characterCount() >= kWalkFromChars;
  if (fixedWidth_) {
    const int width = lineWidthFor(*edit_->document(), edit_->viewport()->width());
    edit_->setLineWrapColumnOrWidth(width);
    edit_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    if (QStatusBar* bar = statusBarOf(edit_))
      bar->showMessage(width > std::max(edit_->viewport()->width(), kNarrowestLines) ? widerLinesMessage()
                                                                                     : fixedWidthMessage());
    return;
  }
  if (!wasFixed) return;
  edit_->setLineWrapMode(QTextEdit::WidgetWidth);
  if (QStatusBar* bar = statusBarOf(edit_);
      bar && (bar->currentMessage() == fixedWidthMessage() || bar->currentMessage() == widerLinesMessage()))
    bar->clearMessage();
}

bool LongMemoMoves::isBareEscape(const QKeyEvent* key) {
  return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

bool LongMemoMoves::isMoveToEnd(const QKeyEvent* key) const {
  return key->matches(QKeySequence::MoveToEndOfDocument) || key->matches(QKeySequence::SelectEndOfDocument);
}

namespace {

// A key the editor may turn into an edit: one that types, deletes or pastes. Moves, selections
// and the window's shortcuts change nothing.
bool mayEdit(const QKeyEvent* key) {
  if (!key->text().isEmpty()) return true;
  for (const QKeySequence::StandardKey edit :
       {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
        QKeySequence::Backspace, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator})
    if (key->matches(edit)) return true;
  return false;
}

}  // namespace

bool LongMemoMoves::editsDuringLazyLayout(const QEvent* event) const {
  // The input method's text, its text still being composed included, is put into the layout.
  if (event->type() == QEvent::KeyPress) {
    if (!mayEdit(static_cast<const QKeyEvent*>(event))) return false;
  } else if (event->type() != QEvent::InputMethod) {
    return false;
  }
  return laysOutLazily();
}

bool LongMemoMoves::laysOutLazily() const {
  if (edit_->isReadOnly()) return false;
  const QTextDocument& doc = *edit_->document();
  // Already going in that way (an input method's answer while the key is handled, a paste
  // by its key).
  if (doc.pageSize().isNull()) return false;
  return !laidOutTo(doc.blockCount() - 1);
}

bool LongMemoMoves::manyBelow(int at) const {
  // Qt places a paragraph below an edit in about half a microsecond and more: 20,000 of them
  // take 10 ms and up at each change. Laid out again from the top, every paragraph down to the
  // view's bottom is laid out at once, ten times that a paragraph and more: that pays only
  // where the view and the edit stand near the top.
  constexpr int kManyBelow = 20000;
  constexpr int kLayoutToPlacing = 16;
  if (at < 0 || edit_->isReadOnly()) return false;
  QTextDocument& doc = *edit_->document();
  if (doc.pageSize().isNull() || doc.blockCount() <= kManyBelow || laidOutByParagraph(doc)) return false;
  const int atBlock = doc.findBlock(at).blockNumber();
  const int below = doc.blockCount() - atBlock;
  if (below <= kManyBelow) return false;
  const int viewBottom = doc.documentLayout()->hitTest(
      QPointF(0, edit_->verticalScrollBar()->value() + edit_->viewport()->height()), Qt::FuzzyHit);
  const int above = std::max(atBlock, doc.findBlock(std::max(viewBottom, 0)).blockNumber());
  return above * kLayoutToPlacing < below;
}

namespace {

// GUI thread only, as every memo.
qint64 restartNanoseconds = 0;

// Adds the time from `clock`'s start to the end of the scope to restartNanoseconds.
class RestartTimed {
 public:
  explicit RestartTimed(const QElapsedTimer& clock) : clock_(clock) {}
  ~RestartTimed() { restartNanoseconds += clock_.nsecsElapsed(); }
  RestartTimed(const RestartTimed&) = delete;
  RestartTimed& operator=(const RestartTimed&) = delete;

 private:
  const QElapsedTimer& clock_;
};

}  // namespace

qint64 LongMemoMoves::takeRestartNanoseconds() { return std::exchange(restartNanoseconds, 0); }

void LongMemoMoves::editInto(QTextEdit* edit, const std::function<void()>& change, bool showCaret, int at) {
  LongMemoMoves* moves = of(edit);
  if (moves && !moves->walking() && !showCaret && laidOutByParagraph(*edit->document()) &&
      edit->document()->characterCount() >= kWalkFromChars) {
    // The flat layout takes the edit as it comes; the view stays where the user has it, as in a
    // long memo that Qt lays out (a program's output going in, its selection at the end).
    QScrollBar* down = edit->verticalScrollBar();
    QScrollBar* across = edit->horizontalScrollBar();
    const int top = down->value();
    const int left = across->value();
    change();
    if (down->maximum() < top) down->setMaximum(top);
    down->setValue(top);
    across->setValue(left);
    return;
  }
  if (!moves || moves->walking() || !(moves->laysOutLazily() || moves->manyBelow(at))) {
    change();
    return;
  }
  moves->editRestartingLayout(change, showCaret);
}

void LongMemoMoves::editRestartingLayout(QEvent* event) {
  editRestartingLayout([this, event] { QCoreApplication::sendEvent(edit_, event); });
}

void LongMemoMoves::editRestartingLayout(const std::function<void()>& change, bool showCaret) {
  // Qt's lazy layout has laid the memo out only down to some paragraph; below it paragraphs have
  // no lines yet. An edit now makes Qt place every paragraph below the edit again, down to a
  // place past where its lazy layout stands, but those without lines add no height, so it never
  // gets there: it walks all of the memo (0.6 to 0.8 s for 300,000 lines), takes its layout for
  // finished, and the rest of the memo is never laid out nor shown. A document without a page
  // size is laid out by nothing: the edit goes in so, then Qt's lazy layout starts again from
  // the top, laid out at once down to the bottom of the view, which stays where it was.
  QPointer<QTextDocument> doc = edit_->document();
  QScrollBar* down = edit_->verticalScrollBar();
  QScrollBar* across = edit_->horizontalScrollBar();
  const int top = down->value();
  const int left = across->value();
  const QSizeF page = doc->pageSize();
  ++layoutRestarts_;
  {
    // Each change of the page size lets go of every paragraph's layout.
    QElapsedTimer park;
    park.start();
    const RestartTimed timed(park);
    doc->setPageSize(QSizeF(0, 0));
  }
  const bool wasReplaying = std::exchange(replaying_, true);
  change();
  replaying_ = wasReplaying;
  if (!doc) return;
  QElapsedTimer restart;
  restart.start();
  const RestartTimed timed(restart);
  doc->setPageSize(page);
  if (doc != edit_->document()) return;
  // Qt's own steps grow to 200,000 characters, hundreds of milliseconds of short lines.
  takeLayoutSteps(doc);
  if (top > 0) doc->documentLayout()->hitTest(QPointF(0, top + edit_->viewport()->height()), Qt::FuzzyHit);
  // The view's range follows Qt's estimate of the height on its next report.
  if (down->maximum() < top) down->setMaximum(top);
  down->setValue(top);
  across->setValue(left);
  // Where the key moved the caret, as after any key.
  if (showCaret) edit_->ensureCursorVisible();
}

bool LongMemoMoves::eventFilter(QObject* watched, QEvent* event) {
  // Each blink of the caret asks for its place, which lays out at once all that Qt's lazy
  // layout has not reached above it: with the caret below a program's output going in at the
  // top (every batch starting the layout again), or at the end of that output selected, a
  // third of a second and more a blink. A caret Qt has not laid out yet is not in sight; it
  // blinks again once the layout has passed it.
  if (watched == textControl_) {
    if (event->type() == QEvent::Timer && !laidOutTo(edit_->textCursor().blockNumber())) return true;
    return QObject::eventFilter(watched, event);
  }
  // A memo too tall to show takes no typing, pasting or dropping: the user could not see what
  // went in, nor where. The window's own shortcuts (save, quit) still act; the status line
  // says why at each try.
  if (parkedForHeight(*edit_->document())) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::FocusIn:
        if (QStatusBar* bar = statusBarOf(edit_))
          bar->showMessage(tooTallDocumentMessage(*edit_->document()));
        if (event->type() == QEvent::FocusIn) break;
        event->ignore();
        return true;
      default:
        break;
    }
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (watched != edit_) break;
      auto* key = static_cast<QKeyEvent*>(event);
      // Escape pressed twice to stop long work (or repeating): the second, coming once the work
      // has stopped, would run the caret's line as a program.
      if (isBareEscape(key) && escapeStopped_.isValid() && !escapeStopped_.hasExpired(QApplication::doubleClickInterval())) {
        if (event->type() == QEvent::KeyPress) escapeStopped_.start();
        return true;
      }
      if (!walking()) {
        if (!replaying_ && editsDuringLazyLayout(event)) {
          editRestartingLayout(event);
          return true;
        }
        const int last = edit_->document()->blockCount() - 1;
        if (replaying_ || event->type() != QEvent::KeyPress || !isMoveToEnd(key) || laidOutTo(last)) break;
        walkToEndThen(copyOf(event));
        return true;
      }
      // Escape stops long work that holds the keys and can be stopped, as its Stop on the status
      // line does; held, it would run the caret's line as a program once the work is done.
      if (holdStop_ && event->type() == QEvent::KeyPress && isBareEscape(key)) {
        const std::function<void()> stop = holdStop_;
        escapeStopped_.start();
        stop();
        return true;
      }
      // Every key the editor takes waits for the move, its own shortcuts (undo, paste)
      // included; the window's shortcuts (save, quit) act at once, and their save takes what
      // waits here first.
      if (event->type() == QEvent::KeyPress) held_.push_back(copyOf(event));
      return true;
    }
    case QEvent::InputMethod:
      if (watched != edit_) break;
      if (!walking()) {
        if (replaying_ || !editsDuringLazyLayout(event)) break;
        editRestartingLayout(event);
        return true;
      }
      held_.push_back(copyOf(event));
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      if (watched != edit_->viewport() || !walking()) break;
      held_.push_back(copyOf(event));
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

bool LongMemoMoves::laidOutTo(int blockNumber) const {
  const QTextDocument& doc = *edit_->document();
  // The flat layout lays out what is asked for where it is, the rest by estimate.
  if (layoutParked(doc) || doc.characterCount() < kWalkFromChars || laidOutByParagraph(doc)) return true;
  // Qt lays a document out from the top and clears a block's lines when it has to lay it out
  // again (an edit): lines in a block mean that all above it is laid out.
  const QTextBlock block = doc.findBlockByNumber(blockNumber);
  const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
  return !layout || layout->lineCount() > 0;
}

void LongMemoMoves::walkThen(int position, std::function<void()> then) {
  const int block = edit_->document()->findBlock(position).blockNumber();
  if (!walking() && laidOutTo(block)) return then();
  startWalk(block, std::move(then), walkingToPlaceMessage());
}

void LongMemoMoves::walkThen(QTextEdit* edit, int position, std::function<void()> then) {
  if (LongMemoMoves* moves = of(edit)) return moves->walkThen(position, std::move(then));
  then();
}

void LongMemoMoves::walkToEndThen(std::unique_ptr<QEvent> move) {
  startWalk(
      edit_->document()->blockCount() - 1,
      [this, key = std::shared_ptr<QEvent>(std::move(move))] {
        replaying_ = true;
        QCoreApplication::sendEvent(edit_, key.get());
        replaying_ = false;
      },
      walkingMessage());
}

void LongMemoMoves::startWalk(int blockNumber, std::function<void()> then, const QString& status) {
  if (walking()) {
    // Behind the move already waiting, and as far down as either needs.
    pending_ = [first = std::move(pending_), second = std::move(then)] {
      first();
      second();
    };
    targetBlock_ = std::max(targetBlock_, blockNumber);
    return;
  }
  pending_ = std::move(then);
  nextBlock_ = 0;
  targetBlock_ = blockNumber;
  showStatus(status);
  timer_.start();
}

void LongMemoMoves::step() {
  QTextDocument* doc = edit_->document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  QElapsedTimer clock;
  clock.start();
  // Asking for a block's place lays out the blocks above it that are not yet laid out: one
  // block at a time keeps each step short (a line of 100,000 characters takes a few tens of
  // milliseconds).
  QTextBlock block = doc->findBlockByNumber(nextBlock_);
  do {
    if (!block.isValid() || nextBlock_ > targetBlock_) {
      timer_.stop();
      replay();
      return;
    }
    layout->blockBoundingRect(block);
    block = block.next();
    ++nextBlock_;
  } while (clock.elapsed() < kStepMs);
}

void LongMemoMoves::replay() {
  timer_.stop();
  const std::function<void()> move = std::move(pending_);
  pending_ = nullptr;
  holdStop_ = nullptr;
  std::vector<std::unique_ptr<QEvent>> events = std::move(held_);
  held_.clear();
  showStatus(QString());
  if (move) move();
  const auto isMouse = [](const std::unique_ptr<QEvent>& event) {
    const QEvent::Type type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
  };
  // For the end the layout is parked, and a parked layout cannot tell where a click was made:
  // the keys behind it would go in where the caret was. Qt's layout is given back, lazily from
  // the top, until the last click is placed (the view stands at the top while parked, so only
  // the top is laid out), and parked again for the rest.
  QTextDocument& doc = *edit_->document();
  auto lastClick = std::find_if(events.rbegin(), events.rend(), isMouse);
  const bool placeClicks =
      ending_ && lastClick != events.rend() && layoutParked(doc) && !parkedForHeight(doc);
  const auto parkAgainAfter = placeClicks ? std::prev(lastClick.base()) : events.end();
  if (placeClicks) unparkLayout(doc);
  // Each goes to the editor as it came, on the layout now done; a move to the end among them
  // walks on first, the rest held behind it again.
  replaying_ = true;
  const int last = doc.blockCount() - 1;
  for (auto event = events.begin(); event != events.end(); ++event) {
    const QEvent::Type type = (*event)->type();
    if (!ending_ && type == QEvent::KeyPress && isMoveToEnd(static_cast<QKeyEvent*>(event->get())) &&
        !laidOutTo(last)) {
      replaying_ = false;
      walkToEndThen(std::move(*event));
      std::move(event + 1, events.end(), std::back_inserter(held_));
      return;
    }
    // What waited behind a walk to a place above the end may edit while Qt still lays out
    // the rest.
    if (!ending_ && editsDuringLazyLayout(event->get())) {
      editRestartingLayout(event->get());
      continue;
    }
    QObject* target = isMouse(*event) ? edit_->viewport() : static_cast<QObject*>(edit_);
    QCoreApplication::sendEvent(target, event->get());
    if (event == parkAgainAfter) parkLayout(doc);
  }
  replaying_ = false;
}

void LongMemoMoves::holdWhile(std::function<void(bool)> finish, const QString& status, std::function<void()> stop) {
  if (walking()) return;
  pending_ = [this, finish = std::move(finish)] { finish(ending_); };
  holdStop_ = std::move(stop);
  showStatus(status);
}

void LongMemoMoves::setHoldStop(std::function<void()> stop) {
  holdStop_ = std::move(stop);
  if (work_) work_->setStop(holdStop_);
}

void LongMemoMoves::release() {
  if (walking() && !timer_.isActive()) replay();
}

void LongMemoMoves::finishNow(bool forEnd) {
  // A layout that reached the end already holds nothing up; parking it would only take it apart
  // (a second for a million lines laid out).
  if (forEnd && (walking() || !laidOutTo(edit_->document()->blockCount() - 1)))
    parkLayout(*edit_->document());
  ending_ = forEnd;
  // A move to the end among what waited walks again when what went in before it (a Replace
  // All, keys) left the layout short of the end, the rest held behind it: a save takes that
  // too. Each turn replays fewer of what waited, so it ends.
  while (walking()) replay();
  ending_ = false;
}

void LongMemoMoves::parkForInputAtEnd() {
  if (edit_->document()->characterCount() >= kWalkFromChars) parkLayout(*edit_->document());
  ending_ = true;
  if (walking()) replay();
  ending_ = false;
}

void LongMemoMoves::showStatus(const QString& message) {
  // The walk's line stays while it goes on, whatever menu passes over the status line.
  if (message.isEmpty())
    work_.reset();
  else if (work_)
    work_->setText(message);
  else
    work_ = std::make_unique<WorkLine>(edit_, message, holdStop_);
}

}  // namespace pravella
