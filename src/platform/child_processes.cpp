#include "platform/child_processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <signal.h>
#include <sys/prctl.h>

#include <QFile>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace pravella {

namespace {

// The children running now, by kind, with the ones a terminate asked to end.
struct Registry {
  std::mutex mutex;
  std::multimap<ChildKind, qint64> running;
  std::set<qint64> ended;
};

Registry& registry() {
  static Registry r;
  return r;
}

void enter(ChildKind kind, qint64 pid) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  r.running.emplace(kind, pid);
}

// Takes the child out of the registry; true when a terminate had asked to end it.
bool leave(qint64 pid) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  for (auto it = r.running.begin(); it != r.running.end(); ++it)
    if (it->second == pid) {
      r.running.erase(it);
      break;
    }
  return r.ended.erase(pid) > 0;
}

// Whether the process runs still: a zombie or a reaped one has ended.
bool alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0 || close + 2 >= line.size()) return false;
  const char state = line.at(close + 2);
  return state != 'Z' && state != 'X' && state != 'x';
}

void prepare(QProcess& child, const ChildRequest& request) {
  if (!request.workingFolder.isEmpty()) child.setWorkingDirectory(request.workingFolder);
  if (!request.environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : request.environment) {
      const qsizetype eq = entry.indexOf(u'=');
      if (eq > 0) env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    child.setProcessEnvironment(env);
  }
}

bool begin(QProcess& child, const ChildRequest& request, QString* error) {
  child.start(request.program, request.arguments);
  if (!child.waitForStarted(-1)) {
    if (error) *error = child.errorString();
    return false;
  }
  enter(request.kind, child.processId());
  if (!request.input.isEmpty()) child.write(request.input);
  child.closeWriteChannel();
  return true;
}

// Adds what the child printed, keeping only the last `kept` bytes when `kept` > 0.
void takeOutput(ChildResult& result, const QByteArray& more, qint64 kept) {
  result.outputBytes += more.size();
  result.output += more;
  if (kept > 0 && result.output.size() > kept) result.output.remove(0, result.output.size() - kept);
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

void finish(QProcess& child, qint64 pid, ChildResult& result, qint64 kept = 0) {
  takeOutput(result, child.readAllStandardOutput(), kept);
  result.errorOutput += child.readAllStandardError();
  if (leave(pid)) result.stopped = true;
  result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// A started child's ties to its context: cut, and the child ended, when the context goes.
class ChildGuard : public QObject {
 public:
  static constexpr const char* kName = "pravella-child-guard";
  ChildGuard(QProcess* child, qint64 pid) : QObject(child), child_(child), pid_(pid) {
    setObjectName(QLatin1String(kName));
  }
  QMetaObject::Connection links[3];

  void abandon() {
    for (const QMetaObject::Connection& link : links) QObject::disconnect(link);
    if (child_->state() != QProcess::NotRunning) {
      child_->kill();
      child_->waitForFinished(-1);
    }
    leave(pid_);
  }

 private:
  QProcess* child_;
  qint64 pid_;
};

}  // namespace

ChildResult runChild(const ChildRequest& request, int timeoutMs, const std::function<bool()>& shouldStop) {
  ChildResult result;
  QProcess child;
  prepare(child, request);
  // A child this process waits for ends with it: one killed halfway leaves no program behind
  // that goes on writing where the next start cleans up.
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  if (!begin(child, request, &result.error)) return result;
  result.started = true;
  const qint64 pid = child.processId();
  QElapsedTimer clock, quiet;
  clock.start();
  quiet.start();
  qint64 moved = inputOutputCount(pid);
  while (!child.waitForFinished(100)) {
    if (child.state() == QProcess::NotRunning) break;
    // Read as it goes, so that a child with much to say never blocks on a full pipe.
    takeOutput(result, child.readAllStandardOutput(), 0);
    result.errorOutput += child.readAllStandardError();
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
      child.kill();
      child.waitForFinished(-1);
      (late ? result.timedOut : result.stopped) = true;
      result.silent = silent;
      break;
    }
  }
  finish(child, pid, result);
  if (result.timedOut || result.stopped) result.exitCode = -1;
  return result;
}

bool startChild(const ChildRequest& request, QObject* context, std::function<void(const ChildResult&)> finished,
                QString* error, qint64* pidOut) {
  auto* child = new QProcess(context);
  prepare(*child, request);
  // However the application ends (a crash, a kill), a download does not go on without it.
  child->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  if (!begin(*child, request, error)) {
    delete child;
    return false;
  }
  const qint64 pid = child->processId();
  if (pidOut) *pidOut = pid;
  auto result = std::make_shared<ChildResult>();
  result->started = true;
  auto* guard = new ChildGuard(child, pid);
  const qint64 kept = request.outputKept;
  guard->links[0] = QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                                     [child, result, kept, printed = request.printed] {
                                       takeOutput(*result, child->readAllStandardOutput(), kept);
                                       if (printed) printed(result->outputBytes);
                                     });
  guard->links[1] = QObject::connect(child, &QProcess::readyReadStandardError, child,
                                     [child, result] { result->errorOutput += child->readAllStandardError(); });
  guard->links[2] =
      QObject::connect(child, &QProcess::finished, child, [child, pid, result, kept, finished = std::move(finished)] {
        finish(*child, pid, *result, kept);
        if (finished) finished(*result);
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

bool stopChild(qint64 pid) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  for (const auto& entry : r.running)
    if (entry.second == pid && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0) {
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
    if (::kill(static_cast<pid_t>(it->second), SIGTERM) == 0) {
      r.ended.insert(it->second);
      ++count;
    }
  }
  return count;
}

int endAllChildren(int graceMs) {
  std::vector<qint64> asked;
  {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    for (const auto& entry : r.running)
      if (::kill(static_cast<pid_t>(entry.second), SIGTERM) == 0) {
        r.ended.insert(entry.second);
        asked.push_back(entry.second);
      }
  }
  QElapsedTimer clock;
  clock.start();
  const auto anyAlive = [&asked] {
    for (const qint64 pid : asked)
      if (alive(pid)) return true;
    return false;
  };
  while (anyAlive() && clock.elapsed() < graceMs) QThread::msleep(10);
  // One that does not take the request is not waited for.
  for (const qint64 pid : asked)
    if (alive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
  return static_cast<int>(asked.size());
}

int runningChildren(ChildKind kind) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  return static_cast<int>(r.running.count(kind));
}

}  // namespace pravella
