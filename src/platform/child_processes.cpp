#include "platform/child_processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/child_keeper.h"
#include "platform/child_output.h"

namespace pravella {

namespace {

// How long what is left of a child's group has, after the child ended, between SIGTERM and
// SIGKILL.
constexpr int kGroupGraceMs = 500;
// How long a killed group may take to be gone (a process in the middle of a disk's read).
constexpr int kKilledMs = 2000;
// A waited-for child's output is read a piece at a time; its waiter looks at the time, the
// silence and a stop this often.
constexpr qsizetype kPieceBytes = 64 * 1024;
constexpr int kLookMs = 100;
// Read after its end at most: what it left running in the background may print on.
constexpr int kLastPieces = 256;

// The children running now, by kind (each the leader of its group, whose number is its own),
// with the ones a terminate asked to end, and the groups whose leader ended with processes
// left in them.
struct Registry {
  std::mutex mutex;
  std::multimap<ChildKind, qint64> running;
  std::set<qint64> ended;
  std::set<qint64> leftGroups;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Groups with no process left go from the list: their numbers are free for others.
void forgetEmptyGroups(Registry& r) {
  for (auto it = r.leftGroups.begin(); it != r.leftGroups.end();)
    it = ::kill(-static_cast<pid_t>(*it), 0) != 0 && errno == ESRCH ? r.leftGroups.erase(it) : std::next(it);
}

void enter(ChildKind kind, qint64 pid) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  forgetEmptyGroups(r);
  r.leftGroups.erase(pid);
  r.running.emplace(kind, pid);
}

// Signals the child's whole group; false when there is no such group any more.
bool signalGroup(qint64 pid, int signal) {
  const bool sent = ::kill(-static_cast<pid_t>(pid), signal) == 0;
  if (sent && signal == SIGTERM) ::kill(-static_cast<pid_t>(pid), SIGCONT);
  return sent;
}

// Takes the child out of the registry; true when a terminate had asked to end it. What it
// started and left in its group is ended now (or, where the request lets it, at the end).
bool leave(qint64 pid, bool leaveItsChildren) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  for (auto it = r.running.begin(); it != r.running.end(); ++it)
    if (it->second == pid) {
      r.running.erase(it);
      break;
    }
  if (keeper::groupRuns(static_cast<pid_t>(pid))) {
    if (!leaveItsChildren) {
      signalGroup(pid, SIGTERM);
      keeper::endGroupSoon(static_cast<pid_t>(pid), kGroupGraceMs);
    }
    r.leftGroups.insert(pid);
  }
  return r.ended.erase(pid) > 0;
}

// In a new child (async-signal-safe): none of the application's files goes on into its program
// but its three standard ones; one that outlives the application holds none of them (a lock, a
// pipe whose reader waits for its end, the window system's connection).
void keepNoFilesOfOurs() { ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); }

// Writes without SIGPIPE where the child closed its input: the write fails with EPIPE instead.
ssize_t writeQuietly(int fd, const char* data, std::size_t size) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
  const ssize_t written = ::write(fd, data, size);
  if (written < 0 && errno == EPIPE) {
    const timespec now{};
    ::sigtimedwait(&pipe, nullptr, &now);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return written;
}

