// Every child leads a process group of its own: a stop, a terminate and the end of the
// application end what the child started too, and the keeper ends what is left when the process
// is killed or crashes. The children here are shell scripts of the test's own that start a
// process in the background and write its number where the test reads it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/child_keeper.h"
#include "platform/child_processes.h"
#include "support/test_home.h"
#include "support/wait_for.h"

using namespace pravella;

namespace {

// The script is our own test text; the product never runs a shell.
ChildRequest shell(const QString& script, ChildKind kind = ChildKind::Other) {
  ChildRequest request;
  request.kind = kind;
  request.program = QStringLiteral("/bin/sh");
  request.arguments = {QStringLiteral("-c"), script};
  return request;
}

// A script that starts a process in the background, says its number in `file` (and its own
// in `file`.leader), then `then`.
QString startsOne(const QString& file, const QString& then) {
  return QStringLiteral("echo $$ > '%1.leader'; sleep 300 & echo $! > '%1.tmp'; mv '%1.tmp' '%1'; %2")
      .arg(file, then);
}

qint64 numberIn(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Waits (the event loop running) until the file holds a number.
qint64 waitForNumber(const QString& file) {
  pravella::test::becomesTrue([&] { return numberIn(file) > 0; }, 30000);
  return numberIn(file);
}

// Running: there, and not a zombie.
bool runs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

testing::AssertionResult ends(qint64 pid) {
  if (pid <= 0) return testing::AssertionFailure() << "no process number was written";
  return pravella::test::becomesTrue([pid] { return !runs(pid); }, 30000);
}

struct Way {
  const char* name;
  // Starts the script's child and makes it end (or, with `leave`, lets it end by itself).
  std::function<void(const QString& pidFile)> end;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

const Way kWays[] = {
    {"StopOfAWaitedChild",
     [](const QString& file) {
       runChild(shell(startsOne(file, "wait")), -1, [&file] { return numberIn(file) > 0; });
     }},
    {"TerminateOfAStartedChild",
     [](const QString& file) {
       QObject context;
       bool done = false;
       ASSERT_TRUE(startChild(shell(startsOne(file, "wait"), ChildKind::Rsync), &context,
                              [&done](const ChildResult&) { done = true; }));
       waitForNumber(file);
       EXPECT_EQ(terminateChildren(ChildKind::Rsync), 1);
       EXPECT_TRUE(pravella::test::becomesTrue([&done] { return done; }, 30000));
     }},
    {"EndOfTheChildItself",
     [](const QString& file) {
       const ChildResult r = runChild(shell(startsOne(file, "exit 0")));
       EXPECT_EQ(r.exitCode, 0);
     }},
    {"EndOfAStartedChildItself",
     [](const QString& file) {
       QObject context;
       bool done = false;
       ASSERT_TRUE(startChild(shell(startsOne(file, "exit 0")), &context, [&done](const ChildResult&) { done = true; }));
       EXPECT_TRUE(pravella::test::becomesTrue([&done] { return done; }, 30000));
     }},
    {"ContextTakenApart",
     [](const QString& file) {
       auto context = std::make_unique<QObject>();
       ASSERT_TRUE(startChild(shell(startsOne(file, "wait")), context.get(), [](const ChildResult&) {}));
       waitForNumber(file);
       context.reset();
     }},
    {"EndOfTheApplication",
     [](const QString& file) {
       std::thread worker([&file] { runChild(shell(startsOne(file, "wait"))); });
       waitForNumber(file);
       endAllChildren(5000);
       worker.join();
     }},
};

class WhatAChildStarted : public testing::TestWithParam<Way> {};

TEST_P(WhatAChildStarted, EndsWithIt) {
  const QString file = pravella::test::home() + "/background.pid";
  GetParam().end(file);
  EXPECT_TRUE(ends(waitForNumber(file)));
}

INSTANTIATE_TEST_SUITE_P(Ways, WhatAChildStarted, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

// A command line's background job outlives the command, as a shell's would, until the end of
// the application; one that does not take SIGTERM is killed there, before endAllChildren
// returns, so nothing of it goes on writing after the end.
TEST(ChildGroups, WhatAChildMayLeaveEndsWithTheApplication) {
  const QString left = pravella::test::home() + "/left.pid";
  ChildRequest leaving = shell(startsOne(left, "exit 0"));
  leaving.leaveItsChildren = true;
  EXPECT_EQ(runChild(leaving).exitCode, 0);
  const qint64 job = waitForNumber(left);
  const QString stubborn = pravella::test::home() + "/stubborn.pid";
  std::thread worker([&stubborn] {
    runChild(shell(QStringLiteral("(trap '' TERM; while :; do sleep 1; done) & echo $! > '%1.tmp'; "
                                  "mv '%1.tmp' '%1'; wait")
                       .arg(stubborn)));
  });
  const qint64 deaf = waitForNumber(stubborn);
  EXPECT_TRUE(runs(job));
  EXPECT_EQ(endAllChildren(200), 1);
  EXPECT_FALSE(runs(job));
  EXPECT_FALSE(runs(deaf));
  worker.join();
}

// The process that started the children dies without a word (SIGKILL, a crash): each child's
// parent-death signal ends it, and the keeper ends what they started, also what one left in the
// background before it ended, and then itself.
constexpr char kFolder[] = "PRAVELLA_TEST_GROUPS_FOLDER";

[[noreturn]] void startThenDie(int signal) {
  const QString folder = qEnvironmentVariable(kFolder);
  QObject context;
  if (!startChild(shell(startsOne(folder + "/started.pid", "wait")), &context, {})) std::_Exit(2);
  std::thread waited([&folder] { runChild(shell(startsOne(folder + "/waited.pid", "exec sleep 301"))); });
  waited.detach();
  ChildRequest leaving = shell(startsOne(folder + "/left.pid", "exit 0"));
  leaving.leaveItsChildren = true;
  runChild(leaving);
  for (const char* name : {"/started.pid", "/waited.pid", "/left.pid"})
    if (waitForNumber(folder + name) <= 0) std::_Exit(3);
  QFile keeper(folder + "/keeper.pid");
  if (!keeper.open(QIODevice::WriteOnly)) std::_Exit(4);
  keeper.write(QByteArray::number(keeper::keeperProcess()));
  keeper.close();
  std::signal(signal, SIG_DFL);
  ::raise(signal);
  std::_Exit(5);
}

class KilledOrCrashed : public testing::TestWithParam<int> {};

TEST_P(KilledOrCrashed, LeavesNoChildRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child of the death test runs this body again and keeps the parent's folder.
  if (qEnvironmentVariableIsEmpty(kFolder)) qputenv(kFolder, (pravella::test::home() + "/pids").toUtf8());
  const QString folder = qEnvironmentVariable(kFolder);
  QDir().mkpath(folder);
  EXPECT_EXIT(startThenDie(GetParam()), testing::KilledBySignal(GetParam()), "");
  qunsetenv(kFolder);
  const qint64 keeper = numberIn(folder + "/keeper.pid");
  EXPECT_GT(keeper, 0);
  for (const char* name : {"/started.pid", "/waited.pid", "/left.pid"}) {
    EXPECT_TRUE(ends(numberIn(folder + name))) << name;
    EXPECT_TRUE(ends(numberIn(folder + name + ".leader"))) << name;
  }
  EXPECT_TRUE(ends(keeper));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledOrCrashed, testing::Values(SIGKILL, SIGSEGV),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGKILL ? "Kill" : "Crash");
                         });

}  // namespace
