#include "editors/ui/parked_edit_step.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "editors/ui/short_layout_steps.h"

namespace pravella {

namespace {

const char kUndoName[] = "parkedUndoStep";

// The commands on Qt's redo stack: its count of redo steps is one fewer than it holds.
int redoCommands(const QTextDocument& doc) { return doc.isRedoAvailable() ? doc.availableRedoSteps() + 1 : 0; }

// Watches the editor's undo and redo keys, and the Undo and Redo of its context menu, while the
// step on top of its undo (or redo) stack is the one made parked: the document's revision and
// its step counts tell that nothing was edited, undone or redone since by any other way. A step
// made of several of Qt's (a long Replace All, a span a turn) goes back and again one of them a
// turn, with the memo's input held meanwhile and following in order after.
class ParkedUndo : public QObject {
 public:
  explicit ParkedUndo(QTextEdit* edit) : QObject(edit), edit_(edit) {
    setObjectName(QLatin1String(kUndoName));
    edit_->installEventFilter(this);
    // A right click reaches the viewport, the menu key the editor.
    edit_->viewport()->installEventFilter(this);
  }

  static ParkedUndo* of(QTextEdit* edit) {
    ParkedUndo* watching = existing(edit);
    return watching ? watching : new ParkedUndo(edit);
  }

  // The step just made, on top of `below` of Qt's undo steps, of `parts` of Qt's own.
  void made(int below, int parts) {
    QTextDocument* doc = edit_->document();
    below_ = below;
    above_ = doc->availableUndoSteps();
    parts_ = parts;
    mark(true);
    // A step added after some of the edit's steps were undone cuts them off Qt's stack: `lowest_`
    // follows how far down Qt's undo went since the edit's steps were all in last.
    lowest_ = above_;
    for (const QMetaObject::Connection& c : watching_) disconnect(c);
    watching_[0] = connect(doc, &QTextDocument::contentsChange, this, [this, doc] {
      const int at = doc->availableUndoSteps();
      lowest_ = at >= above_ ? above_ : std::min(lowest_, at);
    });
    watching_[1] = connect(doc, &QTextDocument::undoCommandAdded, this, [this] {
      if (lowest_ < above_) parts_ = 1;
    });
  }

  // The step just made (`undo`) or just undone (not `undo`) is the parked one.
  void mark(bool undo) {
    const QTextDocument* doc = edit_->document();
    document_ = doc;
    undo_ = undo;
    steps_ = undo ? doc->availableUndoSteps() : doc->availableRedoSteps();
    revision_ = doc->revision();
  }

  // The step on top taken back (`undo`) or made again: parked when it is the one made parked.
  void step(bool undo) {
    if (run_) return waitBehindRun(undo);
    if (!document_ || !onTop(undo)) return undo ? edit_->undo() : edit_->redo();
    if (inTurns(undo)) return;
    parkedWhile(undo, [this, undo] { whole(undo); });
  }

  // The run going on, done now; what waited behind it goes in after it.
  void finishNow() {
    if (!run_) return;
    if (LongMemoMoves* moves = LongMemoMoves::of(edit_))
      moves->release();
    else
      finish(false);
  }

  static ParkedUndo* existing(QTextEdit* edit) {
    for (QObject* child : edit->children())
      if (child->objectName() == QLatin1String(kUndoName)) return static_cast<ParkedUndo*>(child);
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (passing_ || !document_) return false;
    if (event->type() == QEvent::ContextMenu && (watched == edit_ || watched == edit_->viewport()))
      return contextMenu(watched, event);
    if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape stops an undo or redo going in turns, as the status line's Stop does; the keys
    // typed meanwhile still wait behind it.
    if (run_ && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      stop();
      return true;
    }
    const bool undo = key->matches(QKeySequence::Undo);
    if (!undo && !key->matches(QKeySequence::Redo)) return false;
    if (!onTop(undo)) return false;
    // A walk down the memo (or an undo in turns) holds the keys: this one waits behind it and
    // comes back here.
    if (LongMemoMoves* moves = LongMemoMoves::of(edit_); moves && moves->walking()) return false;
    if (inTurns(undo)) return true;
    parkedWhile(undo, [this, undo, event] {
      if (parts_ > 1) return whole(undo);
      QCoreApplication::sendEvent(edit_, event);
    });
    return true;
  }

 private:
  // An undo (or redo) of the parked step going on in turns.
  struct Run {
    bool undo = true;
    int target = 0;  // Qt's undo steps once it is all back (or all again)
    int from = 0;    // Qt's undo steps before it
    int turns = 0;
    // Stopped: it goes the other way, back to `from`, `back` of Qt's steps.
    bool stopping = false;
    int back = 0;
    int revision = 0;  // the document's after the last turn
    QPointer<QTextDocument> document;
    std::optional<ParkedWhileLoading> parked;
    QTimer timer;
  };

