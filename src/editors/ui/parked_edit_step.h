#pragma once
// One large edit of a long memo made at once (a Replace All of 300,000 matches). Qt's layout
// places every paragraph of the changed stretch again before the edit returns: seconds on the
// window's thread for a memo of 300,000 lines, and as much again when the edit is undone.
// Instead the edit goes in with the layout parked, and Qt's lazy layout starts from the top
// after it, the caret at the start, as after a memo read in. Ctrl+Z of that same step, and the
// redo after it, go the same way, as long as nothing else was edited between; so do the Undo and
// Redo of the memo's context menu. A short memo's step is undone and redone the same way, so
// that the caret ends at the top there too.
//
// An edit made in spans (a turn each) is as many steps on Qt's undo stack, and Qt's undo of all
// of them at once holds the window as long as the edit would at once (a second for 300,000
// replacements). Its undo and redo go one of Qt's steps a turn instead, the memo's input held
// meanwhile as during the edit and following in order after, the status line telling how far it
// is; to the user it stays one step. An Undo or Redo chosen from a menu meanwhile waits behind
// it as its key would. Its Stop (the status line's button, or Escape in the memo) puts back what
// it did, in turns too, so that the memo is as before the key and the step is whole on its stack
// again: a part of it on either stack would be a step the user never made. At the application's
// end, or for a save meanwhile, the rest goes at once: the text kept is the whole edit or none
// of it.

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "editors/ui/long_memo_layout.h"

class QTextEdit;

namespace pravella {

// The step on top of `edit`'s undo stack taken back (`undo`), or the one on top of its redo
// stack made again, as its keys do: with the layout parked when it is a step made parked. For
// the menus that undo and redo.
void undoStep(QTextEdit* edit, bool undo);

// An undo or redo of `edit`'s parked step still going in turns is done now, the rest at once,
// and what was typed into the memo meanwhile goes in after it: for an edit of the memo from
// elsewhere (a button of the find panel), which must not fall between its turns.
void finishStepsNow(QTextEdit* edit);

class ParkedEditStep {
 public:
  // Documents from this many characters are edited parked; a shorter one is laid out again at
  // once in well under a tenth of a second.
  static constexpr int kFromChars = 100000;

  // Parks `edit`'s layout for the life of this object when its document is long.
  explicit ParkedEditStep(QTextEdit* edit);
  // Lets the layout go, and marks the undo step made meanwhile (long memo or short) as one to
  // undo parked.
  ~ParkedEditStep();
  ParkedEditStep(const ParkedEditStep&) = delete;
  ParkedEditStep& operator=(const ParkedEditStep&) = delete;

  bool parked() const { return parked_.has_value(); }

  // The status line's text while the step goes back (`undo`) or again in turns: `done` of Qt's
  // steps of `all`.
  static QString inTurnsMessage(bool undo, int done, int all);
  // The same once that undo (or redo) is stopped, while what it did is put back.
  static QString puttingBackMessage(bool undo, int done, int all);
  // Its note once all is back.
  static QString stoppedMessage(bool undo);

 private:
  QPointer<QTextEdit> edit_;
  int steps_ = 0;  // the undo steps before the edit
  int parts_ = 0;  // Qt's undo steps the edit made (a long one makes one a span)
  QMetaObject::Connection counting_;
  std::optional<ParkedWhileLoading> parked_;
};

}  // namespace pravella
