#pragma once
// Work on a file that can be big (reading, decoding, searching) done on a thread of its own,
// its result handed to the GUI thread. The window keeps answering meanwhile, and the end of
// the application never waits for it: the thread is not joined, the process just ends.
// Every view that reads a file of any size goes through here.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace pravella {

namespace aside_detail {
std::atomic<int>& going();
}

// Runs `work` on a thread of its own and calls `done` with its result on the GUI thread,
// unless `receiver` (an object of the GUI thread) is gone by then. A view that may have moved
// on to another file meanwhile checks that in `done`.
template <class Result>
void runAside(QObject* receiver, std::function<Result()> work, std::function<void(Result)> done) {
  ++aside_detail::going();
  // The answer goes through the application, which outlives every view; the pointer is read
  // on the GUI thread only.
  auto alive = std::make_shared<QPointer<QObject>>(receiver);
  std::thread([alive, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<Result>(work());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::move(alive), done = std::move(done), result] {
          if (*alive) done(std::move(*result));
        },
        Qt::QueuedConnection);
    --aside_detail::going();
  }).detach();
}

// How many are going. Any thread.
inline int asideWorkGoing() { return aside_detail::going().load(); }

// The GUI thread waits until `over` says so, the window answering meanwhile (no input is taken):
// for work aside that must be over before it goes on (the end's saves). The work's answer
// queued by runAside, once it is over, wakes it.
void waitAnswering(const std::function<bool()>& over);

}  // namespace pravella
