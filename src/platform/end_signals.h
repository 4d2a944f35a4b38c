#pragma once
// SIGTERM, SIGHUP and SIGINT (a kill, a closed terminal or logout, Ctrl+C) end the application
// the way Quit does, with every edit saved. A signal handler may do almost nothing, so it only
// writes the signal's number into a pipe; a socket notifier on the GUI thread reads it there and
// calls the application's end. The first signal also starts a last limit, kept by a thread of
// its own that the handler wakes through a second pipe, so that it counts even while the GUI
// thread is held: when the process has not ended `lastMs` later (something on the GUI thread
// does not return), it ends there, saying so on the console. A save of the end still working at
// that limit (the GUI thread spending processor time in it, as a long memo saved on a busy
// machine does, or waiting for a processor) is waited for up to `workingLastMs`; one hung in a
// call (a dead network disk) does neither and ends a few seconds past the limit. The limits count only the time the process runs: a stop
// (SIGSTOP, a terminal's Ctrl+Z) does not use them up. It names only what views really
// hold unsaved (end_saves.h); when none holds anything it ends with status 0, and without
// waiting the whole limit when the window has not even taken up the end (a GUI thread held by
// work that never comes back to it) and was not taking a key or a click when the signal came.

#include <QObject>
#include <ctime>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QSocketNotifier;

namespace pravella {

// Taken as main() begins, before the window system is reached: a signal that comes while the
// application is still starting is only noted, and the EndSignals made later takes it up as if it
// had come then. Without it such a signal kills the process with its default action.
void catchEndSignalsEarly();

class EndSignals : public QObject {
 public:
  // `end` runs on the thread that makes this object, once per signal received. One instance
  // at a time; its end puts back the handlers that were there before.
  explicit EndSignals(std::function<void(int signal)> end, QObject* parent = nullptr, int lastMs = kLastMs,
                      int workingLastMs = kWorkingLastMs);
  ~EndSignals() override;

  // The signals taken.
  static constexpr int kSignals[] = {15 /* SIGTERM */, 1 /* SIGHUP */, 2 /* SIGINT */};
  static constexpr int kLastMs = 8000;
  // The furthest a save still working is waited for, from the signal: well within the time a
  // session's end gives a process before it kills it.
  static constexpr int kWorkingLastMs = 60000;
  // How long a window that holds nothing unsaved has to take up the end before the process
  // ends without it.
  static constexpr int kQuietMs = 1500;
  // Time a working save runs or waits for a processor in a second, whatever the load; a hung
  // one does neither.
  static constexpr int kWorkingCpuMs = 10;
  // Seconds in a row of neither that make a save hung: a write to a slow disk does neither for a
  // while too.
  static constexpr int kHungSeconds = 5;
  // A wait of the limit's own thread that ends this much later than asked means the process did
  // not run meanwhile (stopped): that second is not judged.
  static constexpr int kWorkingLateMs = 500;

 private:
  void readPipe();
  void keepLastLimit();
  // The time the GUI thread has run or waited to run, in ms.
  long long guiWorkMs() const;

  std::function<void(int)> end_;
  QSocketNotifier* notifier_ = nullptr;
  QObject* inputClock_ = nullptr;
  int lastMs_;
  int workingLastMs_;
  clockid_t guiClock_{};
  bool haveGuiClock_ = false;
  int guiTid_ = 0;
  std::mutex mutex_;
  std::condition_variable cancel_;
  bool cancelled_ = false;
  std::thread limit_;
};

}  // namespace pravella
