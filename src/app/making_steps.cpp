#include "app/making_steps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

namespace pravella {

namespace {

// A key that only types into the field that has it: no shortcut or menu key of a tool made
// later can be meant by it. Keys that run something (Escape, Return, the function keys) are not.
bool plainTyping(const QKeyEvent* key) {
  const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return (key->modifiers() & commands) == 0 && key->key() < Qt::Key_Escape;
}

// What may reach a drawer or a tool before it is made.
bool reachesTools(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      return !plainTyping(static_cast<const QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

}  // namespace

MakingSteps::MakingSteps(std::function<bool()> stop) : stop_(std::move(stop)) {}

MakingSteps::~MakingSteps() {
  if (watching_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void MakingSteps::add(std::function<void()> step) {
  steps_.push_back(std::move(step));
  if (started_ && !running_) takeNextLater();
}

void MakingSteps::start() {
  started_ = true;
  if (!watching_ && !steps_.empty()) {
    QCoreApplication::instance()->installEventFilter(this);
    watching_ = true;
  }
  takeNextLater();
}

void MakingSteps::finish() {
  // A step asking for the rest is not held up by them: they come after it anyway.
  if (running_) return;
  while (!steps_.empty()) takeOne();
}

bool MakingSteps::eventFilter(QObject*, QEvent* event) {
  if (!steps_.empty() && reachesTools(event)) finish();
  return false;
}

void MakingSteps::takeOne() {
  std::function<void()> step = std::move(steps_.front());
  steps_.pop_front();
  running_ = true;
  step();
  running_ = false;
  if (steps_.empty() && watching_) {
    QCoreApplication::instance()->removeEventFilter(this);
    watching_ = false;
  }
}

void MakingSteps::takeNextLater() {
  if (turnAsked_ || steps_.empty()) return;
  turnAsked_ = true;
  QTimer::singleShot(0, this, [this] {
    turnAsked_ = false;
    if (steps_.empty() || (stop_ && stop_())) return;
    takeOne();
    takeNextLater();
  });
}

}  // namespace pravella
