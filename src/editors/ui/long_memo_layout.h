#pragma once
// A long memo (millions of characters) without long waits on the GUI thread. Qt lays a text
// editor's document out lazily, in short steps from the top, but anything that needs a place
// far down (the caret put at the end, an edit there) first lays out everything above it in one
// go: tens of seconds for tens of millions of characters, with the window and the end of the
// application held meanwhile.
//
// - While a document is read in, its layout is parked (a layout that does nothing): the text
//   goes in without being laid out piece by piece, and Qt's lazy layout starts once it is in.
// - A long memo of paragraphs only (no tables, rules or frames: see flat_text_layout.h)
//   gets the flat layout in place of Qt's once it is in: every place in it is laid out when
//   asked for, the rest by estimate and then in short steps, and an edit costs its own
//   paragraphs. None of the walks and restarts below is needed for it; a table or a frame put
//   in later gives it Qt's layout again, and those apply, until the memo holds none again (the
//   table deleted, its paste undone): then it gets the flat layout back. A memo whose editor
//   wraps its lines at a number of characters keeps Qt's layout, which alone is told it.
// - A move to the end of the document (Ctrl+End, with or without Shift) walks the layout down
//   in short steps on the event loop before the caret goes there; the keys typed, the input
//   method's text and the clicks made into the memo meanwhile wait and follow in order. The
//   status line says so. Other jumps far down (a find's match) walk the same way first.
// - An edit typed while Qt still lays a long memo out lazily (just read in) goes in at once with
//   nothing laid out meanwhile, and Qt's lazy layout starts again from the top: typed into it,
//   Qt's layout would place every paragraph below the edit in one step, then take its lazy
//   layout for finished with the rest of the memo never laid out nor shown.
// - A long memo's lines keep the width they had when it was read in: a wider or narrower
//   memo (the window resized, a side view or the search sheet opened) would lay all of it out
//   again at once. The status line says so; a short memo read in next wraps to the view again.
// - Qt lays a text editor's document out on one page of 8,388,607 pixels, and a line whose
//   bottom passes it never finishes: the layout turns in its look for a next page, holding the
//   GUI thread for good (see memo_height.h). A long memo's lines are made wide enough that it
//   stays well above that depth, wider than the view if need be; the status line says so then.
//   Many short lines cannot be made fewer: a document of them that would pass the page stays
//   parked, as one too tall.
// - A document taller than a memo can show (see memo_height.h) stays parked once read in,
//   however it is made up (many short lines or few long ones), and the status line says that
//   it is not shown.
// - The end of the application parks the layout for good, so that nothing of the end (the
//   keys still waiting, the save) waits on the layout; a layout that reached the end already
//   is left as it is.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QKeyEvent;
class QTextDocument;
class QTextEdit;

