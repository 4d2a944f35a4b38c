#include "editors/ui/parked_edit_step.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "editors/ui/short_layout_steps.h"

namespace pravella {

namespace {

const char kUndoName[] = "parkedUndoStep";

// Watches the editor's undo and redo keys, and the Undo and Redo of its context menu, while the
// step on top of its undo (or redo) stack is the one made parked: the document's revision and
// its step counts tell that nothing was edited, undone or redone since by any other way.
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
    if (!document_ || !onTop(undo)) return undo ? edit_->undo() : edit_->redo();
    parkedWhile(undo, [this, undo] { undo ? edit_->undo() : edit_->redo(); });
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
    const bool undo = key->matches(QKeySequence::Undo);
    if (!undo && !key->matches(QKeySequence::Redo)) return false;
    if (!onTop(undo)) return false;
    // A walk down the memo holds the keys: this one waits behind it and comes back here.
    if (LongMemoMoves* moves = LongMemoMoves::of(edit_); moves && moves->walking()) return false;
    parkedWhile(undo, [this, event] { QCoreApplication::sendEvent(edit_, event); });
    return true;
  }

 private:
  bool onTop(bool undo) const {
    const QTextDocument* doc = edit_->document();
    return undo == undo_ && doc == document_ && doc->revision() == revision_ &&
           steps_ == (undo ? doc->availableUndoSteps() : doc->availableRedoSteps());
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
};

}  // namespace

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
}

ParkedEditStep::~ParkedEditStep() {
  const bool wasParked = parked_.has_value();
  parked_.reset();
  if (!edit_) return;
  // Qt's lazy steps grow to 200,000 characters, some hundreds of milliseconds of short lines.
  if (wasParked) takeLayoutSteps(edit_->document());
  // Stopped before it changed anything, the step on top is another's. A short memo's step goes
  // the parked way too (parking it costs nothing): its undo and redo leave the caret at the top
  // as the edit did, as a long memo's do, not at the last of its many places.
  if (edit_->document()->availableUndoSteps() != steps_) ParkedUndo::of(edit_)->mark(true);
}

}  // namespace pravella
