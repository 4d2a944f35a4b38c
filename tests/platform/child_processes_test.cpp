// Child programs run from argument lists and registered by kind: a terminate ends only ours.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <thread>

#include "platform/child_processes.h"

using namespace pravella;

namespace {

ChildRequest program(ChildKind kind, const QString& name, const QStringList& arguments = {},
                     const QByteArray& input = {}) {
  ChildRequest request;
  request.kind = kind;
  request.program = name;
  request.arguments = arguments;
  request.input = input;
  return request;
}

ChildRequest shell(const QString& script, ChildKind kind = ChildKind::Other) {
  // The script is our own test text; the product never runs a shell.
  return program(kind, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
}

}  // namespace

TEST(ChildProcesses, RunReadsBothOutputsInputAndExitCode) {
  const ChildRequest cat = program(ChildKind::Bc, QStringLiteral("cat"), {}, QByteArray("1+1\n"));
  ChildResult r = runChild(cat);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.output, QByteArray("1+1\n"));
  EXPECT_EQ(r.exitCode, 0);

  r = runChild(shell(QStringLiteral("echo out; echo err >&2; echo $PRAVELLA_X; pwd; exit 3")));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.errorOutput, QByteArray("err\n"));
  EXPECT_TRUE(r.output.startsWith("out\n"));

  ChildRequest env = shell(QStringLiteral("echo $PRAVELLA_X; pwd"));
  env.environment = {QStringLiteral("PRAVELLA_X=seen")};
  env.workingFolder = QStringLiteral("/");
  EXPECT_EQ(runChild(env).output, QByteArray("seen\n/\n"));

  r = runChild(program(ChildKind::Other, QStringLiteral("no-such-program-here")));
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.isEmpty());
}

TEST(ChildProcesses, ATimeoutKillsTheChild) {
  QElapsedTimer clock;
  clock.start();
  const ChildResult r = runChild(shell(QStringLiteral("echo partial; sleep 30")), 300);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.output, QByteArray("partial\n"));
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ChildProcesses, TerminateEndsOnlyOurChildrenOfThatKind) {
  // A process of the same program that we did not start through the registry.
  QProcess stranger;
  stranger.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(stranger.waitForStarted());

  ChildResult ours;
  std::thread worker([&] { ours = runChild(program(ChildKind::Rsync, QStringLiteral("sleep"), {QStringLiteral("30")})); });
  QElapsedTimer clock;
  clock.start();
  while (runningChildren(ChildKind::Rsync) == 0 && clock.elapsed() < 5000) std::this_thread::yield();
  EXPECT_EQ(terminateChildren(ChildKind::Wget), 0);
  EXPECT_EQ(terminateChildren(ChildKind::Rsync), 1);
  worker.join();
  EXPECT_TRUE(ours.stopped);
  EXPECT_EQ(runningChildren(ChildKind::Rsync), 0);
  EXPECT_EQ(stranger.state(), QProcess::Running);
  stranger.kill();
  stranger.waitForFinished();
}

TEST(ChildProcesses, StartedChildReportsWhenItEnds) {
  QObject context;
  ChildResult seen;
  bool done = false;
  ASSERT_TRUE(startChild(shell(QStringLiteral("echo detached"), ChildKind::Curl), &context, [&](const ChildResult& r) {
    seen = r;
    done = true;
  }));
  EXPECT_EQ(runningChildren(ChildKind::Curl), 1);
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(done);
  EXPECT_EQ(seen.output, QByteArray("detached\n"));
  EXPECT_EQ(seen.exitCode, 0);
  EXPECT_EQ(runningChildren(ChildKind::Curl), 0);
  QString error;
  EXPECT_FALSE(startChild(program(ChildKind::Curl, QStringLiteral("no-such-program-here")), &context, {}, &error));
  EXPECT_FALSE(error.isEmpty());
}

// A child that reads and writes nothing for the time allowed is ended as silent; one that
// keeps writing, however slowly, is not.
TEST(ChildProcesses, ASilentChildIsEndedAndABusyOneIsNot) {
  ChildRequest quiet = shell(QStringLiteral("echo partial; sleep 30"));
  quiet.silentMs = 300;
  const ChildResult r = runChild(quiet);
  EXPECT_TRUE(r.silent);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.output, QByteArray("partial\n"));

  // Writing all the time, for four times the silence allowed: only its time ends it.
  ChildRequest busy = shell(QStringLiteral("while :; do echo x; done"));
  busy.silentMs = 500;
  const ChildResult b = runChild(busy, 2000);
  EXPECT_TRUE(b.timedOut);
  EXPECT_FALSE(b.silent);
  EXPECT_TRUE(b.output.startsWith("x\nx\n"));
}

// A started child keeps only the end of its output where asked, and tells how much it printed
// as it goes.
TEST(ChildProcesses, AStartedChildKeepsTheEndOfItsOutputAndCountsIt) {
  QObject context;
  ChildResult seen;
  bool done = false;
  qint64 heard = 0;
  ChildRequest many = shell(QStringLiteral("head -c 100000 /dev/zero | tr '\\0' a; printf END"));
  many.outputKept = 1000;
  many.printed = [&](qint64 printed) { heard = printed; };
  ASSERT_TRUE(startChild(many, &context, [&](const ChildResult& r) {
    seen = r;
    done = true;
  }));
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(done);
  EXPECT_EQ(seen.outputBytes, 100003);
  EXPECT_EQ(seen.output, QByteArray(997, 'a') + "END");
  EXPECT_GT(heard, 0);
}