  bool onTop(bool undo) const {
    const QTextDocument* doc = edit_->document();
    if (doc != document_) return false;
    if (undo == undo_ && doc->revision() == revision_ &&
        steps_ == (undo ? doc->availableUndoSteps() : doc->availableRedoSteps()))
      return true;
    // Qt's steps of an edit made in spans stay one step however the user came back to them:
    // Qt's own undo would take back one span.
    return parts_ > 1 && (undo ? doc->availableUndoSteps() == above_
                               : doc->availableUndoSteps() == below_ && redoCommands(*doc) >= above_ - below_);
  }

  void parkedWhile(bool undo, const std::function<void()>& step) {
    {
      ParkedWhileLoading parked(edit_);
      passing_ = true;
      step();
      passing_ = false;
    }
    takeLayoutSteps(edit_->document());
    mark(!undo);
  }

  // An Undo or Redo chosen from a menu while one goes in turns: its key is put to the memo, where
  // it waits behind the run as a key typed then does, and comes back here once the run is in.
  void waitBehindRun(bool undo) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(undo ? QKeySequence::Undo : QKeySequence::Redo);
    if (keys.isEmpty() || keys.first().isEmpty()) return;
    const QKeyCombination key = keys.first()[0];
    QCoreApplication::postEvent(edit_, new QKeyEvent(QEvent::KeyPress, key.key(), key.keyboardModifiers()));
  }

  // Starts the undo (or redo) of a step of several of Qt's in turns, where the memo's input can
  // wait meanwhile.
  bool inTurns(bool undo) {
    LongMemoMoves* moves = LongMemoMoves::of(edit_);
    if (parts_ < 2 || !moves || moves->walking()) return false;
    run_ = std::make_unique<Run>();
    run_->undo = undo;
    run_->target = undo ? below_ : above_;
    run_->from = edit_->document()->availableUndoSteps();
    run_->document = edit_->document();
    run_->revision = edit_->document()->revision();
    connect(&run_->timer, &QTimer::timeout, this, [this] { turn(); });
    run_->timer.start(0);
    moves->holdWhile([this](bool atEnd) { finish(atEnd); }, ParkedEditStep::inTurnsMessage(undo, 0, parts_),
                     [this] { stop(); });
    return true;
  }

  // The run stopped: what it took back (or made again) goes again (or back) in turns, so that
  // the memo is as it was before the key and the step stays whole on its stack, for the key to
  // take it again. The put back has no Stop of its own; a save or the end meanwhile takes the
  // rest at once, as for the run.
  void stop() {
    if (!run_ || run_->stopping) return;
    Run& run = *run_;
    run.stopping = true;
    run.back = run.turns;
    run.turns = 0;
    run.undo = !run.undo;
    run.target = run.from;
    if (LongMemoMoves* moves = LongMemoMoves::of(edit_)) {
      moves->setHoldStop({});
      moves->setHoldStatus(ParkedEditStep::puttingBackMessage(!run.undo, 0, run.back));
    }
  }

  // All of the parked step back or again at once (the memo's input cannot wait).
  void whole(bool undo) {
    const int target = undo ? below_ : above_;
    if (parts_ < 2) return void(undo ? edit_->undo() : edit_->redo());
    while (edit_->document()->availableUndoSteps() != target && one(undo)) {
    }
  }

  bool there(const Run& run) const { return edit_->document()->availableUndoSteps() == run.target; }

  // One of Qt's steps back or again; false when there was none.
  bool one(bool undo) {
    const int before = edit_->document()->availableUndoSteps();
    passing_ = true;
    undo ? edit_->undo() : edit_->redo();
    passing_ = false;
    return edit_->document()->availableUndoSteps() != before;
  }

  void turn() {
    Run& run = *run_;
    LongMemoMoves* moves = LongMemoMoves::of(edit_);
    // Another document shown, or this one changed by anything else (a program): it ends where
    // it is.
    const bool changed = edit_->document() != run.document || run.document->revision() != run.revision;
    if (!changed && !there(run)) {
      // Parking lets go of every laid out line: a turn of its own.
      if (!run.parked) return void(run.parked.emplace(edit_));
      // One of Qt's steps a turn: each is a span the edit made in about a turn's time.
      const bool went = one(run.undo);
      run.turns += went ? 1 : 0;
      run.revision = run.document->revision();
      if (went && !there(run)) {
        if (moves)
          moves->setHoldStatus(run.stopping ? ParkedEditStep::puttingBackMessage(!run.undo, run.turns, run.back)
                                            : ParkedEditStep::inTurnsMessage(run.undo, run.turns, parts_));
        return;
      }
    }
    run.timer.stop();
    // What waited goes in after it, in order.
    if (moves)
      moves->release();
    else
      finish(false);
  }

