#include "editors/ui/refused_input.h"

#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QTextEdit>

namespace pravella {

namespace {

class InputRefusal : public QObject {
 public:
  InputRefusal(QTextEdit* view, std::function<void()> refuse, std::function<bool()> when)
      : QObject(view), view_(view), refuse_(std::move(refuse)), when_(std::move(when)) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!view_->isReadOnly() || (when_ && !when_())) return false;
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
        if (typed || key->matches(QKeySequence::Paste)) refuse_();
        return false;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove:
        // Taken in so that the drop is heard of at all; the drop itself is refused.
        if (watched != view_->viewport()) return false;
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
      case QEvent::Drop:
        if (watched != view_->viewport()) return false;
        static_cast<QDropEvent*>(event)->setDropAction(Qt::IgnoreAction);
        event->ignore();
        refuse_();
        return true;
      default:
        return false;
    }
  }

 private:
  QTextEdit* view_;
  std::function<void()> refuse_;
  std::function<bool()> when_;
};

// Keys that only move the caret or the view, select, or copy.
bool movesOnly(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return true;
    default:
      return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll);
  }
}

class ChangeRefusal : public QObject {
 public:
  ChangeRefusal(QTextEdit* view, std::function<void()> refuse, std::function<bool()> when)
      : QObject(view), refuse_(std::move(refuse)), when_(std::move(when)) {
    view->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !when_()) return false;
    if (movesOnly(*static_cast<QKeyEvent*>(event))) return false;
    refuse_();
    event->accept();
    return true;
  }

 private:
  std::function<void()> refuse_;
  std::function<bool()> when_;
};

}  // namespace

void takeOnlyMovesWhile(QTextEdit* view, std::function<void()> refuse, std::function<bool()> when) {
  new ChangeRefusal(view, std::move(refuse), std::move(when));
}

void refuseInputWhileReadOnly(QTextEdit* view, std::function<void()> refuse, std::function<bool()> when) {
  new InputRefusal(view, std::move(refuse), std::move(when));
}

}  // namespace pravella