namespace pravella {

class WorkLine;

// The document's layout is replaced by one that lays nothing out; `unparkLayout` gives it
// Qt's own layout again, which lays the document out anew, lazily from the top, unless the
// document is too tall for it: then it stays parked (`parkedForHeight`). `rightToLeft`, when
// known, says whether the text holds a right-to-left letter (the read that put it in looked
// off the GUI thread); unknown, the whole text is read for it.
void parkLayout(QTextDocument& doc);
void unparkLayout(QTextDocument& doc, std::optional<bool> rightToLeft = std::nullopt);
bool layoutParked(const QTextDocument& doc);
// Whether `doc` is laid out by the flat layout: a long memo of paragraphs only (no tables, no
// lists), given it when its layout is let go. Every place in it is laid out when asked for.
bool laidOutByParagraph(const QTextDocument& doc);
bool parkedForHeight(const QTextDocument& doc);
// Whether the layout of `doc` is being parked or let go just now: Qt tells that as a change of
// the whole document, though no text changed, and a look at all of it would hold the window.
bool layoutBeingSwapped(const QTextDocument& doc);
// Whether `doc`, holding no right-to-left letter, is laid out left to right without each
// paragraph's text being read for its direction (told so when its layout was let go).
bool assumedLeftToRight(const QTextDocument& doc);
// Whether the text of `doc` from `from`, `length` characters, holds a right-to-left letter.
bool rightToLeftIn(const QTextDocument& doc, int from, int length);

// The layout of `doc` parked while a document goes into it over several turns of the event
// loop (the parked layout is returned); a ParkedWhileLoading made meanwhile (another document
// read in) takes it over and lets it go. `layoutLoaded` lets it go once all is in.
QObject* parkLayoutForSteps(QTextDocument& doc);
// A document read into `edit` with its layout parked: the caret at the start, the layout
// Qt's again (unless the document is too tall for it); `rightToLeft` as for unparkLayout.
void layoutLoaded(QTextEdit* edit, std::optional<bool> rightToLeft = std::nullopt);

// The layout of `edit`'s document parked for the life of this object (a document being read
// in). At the end the caret is at the start, where the lazy layout begins.
class ParkedWhileLoading {
 public:
  explicit ParkedWhileLoading(QTextEdit* edit);
  ~ParkedWhileLoading();
  ParkedWhileLoading(const ParkedWhileLoading&) = delete;
  ParkedWhileLoading& operator=(const ParkedWhileLoading&) = delete;

 private:
  QPointer<QTextEdit> edit_;  // a view gone meanwhile is left alone
  bool parkedHere_;
};

// The walk down a long memo's layout before a move to its end, for one text editor.
class LongMemoMoves : public QObject {
 public:
  explicit LongMemoMoves(QTextEdit* edit);
  ~LongMemoMoves() override;
  // The walk of `edit` (one made for it), or none.
  static LongMemoMoves* of(const QTextEdit* edit);

  // A move is waiting for the layout.
  bool walking() const { return static_cast<bool>(pending_); }
  // `then` (a move to `position`) runs once the layout is laid out down to the block holding
  // it: at once when it is, else after a walk, and before the keys and clicks made meanwhile.
  // A second request while walking follows the first, the walk going on to the further place.
  void walkThen(int position, std::function<void()> then);
  // The same for `edit` when it has a walk of its own; otherwise `then` runs at once.
  static void walkThen(QTextEdit* edit, int position, std::function<void()> then);
  // `change` of `edit`'s text (a paste, a drop, a program's output, the selection of its
  // result: a selection over paragraphs lays all of the document out) made now; while Qt still
  // lays a long memo out lazily, with nothing laid out meanwhile and the lazy layout started
  // again after it, the view where it was, as for a key typed then (which also shows the caret:
  // `showCaret`). A change at `at` with many paragraphs below it goes in so even into a memo
  // laid out whole: Qt would place every one of them again at each such change (a program's
  // output at the top of 300,000 lines went in at some 70 lines a second).
  static void editInto(QTextEdit* edit, const std::function<void()>& change, bool showCaret = true, int at = -1);
  // The time (in nanoseconds) spent since the last call starting Qt's lazy layout again after
  // such edits, in any memo. It does not grow with the edit (every paragraph's layout is let go,
  // the top laid out again), so whoever sizes edits by what they took leaves it out.
  static qint64 takeRestartNanoseconds();
  // How many edits of this memo went in with Qt's layout started again after them.
  int layoutRestarts() const { return layoutRestarts_; }
  // The keys, input method text and clicks made into the memo wait, as during a walk, while an
  // edit of it goes on in steps elsewhere (a Replace All); the status line shows `status`
  // (`setHoldStatus` changes it). `release` ends the hold: `finish(false)` runs, then what
  // waited goes in. The end of the application ends it too, at once, with `finish(true)`. Not
  // while walking. `stop`, when given, is the status line's Stop while the hold lasts
  // (`setHoldStop` changes it; none takes the button away).
  void holdWhile(std::function<void(bool atEnd)> finish, const QString& status, std::function<void()> stop = {});
  void setHoldStatus(const QString& status) { showStatus(status); }
  void setHoldStop(std::function<void()> stop);
  void release();

