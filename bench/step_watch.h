#pragma once
// A benchmark's measure of how long the window's thread went without serving its event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>

// The longest gap between two ticks of a 5 ms timer since the last `restart`.
class StepWatch {
 public:
  StepWatch() {
    QObject::connect(&tick_, &QTimer::timeout, [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    tick_.start(5);
    restart();
  }
  void restart() {
    longest_ = 0;
    sinceTick_.restart();
  }
  qint64 longest() { return std::max(longest_, sinceTick_.elapsed()); }

 private:
  QTimer tick_;
  QElapsedTimer sinceTick_;
  qint64 longest_ = 0;
};

// The step in which a document's layout is handed to Qt's own (a long memo's layout let go once
// it is read in, long_memo_layout.h): the gap between the ticks of a 5 ms timer around a change
// of its layout after which `handedOver` holds, the longest since the last `restart`.
class HandOverWatch {
 public:
  HandOverWatch(QTextDocument* doc, std::function<bool()> handedOver) {
    // The layout is not asked for here: asking for it while Qt swaps it would make another.
    QObject::connect(doc, &QTextDocument::documentLayoutChanged, doc, [this] { pending_ = true; });
    QObject::connect(&tick_, &QTimer::timeout, [this, handedOver = std::move(handedOver)] {
      const qint64 gap = sinceTick_.restart();
      if (pending_ && handedOver()) longest_ = std::max(longest_, gap);
      pending_ = false;
    });
    tick_.start(5);
    restart();
  }
  void restart() {
    longest_ = -1;
    pending_ = false;
    sinceTick_.restart();
  }
  // -1: no hand-over seen.
  qint64 longest() const { return longest_; }

 private:
  QTimer tick_;
  QElapsedTimer sinceTick_;
  qint64 longest_ = -1;
  bool pending_ = false;
};
