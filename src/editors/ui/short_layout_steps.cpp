#include "editors/ui/short_layout_steps.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>

namespace pravella {

namespace {

constexpr char kName[] = "pravella-short-layout-steps";

class ShortLayoutSteps : public QObject {
 public:
  ShortLayoutSteps(QTextDocument* doc, int ms) : QObject(doc->documentLayout()), doc_(doc), ms_(ms) {
    setObjectName(QString::fromLatin1(kName));
    parent()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent() || event->type() != QEvent::Timer || !doc_) return false;
    // The layout's lazy step comes on its 10 ms timer; its size is reported on one of 0 ms,
    // which is let through.
    const int id = static_cast<QTimerEvent*>(event)->timerId();
    bool lazyStep = false;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
      for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(watched))
        if (timer.timerId == id) lazyStep = timer.interval > 0;
    if (!lazyStep) return false;
    step();
    return true;
  }

 private:
  void step() {
    QElapsedTimer clock;
    clock.start();
    const int last = std::max(0, doc_->characterCount() - 1);
    const QTextBlock block = doc_->findBlock(std::min(last, laidOutTo() + chars_));
    if (block.isValid()) (void)doc_->documentLayout()->blockBoundingRect(block);
    const qint64 took = clock.elapsed();
    if (took < ms_ / 2)
      chars_ = std::min(chars_ * 2, 1 << 20);
    else if (took > ms_ * 2)
      chars_ = std::max(chars_ / 2, 1000);
  }

  // Where the layout stands: it goes from the top, so the blocks laid out are the first ones.
  int laidOutTo() const {
    int from = 0;
    int to = doc_->blockCount();
    while (from < to) {
      const int middle = from + (to - from) / 2;
      const QTextLayout* layout = doc_->findBlockByNumber(middle).layout();
      if (layout && layout->lineCount() > 0)
        from = middle + 1;
      else
        to = middle;
    }
    return from >= doc_->blockCount() ? doc_->characterCount() : doc_->findBlockByNumber(from).position();
  }

  QPointer<QTextDocument> doc_;
  const int ms_;
  int chars_ = 8000;
};

}  // namespace

void takeLayoutSteps(QTextDocument* doc, int ms) {
  // Qt's own layout only: its timers are known (the lazy step's of 10 ms, the size report's of 0).
  if (!doc || !doc->documentLayout() || qstrcmp(doc->documentLayout()->metaObject()->className(), "QTextDocumentLayout") != 0)
    return;
  // One taker a layout.
  if (doc->documentLayout()->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) return;
  new ShortLayoutSteps(doc, ms);
}

}  // namespace pravella