  // The end of the hold: at the application's end (or for a save that takes what waits first)
  // the rest goes at once, so that what is kept is the whole step back or again, never a part.
  void finish(bool atEnd) {
    if (!run_) return;
    const std::unique_ptr<Run> run = std::move(run_);
    run->timer.stop();
    const bool changed = edit_->document() != run->document || run->document->revision() != run->revision;
    if (!changed) {
      if (!there(*run) && !run->parked) run->parked.emplace(edit_);
      while (!there(*run) && one(run->undo)) {
      }
    }
    const bool wasParked = run->parked.has_value();
    run->parked.reset();
    if (wasParked && atEnd) parkLayout(*edit_->document());
    if (wasParked && !atEnd) takeLayoutSteps(edit_->document());
    if (!changed && there(*run)) mark(!run->undo);
    // Said after the run's own line has gone.
    if (run->stopping && !atEnd && !changed && there(*run))
      if (auto* window = qobject_cast<QMainWindow*>(edit_->window()); window && window->statusBar())
        window->statusBar()->showMessage(ParkedEditStep::stoppedMessage(!run->undo), 10000);
  }

  // Qt's own menu, its Undo and Redo taking the parked way while the parked step is on top.
  bool contextMenu(QObject* watched, QEvent* event) {
    // Qt makes it a child of the viewport.
    const QList<QMenu*> before = edit_->findChildren<QMenu*>();
    passing_ = true;
    QCoreApplication::sendEvent(watched, event);
    passing_ = false;
    for (QMenu* menu : edit_->findChildren<QMenu*>()) {
      if (before.contains(menu)) continue;
      for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (!undo && action->objectName() != QLatin1String("edit-redo")) continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, undo] { step(undo); });
      }
    }
    return true;
  }

  QTextEdit* edit_;
  const QTextDocument* document_ = nullptr;
  bool undo_ = true;
  int steps_ = -1;
  int revision_ = -1;
  bool passing_ = false;
  // The parked step lies between these counts of Qt's undo steps, `parts_` of Qt's own.
  int below_ = 0;
  int above_ = 0;
  int parts_ = 1;
  int lowest_ = 0;
  QMetaObject::Connection watching_[2];
  std::unique_ptr<Run> run_;
};

}  // namespace

void finishStepsNow(QTextEdit* edit) {
  ParkedUndo* watching = ParkedUndo::existing(edit);
  if (watching) watching->finishNow();
}

void undoStep(QTextEdit* edit, bool undo) {
  if (ParkedUndo* watching = ParkedUndo::existing(edit))
    watching->step(undo);
  else if (undo)
    edit->undo();
  else
    edit->redo();
}

ParkedEditStep::ParkedEditStep(QTextEdit* edit) : edit_(edit), steps_(edit->document()->availableUndoSteps()) {
  if (edit_->document()->characterCount() >= kFromChars) parked_.emplace(edit_);
  // One for each of Qt's steps the edit makes (each span of a long one).
  counting_ = QObject::connect(edit_->document(), &QTextDocument::undoCommandAdded, edit_, [this] { ++parts_; });
}

ParkedEditStep::~ParkedEditStep() {
  QObject::disconnect(counting_);
  const bool wasParked = parked_.has_value();
  parked_.reset();
  if (!edit_) return;
  // Qt's lazy steps grow to 200,000 characters, some hundreds of milliseconds of short lines.
  if (wasParked) takeLayoutSteps(edit_->document());
  // Stopped before it changed anything, the step on top is another's. A short memo's step goes
  // the parked way too (parking it costs nothing): its undo and redo leave the caret at the top
  // as the edit did, as a long memo's do, not at the last of its many places.
  if (edit_->document()->availableUndoSteps() != steps_) ParkedUndo::of(edit_)->made(steps_, parts_);
}

QString ParkedEditStep::inTurnsMessage(bool undo, int done, int all) {
  return (undo ? QCoreApplication::translate("ParkedEditStep",
                                             "Undoing\u2026 %1 of %2 steps: Stop (or Escape) leaves the memo as it "
                                             "was; what you type goes in after it.")
               : QCoreApplication::translate("ParkedEditStep",
                                             "Redoing\u2026 %1 of %2 steps: Stop (or Escape) leaves the memo as it "
                                             "was; what you type goes in after it."))
      .arg(done)
      .arg(all);
}

QString ParkedEditStep::puttingBackMessage(bool undo, int done, int all) {
  return (undo ? QCoreApplication::translate("ParkedEditStep",
                                             "Undo stopped: putting the memo back as it was, %1 of %2 steps; what "
                                             "you type goes in after it.")
               : QCoreApplication::translate("ParkedEditStep",
                                             "Redo stopped: putting the memo back as it was, %1 of %2 steps; what "
                                             "you type goes in after it."))
      .arg(done)
      .arg(all);
}

QString ParkedEditStep::stoppedMessage(bool undo) {
  return undo ? QCoreApplication::translate("ParkedEditStep",
                                            "Undo stopped: the memo is as it was, the step still there to undo.")
              : QCoreApplication::translate("ParkedEditStep",
                                            "Redo stopped: the memo is as it was, the step still there to redo.");
}

}  // namespace pravella
