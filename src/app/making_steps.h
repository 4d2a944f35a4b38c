#pragma once
// What the window does not show at its first frame (the desk tools and their drawers, the tool
// drawer, the imaging drawers), made in steps of one event-loop turn each, so that the window
// answers between them. Whatever the user does that could reach one of them first (a click, a
// shortcut or a menu's key, any key that is not plain typing) has the rest made before it is
// handled, so a drawer opened early opens whole and every shortcut works from the first frame.

#include <QObject>

#include <deque>
#include <functional>

namespace pravella {

class MakingSteps : public QObject {
 public:
  // `stop`: asked before each step taken on its own turn; once true no further step is taken
  // that way (the application is ending).
  explicit MakingSteps(std::function<bool()> stop = {});
  ~MakingSteps() override;

  // After those added so far, also after those a step adds while it runs.
  void add(std::function<void()> step);
  // Takes the steps one a turn from the next turn on.
  void start();
  // Takes every step left now, in order.
  void finish();
  // Started and all taken.
  bool done() const { return started_ && steps_.empty() && !running_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void takeOne();
  void takeNextLater();

  std::deque<std::function<void()>> steps_;
  std::function<bool()> stop_;
  bool started_ = false;
  bool running_ = false;
  bool turnAsked_ = false;
  bool watching_ = false;
};

}  // namespace pravella
