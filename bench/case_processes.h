#pragma once
// What the benchmarks of big inputs in views share: the window thread's longest step while a
// view takes its input, the process's peak memory, and a main that runs each case in a process
// of its own (so that the peak is the case's), the inputs made once in a temporary folder.
//
//   bench [ROUNDS]        every case, ROUNDS times
//   bench inputs FOLDER   makes the inputs in FOLDER
//   bench CASE FOLDER     one case on the inputs in FOLDER

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "slow_events.h"
#include "step_watch.h"

inline qint64 peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

// Runs `act`, then the event loop until `shown()`, timing the window thread's longest step.
inline void measure(const char* name, const std::function<void()>& act, const std::function<bool()>& shown) {
  StepWatch steps;
  QElapsedTimer total;
  total.start();
  act();
  (void)QTest::qWaitFor(shown, 1800000);  // "never shown" is printed below
  std::printf("%-18s longest step %6lld ms  shown after %7lld ms  peak %6lld MB%s\n", name, steps.longest(),
              total.elapsed(), peakKb() / 1024, shown() ? "" : "  (never shown)");
  std::fflush(stdout);
}

// The main of such a benchmark: `makeInputs(folder)`, `runCase(name, folder)` (in a
// TimedApplication, `before` called first), and the cases in their order.
inline int runCasesInProcesses(int argc, char** argv, int defaultRounds,
                               const std::function<void(const QString&)>& makeInputs,
                               const std::function<void()>& before,
                               const std::function<int(const QString&, const QString&)>& runCase,
                               std::initializer_list<const char*> cases) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && qstrcmp(argv[1], "inputs") == 0) {
    QCoreApplication app(argc, argv);
    makeInputs(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  if (argc == 3) {
    TimedApplication app(argc, argv);
    before();
    const int status = runCase(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::fflush(nullptr);
    std::_Exit(status);  // reads aside are never joined
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  std::printf("making the inputs in %s ...\n", qPrintable(dir.path()));
  std::fflush(stdout);
  makeInputs(dir.path());
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d\n", round);
    std::fflush(stdout);
    for (const char* c : cases) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedChannels);
      child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(c), dir.path()});
      child.waitForFinished(-1);
    }
  }
  return 0;
}
