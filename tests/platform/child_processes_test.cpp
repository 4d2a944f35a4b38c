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

// A child that prints without end is stopped at the bound of what is kept, in bytes or in
// lines, and says so; what it printed up to there stays within the bound.
TEST(ChildProcesses, AChildThatPrintsWithoutEndIsStoppedAtItsBound) {
  struct Case {
    const char* name;
    const char* script;
    qint64 bytes;
    qint64 lines;
    const char* reason;
  } cases[] = {
      {"output", "yes", 100000, 0, "printed more than 100000 bytes"},
      {"errors", "yes >&2", 100000, 0, "printed more than 100000 bytes"},
      {"both", "yes & yes >&2", 3 << 20, 0, "printed more than 3 MB"},
      {"lines", "yes", kOutputLimit, 1000, "printed more than 1000 lines"},
      {"the default", "yes", kOutputLimit, 0, "printed more than 64 MB"},
  };
  for (const Case& c : cases) {
    ChildRequest endless = shell(QString::fromLatin1(c.script));
    endless.outputLimit = c.bytes;
    endless.lineLimit = c.lines;
    const ChildResult r = runChild(endless);
    EXPECT_TRUE(r.overLimit) << c.name;
    EXPECT_EQ(r.overLimitReason, QString::fromLatin1(c.reason)) << c.name;
    EXPECT_EQ(r.exitCode, -1) << c.name;
    // The bound is checked after a piece of each stream is read: one piece of each past it.
    EXPECT_LE(r.output.size() + r.errorOutput.size(), c.bytes + 2 * (64 << 10)) << c.name;
  }
  // Within the bound nothing changes.
  ChildRequest some = shell(QStringLiteral("seq 1 1000"));
  some.lineLimit = 1000;
  const ChildResult r = runChild(some);
  EXPECT_FALSE(r.overLimit);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output.count('\n'), 1000);
}

// A started child too: stopped at its bound, its end reported once as such. One that keeps
// only the end of its output is bounded by what it says on its standard error.
TEST(ChildProcesses, AStartedChildThatPrintsWithoutEndIsStoppedAtItsBound) {
  struct Case {
    const char* script;
    qint64 kept;
  } cases[] = {{"yes", 0}, {"yes >&2", 0}, {"yes >&2", 1000}};
  for (const Case& c : cases) {
    QObject context;
    int ends = 0;
    ChildResult seen;
    ChildRequest endless = shell(QString::fromLatin1(c.script), ChildKind::Bc);
    endless.outputLimit = 200000;
    endless.outputKept = c.kept;
    ASSERT_TRUE(startChild(endless, &context, [&](const ChildResult& r) {
      seen = r;
      ++ends;
    }));
    QElapsedTimer clock;
    clock.start();
    while (ends == 0 && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1) << c.script;
    EXPECT_TRUE(seen.overLimit) << c.script;
    EXPECT_EQ(seen.overLimitReason, QStringLiteral("printed more than 200000 bytes")) << c.script;
    EXPECT_EQ(runningChildren(ChildKind::Bc), 0);
  }
}

// Output read as entries keeps only the lines asked for, a line at a time however the pipe cut
// it, and counts the others against the bound of lines.
TEST(ChildProcesses, OnlyTheLinesAskedForAreKept) {
  ChildRequest listing = shell(QStringLiteral("seq 1 200000; printf 'last'"));
  int asked = 0;
  listing.keepLine = [&asked](QByteArrayView line) {
    ++asked;
    return line == QByteArrayView("7\n") || line == QByteArrayView("199999\n") || line == QByteArrayView("last");
  };
  ChildResult r = runChild(listing);
  EXPECT_EQ(r.output, QByteArray("7\n199999\nlast"));
  EXPECT_EQ(asked, 200001);
  EXPECT_EQ(r.outputBytes, 1288899);  // all it printed is counted
  EXPECT_FALSE(r.overLimit);

  listing = shell(QStringLiteral("yes"));
  listing.keepLine = [](QByteArrayView) { return false; };
  listing.lineLimit = 100000;
  r = runChild(listing);
  EXPECT_TRUE(r.overLimit);
  EXPECT_EQ(r.overLimitReason, QStringLiteral("printed more than 100000 lines"));
  EXPECT_TRUE(r.output.isEmpty());
}

// A child whose output goes on as it comes keeps none: a program that prints for ever costs
// nothing; one whose output is forwarded neither.
TEST(ChildProcesses, OutputPassedOnIsKeptNowhere) {
  ChildRequest talking = shell(QStringLiteral("echo one; echo two >&2; echo three"));
  QByteArray heard;
  talking.heard = [&heard](const QByteArray& more) { heard += more; };
  const ChildResult r = runChild(talking);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(heard, QByteArray("one\ntwo\nthree\n"));
  EXPECT_TRUE(r.output.isEmpty());
  EXPECT_TRUE(r.errorOutput.isEmpty());

  ChildRequest endless = shell(QStringLiteral("yes"));
  endless.outputLimit = 1000;
  qint64 passed = 0;
  endless.heard = [&passed](const QByteArray& more) { passed += more.size(); };
  const ChildResult e = runChild(endless, -1, [&passed] { return passed > (qint64(8) << 20); });
  EXPECT_TRUE(e.stopped);
  EXPECT_FALSE(e.overLimit);
  EXPECT_TRUE(e.output.isEmpty());

  ChildRequest forwarded = shell(QStringLiteral("echo forwarded; exit 4"));
  forwarded.forwarded = true;
  const ChildResult f = runChild(forwarded);
  EXPECT_EQ(f.exitCode, 4);
  EXPECT_TRUE(f.output.isEmpty());
}
