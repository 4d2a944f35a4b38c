#include "platform/child_keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace pravella::keeper {

namespace {

// All the keeper does runs in a process forked from one that may have many threads: nothing
// here allocates or takes a lock; only calls that are safe after such a fork.

struct Message {
  std::int32_t op;  // kMade or kEndSoon
  std::int32_t group;
  std::int32_t graceMs;
};
constexpr std::int32_t kMade = 1, kEndSoon = 2;

// How long the groups left at the application's end have between SIGTERM and SIGKILL.
constexpr int kEndGraceMs = 500;
// How often the keeper looks whether its parent is still the application, and at its groups.
constexpr int kLookMs = 200;
// Groups kept at once; a group that ended makes room.
constexpr int kMaxGroups = 4096;

long long nowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleepMs(int ms) {
  timespec t{0, static_cast<long>(ms) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The application's side: the socket to its keeper, and which process made it.
std::mutex startMutex;
pid_t owner = 0;
pid_t keeperPid = 0;
std::atomic<int> socketEnd{-1};

// The keeper's own: the groups it ends, with when to kill each (0: at the application's end).
struct Kept {
  pid_t group;
  long long killAt;
};
Kept kept[kMaxGroups];
int keptCount = 0;

void drop(int i) { kept[i] = kept[--keptCount]; }

void take(const Message& m) {
  if (m.group <= 1) return;
  int at = -1;
  for (int i = 0; i < keptCount; ++i)
    if (kept[i].group == m.group) at = i;
  if (at < 0) {
    if (keptCount == kMaxGroups)
      for (int i = keptCount - 1; i >= 0; --i)
        if (::kill(-kept[i].group, 0) != 0 && errno == ESRCH) drop(i);
    if (keptCount == kMaxGroups) return;
    at = keptCount++;
    kept[at] = {m.group, 0};
  }
  if (m.op == kMade) kept[at].killAt = 0;
  if (m.op == kEndSoon) kept[at].killAt = nowMs() + (m.graceMs > 0 ? m.graceMs : 0);
}

// Groups whose time is up are killed; ended ones are forgotten (a group's number is free for
// another once its last process is gone).
void look() {
  const long long now = nowMs();
  for (int i = keptCount - 1; i >= 0; --i) {
    if (kept[i].killAt != 0 && now >= kept[i].killAt) {
      ::kill(-kept[i].group, SIGKILL);
      drop(i);
    } else if (::kill(-kept[i].group, 0) != 0 && errno == ESRCH) {
      drop(i);
    }
  }
}

[[noreturn]] void endAllAndExit() {
  for (int i = 0; i < keptCount; ++i) {
    ::kill(-kept[i].group, SIGTERM);
    ::kill(-kept[i].group, SIGCONT);  // a stopped process takes its SIGTERM only when it goes on
  }
  const long long until = nowMs() + kEndGraceMs;
  for (;;) {
    bool any = false;
    for (int i = 0; i < keptCount && !any; ++i) any = groupRuns(kept[i].group);
    if (!any || nowMs() >= until) break;
    sleepMs(10);
  }
  for (int i = 0; i < keptCount; ++i)
    if (groupRuns(kept[i].group)) ::kill(-kept[i].group, SIGKILL);
  ::_exit(0);
}

[[noreturn]] void keep(int socket, pid_t application) {
  // Nothing of the application's is held here: no file (a lock, a pipe whose end another waits
  // for), no terminal, no folder.
  if (socket != 3) {
    ::dup2(socket, 3);
    socket = 3;
  }
  if (::close_range(4, ~0U, 0) != 0)
    for (int fd = 4; fd < 65536; ++fd) ::close(fd);
  for (int fd = 0; fd < 3; ++fd) ::close(fd);
  if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (null > 2) ::close(null);
  }
  [[maybe_unused]] const int cd = ::chdir("/");
  // Out of the application's session, so that a signal to its process group (a terminal's
  // Ctrl+C, a kill of the group) leaves the keeper to do its work after it.
  ::setsid();
  ::prctl(PR_SET_NAME, "pravella-keeper");
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int s = 1; s < 32; ++s) {
    if (s == SIGKILL || s == SIGSTOP) continue;
    action.sa_handler = (s == SIGTERM || s == SIGINT || s == SIGHUP || s == SIGQUIT || s == SIGPIPE ||
                         s == SIGUSR1 || s == SIGUSR2)
                            ? SIG_IGN
                            : SIG_DFL;
    ::sigaction(s, &action, nullptr);
  }
  sigset_t all;
  sigemptyset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  for (;;) {
    pollfd wait{socket, POLLIN, 0};
    const int ready = ::poll(&wait, 1, kLookMs);
    if (ready > 0) {
      Message m{};
      const ssize_t n = ::recv(socket, &m, sizeof m, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) endAllAndExit();
      if (n == static_cast<ssize_t>(sizeof m)) take(m);
    }
    if (::getppid() != application) endAllAndExit();
    look();
  }
}

void send(const Message& m) {
  const int fd = socketEnd.load(std::memory_order_relaxed);
  if (fd < 0) return;
  // Never blocks and never raises SIGPIPE: a keeper that is gone leaves only the parent-death
  // signals.
  [[maybe_unused]] const ssize_t n = ::send(fd, &m, sizeof m, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// A number from the text of /proc/PID/stat, from `at`; advances past it.
long long number(const char* text, int size, int& at) {
  long long value = 0;
  bool negative = false;
  if (at < size && text[at] == '-') {
    negative = true;
    ++at;
  }
  while (at < size && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
  return negative ? -value : value;
}

// The state and the process group that /proc/PID/stat gives; false when it cannot be read.
bool stateAndGroup(const char* pid, char* state, long long* group) {
  char path[64] = "/proc/";
  int p = 6;
  for (int i = 0; pid[i] && p < 50; ++i) path[p++] = pid[i];
  const char tail[] = "/stat";
  for (int i = 0; tail[i]; ++i) path[p++] = tail[i];
  path[p] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return false;
  // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
  int close = -1;
  for (int i = 0; i < n; ++i)
    if (text[i] == ')') close = i;
  int at = close + 2;
  if (close < 0 || at >= n) return false;
  *state = text[at];
  at += 2;
  number(text, static_cast<int>(n), at);  // the parent
  ++at;
  *group = number(text, static_cast<int>(n), at);
  return true;
}

// Ours, and not ended (a keeper that was killed is started again).
bool keeperRuns() {
  const pid_t waited = ::waitpid(keeperPid, nullptr, WNOHANG);
  if (waited == 0) return true;
  if (waited == keeperPid) return false;
  return ::kill(keeperPid, 0) == 0;  // waited for elsewhere, or children not waited for at all
}

}  // namespace

bool groupRuns(pid_t group) {
  if (group <= 1) return false;
  if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
  // A zombie is still signalled; only a walk through the processes tells it from a live one.
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return true;
  alignas(8) char buffer[8192];
  bool runs = false;
  for (;;) {
    const long n = ::syscall(SYS_getdents64, proc, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n && !runs;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
      char state = 0;
      long long of = 0;
      if (stateAndGroup(entry->d_name, &state, &of) && of == group && state != 'Z' && state != 'X' &&
          state != 'x')
        runs = true;
    }
    if (runs) break;
  }
  ::close(proc);
  return runs;
}

void start() {
  const std::lock_guard lock(startMutex);
  const pid_t self = ::getpid();
  if (owner == self && (keeperPid <= 0 || keeperRuns())) return;  // one that could not start is not tried again
  // The keeper of the process this one was forked from, or ours that was killed.
  if (const int old = socketEnd.exchange(-1); old >= 0) ::close(old);
  owner = self;
  keeperPid = 0;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) keep(ends[1], self);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  keeperPid = pid;
  socketEnd.store(ends[0]);
}

void groupMade(pid_t group) { send({kMade, static_cast<std::int32_t>(group), 0}); }

void endGroupSoon(pid_t group, int graceMs) { send({kEndSoon, static_cast<std::int32_t>(group), graceMs}); }

pid_t keeperProcess() {
  const std::lock_guard lock(startMutex);
  return owner == ::getpid() ? keeperPid : 0;
}

}  // namespace pravella::keeper
