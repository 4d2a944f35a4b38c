#include "editors/ui/parked_edit_step.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

#include "editors/ui/short_layout_steps.h"

namespace pravella {

namespace {

const char kUndoName[] = "parkedUndoStep";

// Watches the editor's undo and redo keys while the step on top of its undo (or redo) stack is
// the one made parked: the document's revision and its step counts tell that nothing was
// edited, undone or redone since by any other way.
class ParkedUndo : public QObject {
 public:
  explicit ParkedUndo(QTextEdit* edit) : QObject(edit), edit_(edit) {
    setObjectName(QLatin1String(kUndoName));
    edit_->installEventFilter(this);
  }

  static ParkedUndo* of(QTextEdit* edit) {
    for (QObject* child : edit->children())
      if (child->objectName() == QLatin1String(kUndoName)) return static_cast<ParkedUndo*>(child);
    return new ParkedUndo(edit);
  }

  // The step just made (`undo`) or just undone (not `undo`) is the parked one.
  void mark(bool undo) {
    const QTextDocument* doc = edit_->document();
    document_ = doc;
    undo_ = undo;
    steps_ = undo ? doc->availableUndoSteps() : doc->availableRedoSteps();
    revision_ = doc->revision();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || event->type() != QEvent::KeyPress || passing_ || !document_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    if (!undo && !key->matches(QKeySequence::Redo)) return false;
    const QTextDocument* doc = edit_->document();
    if (undo != undo_ || doc != document_ || doc->revision() != revision_ ||
        steps_ != (undo ? doc->availableUndoSteps() : doc->availableRedoSteps()))
      return false;
    // A walk down the memo holds the keys: this one waits behind it and comes back here.
    if (LongMemoMoves* moves = LongMemoMoves::of(edit_); moves && moves->walking()) return false;
    {
      ParkedWhileLoading parked(edit_);
      passing_ = true;
      QCoreApplication::sendEvent(edit_, event);
      passing_ = false;
    }
    takeLayoutSteps(edit_->document());
    mark(!undo);
    return true;
  }

 private:
  QTextEdit* edit_;
  const QTextDocument* document_ = nullptr;
  bool undo_ = true;
  int steps_ = -1;
  int revision_ = -1;
  bool passing_ = false;
};

}  // namespace

ParkedEditStep::ParkedEditStep(QTextEdit* edit) : edit_(edit), steps_(edit->document()->availableUndoSteps()) {
  if (edit_->document()->characterCount() >= kFromChars) parked_.emplace(edit_);
}

ParkedEditStep::~ParkedEditStep() {
  if (!parked_) return;
  parked_.reset();
  if (!edit_) return;
  // Qt's lazy steps grow to 200,000 characters, some hundreds of milliseconds of short lines.
  takeLayoutSteps(edit_->document());
  // Stopped before it changed anything, the step on top is another's.
  if (edit_->document()->availableUndoSteps() != steps_) ParkedUndo::of(edit_)->mark(true);
}

}  // namespace pravella
