#pragma once
// A benchmark's measure of how long the window's thread went without serving its event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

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