  // The move and what waits behind it, done now: on the layout as it stands (which may lay
  // out the rest at once), or, with `forEnd`, with the layout parked for good unless it is
  // laid out to the end (the application's end, which must not wait on it).
  void finishNow(bool forEnd);
  // The application ends with input still to go in: a long memo's layout is parked whatever it
  // has laid out (after any edit Qt's places every paragraph below it again, a tenth of a second
  // and more a key at the top of 300,000 lines), and what waits for a walk goes in at once.
  void parkForInputAtEnd();

  // The form the memo just read in is shown in: fixed line width when it is long, the view's
  // width otherwise. Called while its layout is parked, so that it costs nothing.
  void fitForm();
  static QString fixedWidthMessage();
  static QString widerLinesMessage();
  // The width of a long memo's lines in a view `viewWidth` wide: the view's, or wider where the
  // document laid out that wide would come near the layout's deepest place.
  static int lineWidthFor(const QTextDocument& doc, int viewWidth);
  // The same for a text of `lines` lines and `characters` characters in all.
  static int lineWidthFor(double lines, double characters, double charWidth, double lineHeight, int viewWidth);
  // A long memo is laid out no deeper than this many pixels by its estimate: half a page of
  // Qt's layout, a third of the depth it has been seen to hang at, for lines not filled and
  // larger text in its middle.
  static constexpr double kTallestLayout = 4194304;
  static constexpr int kNarrowestLines = 400;
  static constexpr int kWidestLines = 1000000;

  // Documents up to this many characters are laid out at once: that takes well under a second.
  static constexpr int kWalkFromChars = 500000;
  // One step of the walk lays out blocks for about this long (at least one block).
  static constexpr int kStepMs = 30;
  static QString walkingMessage();
  // The status line's text while a walk goes down to a place other than the end.
  static QString walkingToPlaceMessage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isMoveToEnd(const QKeyEvent* key) const;
  static bool isBareEscape(const QKeyEvent* key);
  // `event` (a key, the input method's text) may edit the memo while Qt still lays it out lazily.
  bool editsDuringLazyLayout(const QEvent* event) const;
  // `event` to the editor with nothing laid out meanwhile, then Qt's lazy layout started again,
  // the view where it was.
  void editRestartingLayout(QEvent* event);
  void editRestartingLayout(const std::function<void()>& change, bool showCaret = true);
  // Qt still lays the editable memo out lazily, from the top, and has not reached its end.
  bool laysOutLazily() const;
  // Whether an edit at `at` (a position; -1 none) has so many paragraphs below it, and so few
  // above it and the view's bottom, that Qt's placing of them again costs more than laying the
  // memo out lazily again from the top.
  bool manyBelow(int at) const;
  // Nothing to walk: a short or parked document, or one laid out down to `blockNumber`.
  bool laidOutTo(int blockNumber) const;
  // The key moving to the end sent once the layout is there.
  void walkToEndThen(std::unique_ptr<QEvent> move);
  void startWalk(int blockNumber, std::function<void()> then, const QString& status);
  void step();
  void replay();
  void showStatus(const QString& message);

  QTextEdit* edit_;
  QObject* textControl_ = nullptr;  // the editor's own, which blinks the caret
  QTimer timer_;
  bool fixedWidth_ = false;
  int nextBlock_ = 0;
  int targetBlock_ = 0;
  bool replaying_ = false;
  int layoutRestarts_ = 0;
  QElapsedTimer escapeStopped_;  // since Escape last stopped a hold (or came right behind one)
  bool ending_ = false;  // what waits goes in for the application's end
  std::unique_ptr<WorkLine> work_;  // the status line's while a walk goes on
  std::function<void()> holdStop_;  // its Stop during a hold
  // The move the walk is for, then the keys and clicks that came while the layout was walked.
  std::function<void()> pending_;
  std::vector<std::unique_ptr<QEvent>> held_;
};

}  // namespace pravella
