#pragma once
// For tests that work which could hold the window's thread runs elsewhere: the work's hook
// (called where the work runs) waits until the window's thread has answered a timer set once
// the work began, at most 20 s. On the window's thread it would wait in vain until the bound,
// and `answeredWhileHeld` stays false.

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace pravella::test {

struct AnswerWatch {
  std::atomic<bool> began{false}, answeredWhileHeld{false};

  // The hook: call it where the work runs.
  void hold() {
    began = true;
    // Queued to the window's thread from here: it runs only when that thread is free (and may
    // run after this watch is gone, when it did not in time).
    auto answered = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [answered] { *answered = true; });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*answered && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    answeredWhileHeld = answered->load();
  }
};

}  // namespace pravella::test
