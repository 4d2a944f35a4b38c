#include "platform/end_signals.h"
#include "platform/end_saves.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

static_assert(SIGTERM == 15 && SIGHUP == 1 && SIGINT == 2);

namespace pravella {

namespace {

int pipeEnds[2] = {-1, -1};   // to the GUI thread
int limitEnds[2] = {-1, -1};  // to the last limit's thread; a 0 byte ends it
struct sigaction previous[3];
volatile sig_atomic_t earlySignal = 0;
// When the first signal came and when the window last began to take a key or a click, in ms of
// the monotonic clock (the handler may read it).
std::atomic<long long> signalAt{-1};
std::atomic<long long> inputAt{-1};

long long monotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Notes when the window begins to take each key or click: one taken just before the end may be
// slow (a long memo's layout), with more waiting behind it that nothing counts as unsaved yet.
class InputClock : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        inputAt.store(monotonicMs(), std::memory_order_relaxed);
        break;
      default:
        break;
    }
    return false;
  }
};

void onEarlySignal(int signal) { earlySignal = signal; }

void onSignal(int signal) {
  const int saved = errno;
  long long none = -1;
  signalAt.compare_exchange_strong(none, monotonicMs());
  const char byte = static_cast<char>(signal);
  // The pipes do not block: a signal that finds one full is one more of the same request.
  [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
  [[maybe_unused]] const ssize_t m = ::write(limitEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void catchEndSignalsEarly() {
  struct sigaction action {};
  action.sa_handler = onEarlySignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : EndSignals::kSignals) ::sigaction(signal, &action, nullptr);
}

EndSignals::EndSignals(std::function<void(int)> end, QObject* parent, int lastMs, int workingLastMs)
    : QObject(parent), end_(std::move(end)), lastMs_(lastMs), workingLastMs_(std::max(lastMs, workingLastMs)) {
  forgetEndSaves();
  // The end's saves run on this thread: the limit reads the time it runs or waits to run to tell a
  // save that works from one that hangs.
  haveGuiClock_ = ::pthread_getcpuclockid(::pthread_self(), &guiClock_) == 0;
  guiTid_ = static_cast<int>(::syscall(SYS_gettid));
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (::pipe2(limitEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    return;
  }
  signalAt = -1;
  inputAt = -1;
  if (QCoreApplication::instance()) {
    inputClock_ = new InputClock;
    inputClock_->setParent(this);
    QCoreApplication::instance()->installEventFilter(inputClock_);
  }
  limit_ = std::thread([this] { keepLastLimit(); });
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    ::sigaction(kSignals[i], &action, &previous[i]);
    // After this object the signals kill again: a noting handler with nobody to take it up
    // would make the process deaf to them.
    if (previous[i].sa_handler == onEarlySignal) previous[i].sa_handler = SIG_DFL;
  }
  // A signal noted before the handler above was in place is taken up now, once.
  if (const int noted = earlySignal) {
    earlySignal = 0;
    onSignal(noted);
  }
}

EndSignals::~EndSignals() {
  if (!notifier_) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  cancel_.notify_all();
  const char stop = 0;
  [[maybe_unused]] const ssize_t n = ::write(limitEnds[1], &stop, 1);
  limit_.join();
  delete notifier_;
  for (int* ends : {pipeEnds, limitEnds}) {
    ::close(ends[0]);
    ::close(ends[1]);
    ends[0] = ends[1] = -1;
  }
}

void EndSignals::readPipe() {
  char byte = 0;
  while (::read(pipeEnds[0], &byte, 1) == 1)
    if (end_) end_(static_cast<unsigned char>(byte));
}

long long EndSignals::guiWorkMs() const {
  // The kernel's count of the time the thread ran and the time it waited for a processor, in ns.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", guiTid_);
  if (const int fd = ::open(path, O_RDONLY | O_CLOEXEC); fd >= 0) {
    char line[128] = {};
    const ssize_t n = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    unsigned long long ran = 0, waited = 0;
    if (n > 0 && std::sscanf(line, "%llu %llu", &ran, &waited) == 2)
      return static_cast<long long>((ran + waited) / 1000000);
  }
  // Without it (a kernel built without scheduler statistics), the time it ran.
  timespec used{};
  ::clock_gettime(guiClock_, &used);
  return static_cast<long long>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

void EndSignals::keepLastLimit() {
  // Waits for the first signal, or for the end of this object.
  for (;;) {
    pollfd wait{limitEnds[0], POLLIN, 0};
    if (::poll(&wait, 1, -1) < 0 && errno != EINTR) return;
    char byte = 0;
    const ssize_t n = ::read(limitEnds[0], &byte, 1);
    if (n == 1 && byte == 0) return;
    if (n == 1) break;
  }
  std::unique_lock lock(mutex_);
  const auto cancelled = [this] { return cancelled_; };
  // The limits count the time the process runs: a second in which this thread woke far later
  // than asked is one the process was stopped (SIGSTOP, a terminal's Ctrl+Z) or not run at all,
  // and it counts only as asked. True when this object ends meanwhile; `stopped` tells of the
  // last second waited.
  bool stopped = false;
  const auto waitRunning = [&](long long ms) {
    while (ms > 0) {
      const long long step = std::min(ms, 1000LL);
      const long long from = monotonicMs();
      if (cancel_.wait_for(lock, std::chrono::milliseconds(step), cancelled)) return true;
      const long long late = monotonicMs() - from - step;
      stopped = late > kWorkingLateMs;
      ms -= step + (stopped ? 0 : std::max(0LL, late));
    }
    return false;
  };
  // A window that does not take up the end soon while no view holds anything unsaved has
  // nothing to lose: the process ends at once, as the end would have.
  const long long quietMs = std::min(lastMs_, kQuietMs);
  if (waitRunning(quietMs)) return;
  // Keys the window was taking when the signal came are not counted as unsaved until they are
  // in: while it takes them, the end is waited for to the last limit.
  const bool takingInput = inputAt.load() >= 0 && inputAt.load() >= signalAt.load() - kQuietMs;
  if (!endSavesBegun() && unsavedViews() == 0 && !takingInput) {
    static const char said[] =
        "Pravella: the window did not answer the end; nothing was left unsaved; ending now.\n";
    [[maybe_unused]] const ssize_t n = ::write(2, said, sizeof said - 1);
    ::_exit(0);
  }
  if (waitRunning(lastMs_ - quietMs)) return;
  // A save of the end still working, with some view's text not saved yet, gets its time, a second
  // at a time, up to the furthest limit: its file is worth more than a copy in the recovery
  // folder. The GUI thread works while it runs or waits for a processor (a busy machine, a low
  // priority can give it none for seconds); one hung in a call, or asleep, does neither, and
  // after some seconds of that the end goes on without it.
  if (haveGuiClock_ && unsavedViews() > 0 && endSavesBegun() && !endSavesLeft().empty()) {
    const std::string said = "Pravella: the end is still saving the edits of " + unsavedViewNames() + "; waiting for it.\n";
    [[maybe_unused]] const ssize_t n = ::write(2, said.data(), said.size());
    int idle = 0;
    for (long long before = guiWorkMs(), left = workingLastMs_ - lastMs_; left > 0; left -= 1000) {
      if (waitRunning(std::min(left, 1000LL))) return;
      const long long now = guiWorkMs();
      idle = !stopped && now - before < kWorkingCpuMs ? idle + 1 : 0;
      if (idle >= kHungSeconds) break;
      before = now;
    }
  }
  // Only what a view really holds unsaved is named; with nothing held the end lost nothing.
  if (unsavedViews() == 0) {
    static const char said[] =
        "Pravella: the end did not finish in time; nothing was left unsaved; ending now.\n";
    [[maybe_unused]] const ssize_t n = ::write(2, said, sizeof said - 1);
    ::_exit(0);
  }
  // A save that hangs holds the end: what it and the saves after it would have kept is named.
  // An end that never began (the GUI thread never came back to it) names the views themselves.
  const std::string left = endSavesBegun() ? endSavesLeft() : std::string();
  const std::string kept =
      endSavesBegun() && editsSecured()
          ? " (what they held unsaved is in the recovery folder, offered at the next start)"
          : "";
  const std::string said =
      !left.empty()
          ? "Pravella: the end did not finish in time; not saved: " + left + kept + "; ending now.\n"
      : endSavesBegun()
          ? "Pravella: the end did not finish in time; not saved: the edits of " + unsavedViewNames() +
                "; ending now.\n"
          : "Pravella: the end did not finish in time (the window did not answer); not saved: the edits of " +
                unsavedViewNames() + "; ending now.\n";
  [[maybe_unused]] const ssize_t n = ::write(2, said.data(), said.size());
  ::_exit(1);
}

}  // namespace pravella