// The pipes of a waited-for child, which its waiter reads and writes itself: QProcess reads all
// that comes while it waits, so that a child printing in a flood would pass any bound before it
// was counted. Its input comes from one (closed once `input` is written), its output and
// error go to one each, or both to one where they are merged.
struct Pipes {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};

  bool open(bool merged) {
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
    return merged || ::pipe2(err, O_CLOEXEC) == 0;
  }
  // The child's ends, once it has them (or did not start).
  void closeChildsEnds() {
    for (int* end : {&in[0], &out[1], &err[1]}) closeEnd(*end);
  }
  ~Pipes() {
    for (int* end : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) closeEnd(*end);
  }
  static void closeEnd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  // Ours, once the child has its own: they never block.
  void begin(const QByteArray& input) {
    for (const int fd : {in[1], out[0], err[0]})
      if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (input.isEmpty()) closeEnd(in[1]);
  }

  // Until one of ours can be read or written, the child has ended (`exited` is readable), or
  // `ms` passed.
  void wait(int exited, int ms) const {
    pollfd fds[4];
    int count = 0;
    for (const int fd : {out[0], err[0]})
      if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    if (in[1] >= 0) fds[count++] = {in[1], POLLOUT, 0};
    if (exited >= 0) fds[count++] = {exited, POLLIN, 0};
    ::poll(fds, count, ms);
  }

  // One piece of what is there in `fd` (out[0] or err[0]); empty when none is there now or at
  // its end (then it is closed).
  static QByteArray readPiece(int& fd) {
    if (fd < 0) return {};
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) closeEnd(fd);
    piece.truncate(n > 0 ? n : 0);
    return piece;
  }

  // The next piece of the input, as far as the pipe takes it; closed once all is written or
  // the child closed its end.
  void writePiece(const QByteArray& input, qsizetype& written) {
    if (in[1] < 0) return;
    const qsizetype size = std::min<qsizetype>(input.size() - written, kPieceBytes);
    const ssize_t n = writeQuietly(in[1], input.constData() + written, std::size_t(size));
    if (n > 0) written += n;
    if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) closeEnd(in[1]);
  }

  // A piece of each output into `output`: kNothing when none was there, kPastBound once it
  // printed past its bound.
  enum Read { kNothing, kSome, kPastBound };
  Read readBoth(ChildOutput& output, ChildResult& result) {
    const QByteArray printed = readPiece(out[0]), said = readPiece(err[0]);
    if (!output.take(result, printed, said)) return kPastBound;
    return printed.isEmpty() && said.isEmpty() ? kNothing : kSome;
  }
};

void prepare(QProcess& child, const ChildRequest& request, const Pipes* pipes = nullptr) {
  keeper::start();
  if (!request.workingFolder.isEmpty()) child.setWorkingDirectory(request.workingFolder);
  if (!request.environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : request.environment) {
      const qsizetype eq = entry.indexOf(u'=');
      if (eq > 0) env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    child.setProcessEnvironment(env);
  }
  // With pipes of its own, or forwarded, QProcess makes none.
  if (request.forwarded || pipes) {
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
  }
  const int in = pipes ? pipes->in[0] : -1;
  const int out = pipes ? pipes->out[1] : -1;
  const int err = pipes ? (pipes->err[1] >= 0 ? pipes->err[1] : pipes->out[1]) : -1;
  // In the child, before its program runs (only calls that are safe after a fork): a group of
  // its own, which the keeper hears of; and SIGKILL should the thread that started it die,
  // with the application or not. One whose parent died before that signal was set ends here.
  const pid_t parent = ::getpid();
  child.setChildProcessModifier([parent, in, out, err] {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    keeper::groupMade(::getpid());
    if (in >= 0) {
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
    }
    keepNoFilesOfOurs();
  });
}

bool begin(QProcess& child, const ChildRequest& request, QString* error, Pipes* pipes = nullptr) {
  child.start(request.program, request.arguments);
  const bool started = child.waitForStarted(-1);
  if (pipes) pipes->closeChildsEnds();
  if (!started) {
    if (error) *error = child.errorString();
    return false;
  }
  enter(request.kind, child.processId());
  if (!request.forwarded && !pipes) {
    if (!request.input.isEmpty()) child.write(request.input);
    child.closeWriteChannel();
  }
  return true;
}

// A descriptor that is readable when the process has ended; -1 where the system has none.
int exitDescriptor(qint64 pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
  return -1;
#endif
}

// Ends the child and what it started, and waits for the child.
void killGroup(QProcess& child) {
  signalGroup(child.processId(), SIGKILL);
  child.kill();
  child.waitForFinished(-1);
}

// How much the process has read and written so far, by any means; -1 when that cannot be read.
qint64 inputOutputCount(qint64 pid) {
  QFile io(QStringLiteral("/proc/%1/io").arg(pid));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  qint64 count = 0;
  int found = 0;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar: ") || line.startsWith("wchar: ")) {
      count += line.mid(7).trimmed().toLongLong();
      ++found;
    }
  return found == 2 ? count : -1;
}

void finish(QProcess& child, qint64 pid, ChildResult& result, ChildOutput& output, bool leaveItsChildren) {
  output.take(result, child.readAllStandardOutput(), child.readAllStandardError());
  output.finish(result);
  if (leave(pid, leaveItsChildren)) result.stopped = true;
  result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  if (result.overLimit) result.exitCode = -1;
}

