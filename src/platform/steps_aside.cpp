/*
 * Keeps a shared list of stepped works that are running, so that the end can stop each one and
 * wait for it. runInSteps enters each work before it starts, and finish takes it out after the
 * work has returned.
 */
#include "platform/steps_aside.h"

#include <vector>

namespace pravella {

namespace {

std::mutex& goingMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::shared_ptr<AsideSteps>>& going() {
  static std::vector<std::shared_ptr<AsideSteps>> list;
  return list;
}

}  // namespace

bool AsideSteps::next(int done, int of) const {
  done_ = done;
  of_ = of;
  return !stopped_;
}

void AsideSteps::finish() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    over_ = true;
  }
  // Wakes waitOver only after over_ was set under the mutex.
  overChanged_.notify_all();
  steps_detail::leave(this);
}

void AsideSteps::waitOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  overChanged_.wait(lock, [this] { return over_; });
}

namespace steps_detail {

void enter(const std::shared_ptr<AsideSteps>& steps) {
  const std::lock_guard<std::mutex> lock(goingMutex());
  going().push_back(steps);
}

void leave(const AsideSteps* steps) {
  const std::lock_guard<std::mutex> lock(goingMutex());
  std::erase_if(going(), [steps](const std::shared_ptr<AsideSteps>& s) { return s.get() == steps; });
}

}  // namespace steps_detail

void stopStepsAtEnd() {
  std::vector<std::shared_ptr<AsideSteps>> left;
  {
    const std::lock_guard<std::mutex> lock(goingMutex());
    // Works from a copy, so that goingMutex stays free during the waits and each finishing work's
    // leave can take it.
    left = going();
  }
  for (const auto& steps : left) steps->stop();
  // Every work is asked to stop before any wait, so the works wind down together rather than one
  // after another.
  for (const auto& steps : left) steps->waitOver();
}

}  // namespace pravella
