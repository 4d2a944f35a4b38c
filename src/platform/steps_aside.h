#pragma once
// Work aside (read_aside.h) that goes in short steps and may be stopped between two of them:
// placing the pictures a fetch brought, one by one. It says how far it is, for its progress;
// the user's Stop or the end stops it, and the end waits for the step under way, so that it
// takes away no folder a step still moves a file out of. A step leaves nothing half done.

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/read_aside.h"

namespace pravella {

class AsideSteps {
 public:
  // The work, before each step: `done` of `of` steps are over. False once it is to stop.
  bool next(int done, int of) const;
  // Asked to stop after the step under way. Any thread.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  int done() const { return done_; }
  int of() const { return of_; }
  // Blocks until the work returned: at most one step after `stop`.
  void waitOver();

  // Use runInSteps.
  void finish();

 private:
  std::atomic<bool> stopped_{false};
  mutable std::atomic<int> done_{0}, of_{0};
  std::mutex mutex_;
  std::condition_variable overChanged_;
  bool over_ = false;  // under `mutex_`
};

namespace steps_detail {
void enter(const std::shared_ptr<AsideSteps>& steps);
void leave(const AsideSteps* steps);
}  // namespace steps_detail

// Runs `work` on a thread of its own; `done` gets its result on the GUI thread unless
// `receiver` is gone by then. The steps returned show its progress and stop it.
template <class Result>
std::shared_ptr<AsideSteps> runInSteps(QObject* receiver, std::function<Result(const AsideSteps&)> work,
                                       std::function<void(Result)> done) {
  auto steps = std::make_shared<AsideSteps>();
  steps_detail::enter(steps);
  runAside<Result>(
      receiver,
      [steps, work = std::move(work)] {
        Result result = work(*steps);
        steps->finish();
        return result;
      },
      std::move(done));
  return steps;
}

// Stops every work in steps going, and waits for each to return. The end calls it before it
// takes away the folders of work left unfinished.
void stopStepsAtEnd();

}  // namespace pravella