// A started child's ties to its context: cut, and the child ended, when the context goes.
class ChildGuard : public QObject {
 public:
  static constexpr const char* kName = "pravella-child-guard";
  ChildGuard(QProcess* child, qint64 pid, bool leaveItsChildren)
      : QObject(child), child_(child), pid_(pid), leaveItsChildren_(leaveItsChildren) {
    setObjectName(QLatin1String(kName));
  }
  QMetaObject::Connection links[3];

  void abandon() {
    for (const QMetaObject::Connection& link : links) QObject::disconnect(link);
    if (child_->state() != QProcess::NotRunning) killGroup(*child_);
    leave(pid_, leaveItsChildren_);
  }

 private:
  QProcess* child_;
  qint64 pid_;
  bool leaveItsChildren_;
};

// A started child's request and what it printed so far, for as long as the child lives.
struct Started {
  explicit Started(const ChildRequest& r) : request(r), output(request) { result.started = true; }
  ChildRequest request;
  ChildOutput output;
  ChildResult result;
};

}  // namespace

ChildResult runChild(const ChildRequest& request, int timeoutMs, const std::function<bool()>& shouldStop) {
  ChildResult result;
  QProcess child;
  Pipes pipes;
  const bool own = !request.forwarded;
  if (own && !pipes.open(bool(request.heard))) {
    result.error = QStringLiteral("no pipe for the child: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return result;
  }
  prepare(child, request, own ? &pipes : nullptr);
  if (!begin(child, request, &result.error, own ? &pipes : nullptr)) return result;
  result.started = true;
  const qint64 pid = child.processId();
  ChildOutput output(request);
  pipes.begin(request.input);
  const int exited = exitDescriptor(pid);
  qsizetype written = 0;
  QElapsedTimer clock, quiet, looked;
  clock.start();
  quiet.start();
  looked.start();
  qint64 moved = inputOutputCount(pid);
  bool ended = false;
  while (!ended) {
    // Without a descriptor for its end, the child is looked at often.
    pipes.wait(exited, exited >= 0 ? kLookMs : 10);
    // Read as it goes, so that a child with much to say never blocks on a full pipe; a piece at
    // a time, so that a flood is counted as it comes.
    if (pipes.readBoth(output, result) == Pipes::kPastBound) break;
    pipes.writePiece(request.input, written);
    ended = child.waitForFinished(0) || child.state() == QProcess::NotRunning;
    if (ended || looked.elapsed() < kLookMs) continue;
    looked.restart();
    bool silent = false;
    if (request.silentMs > 0) {
      // A count that cannot be read never makes a child silent.
      if (const qint64 now = inputOutputCount(pid); now != moved || now < 0) {
        moved = now;
        quiet.restart();
      }
      silent = quiet.elapsed() > request.silentMs;
    }
    const bool late = silent || (timeoutMs > 0 && clock.elapsed() > timeoutMs);
    if (late || (shouldStop && shouldStop())) {
      (late ? result.timedOut : result.stopped) = true;
      result.silent = silent;
      break;
    }
  }
  if (ended) {
    // What it printed last, as far as it is there now: what it left running may print on.
    for (int pieces = 0; pieces < kLastPieces; ++pieces)
      if (pipes.readBoth(output, result) != Pipes::kSome) break;
  } else {
    killGroup(child);
  }
  if (exited >= 0) ::close(exited);
  finish(child, pid, result, output, request.leaveItsChildren);
  if (result.timedOut || result.stopped) result.exitCode = -1;
  return result;
}

bool startChild(const ChildRequest& request, QObject* context, std::function<void(const ChildResult&)> finished,
                QString* error, qint64* pidOut) {
  auto* child = new QProcess(context);
  auto started = std::make_shared<Started>(request);
  prepare(*child, started->request);
  if (!begin(*child, started->request, error)) {
    delete child;
    return false;
  }
  const qint64 pid = child->processId();
  if (pidOut) *pidOut = pid;
  const bool leaveItsChildren = request.leaveItsChildren;
  auto* guard = new ChildGuard(child, pid, leaveItsChildren);
  const auto take = [child, started](const QByteArray& out, const QByteArray& err) {
    if (started->result.overLimit) return;  // ended already
    if (!started->output.take(started->result, out, err)) {
      // Past its bound: ended, and its end reported as such.
      signalGroup(child->processId(), SIGKILL);
      child->kill();
      return;
    }
    if (!out.isEmpty() && started->request.printed) started->request.printed(started->result.outputBytes);
  };
  guard->links[0] = QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                                     [child, take] { take(child->readAllStandardOutput(), {}); });
  guard->links[1] = QObject::connect(child, &QProcess::readyReadStandardError, child,
                                     [child, take] { take({}, child->readAllStandardError()); });
  guard->links[2] = QObject::connect(
      child, &QProcess::finished, child, [child, pid, started, leaveItsChildren, finished = std::move(finished)] {
        finish(*child, pid, started->result, started->output, leaveItsChildren);
        if (finished) finished(started->result);
        child->deleteLater();
      });
  // The context goes before its children: from then on nothing of it may be called.
  QObject::connect(context, &QObject::destroyed, guard, [guard] { guard->abandon(); });
  return true;
}

void abandonChildren(QObject* context) {
  // By name: the guard has no meta-object of its own to be found by.
  for (QObject* guard : context->findChildren<QObject*>(QLatin1String(ChildGuard::kName)))
    static_cast<ChildGuard*>(guard)->abandon();
}

bool handOver(const QString& program, const QStringList& arguments, const QString& workingFolder, int waitMs,
              bool* ended) {
  if (ended) *ended = false;
  auto* opener = new QProcess;
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  if (!workingFolder.isEmpty()) opener->setWorkingDirectory(workingFolder);
  opener->setChildProcessModifier(keepNoFilesOfOurs);
  opener->setProgram(program);
  opener->setArguments(arguments);
  if (waitMs <= 0) {
    const bool started = opener->startDetached();
    delete opener;
    return started;
  }
  opener->start();
  if (!opener->waitForStarted(10000)) {
    delete opener;
    return false;
  }
  if (opener->waitForFinished(waitMs)) {
    if (ended) *ended = true;
    const bool ok = opener->exitStatus() == QProcess::NormalExit;
    delete opener;
    return ok;
  }
  // Still running (an opener that runs the program itself outside a desktop returns only when
  // that ends): nobody waits for it, and it is left running.
  QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
  return true;
}

bool stopChild(qint64 pid) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  for (const auto& entry : r.running)
    if (entry.second == pid && signalGroup(pid, SIGTERM)) {
      r.ended.insert(pid);
      return true;
    }
  return false;
}

int terminateChildren(ChildKind kind) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  int count = 0;
  const auto [from, to] = r.running.equal_range(kind);
  for (auto it = from; it != to; ++it) {
    // A child leaves the registry as soon as its end is seen, so the number is still its own.
    if (signalGroup(it->second, SIGTERM)) {
      r.ended.insert(it->second);
      ++count;
    }
  }
  return count;
}

int endAllChildren(int graceMs) {
  std::vector<qint64> groups;
  int children = 0;
  {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    forgetEmptyGroups(r);
    for (const auto& entry : r.running)
      if (signalGroup(entry.second, SIGTERM)) {
        r.ended.insert(entry.second);
        groups.push_back(entry.second);
        ++children;
      }
    for (const qint64 group : r.leftGroups)
      if (signalGroup(group, SIGTERM)) groups.push_back(group);
  }
  QElapsedTimer clock;
  clock.start();
  const auto anyRuns = [&groups] {
    for (const qint64 group : groups)
      if (keeper::groupRuns(static_cast<pid_t>(group))) return true;
    return false;
  };
  while (anyRuns() && clock.elapsed() < graceMs) QThread::msleep(10);
  // One that does not take the request is not waited for: killed, and gone (which takes a
  // moment) before the end goes on.
  for (const qint64 group : groups)
    if (keeper::groupRuns(static_cast<pid_t>(group))) signalGroup(group, SIGKILL);
  clock.restart();
  while (anyRuns() && clock.elapsed() < kKilledMs) QThread::msleep(5);
  return children;
}

int runningChildren(ChildKind kind) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  return static_cast<int>(r.running.count(kind));
}

}  // namespace pravella
