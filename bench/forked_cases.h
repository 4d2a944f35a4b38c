#pragma once
// The benchmarks whose cases each run in a forked process of their own, in a home made for the
// case under /tmp and removed after it (so that a case's peak, its end and what it saved are its
// own): the fork and the reaping, and a main of rounds over such cases on inputs made once.
//
//   bench [ROUNDS [CASE]]   ROUNDS rounds (1) of every case, or of CASE alone

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_files.h"

// How a case's process ended, as its parent saw it.
struct CaseEnd {
  std::string home;       // still there while the case is reported
  int status = 0;         // as wait4 gave it
  long long endedNs = 0;  // monotonicNs() as it was reaped
  long peakMb = 0;        // the process's peak resident memory

  bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  // "status" with the exit status, or "signal" with the signal that ended it.
  const char* how() const { return WIFEXITED(status) ? "status" : "signal"; }
  int code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status); }
};

// Without a display, Qt's offscreen platform, unless one is named.
inline void offscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Makes a home from `pattern` (a path ending in XXXXXX), runs `run(home)` in a forked process
// (which leaves with _Exit; one that returns ends with status 0), reaps it, calls
// `report(end)`, and removes the home. False, with nothing run, when no home or no process
// could be made.
template <typename Run, typename Report>
bool runInForkedHome(const char* pattern, Run run, Report report) {
  CaseEnd end;
  end.home = pattern;
  if (!::mkdtemp(end.home.data())) return false;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    run(static_cast<const std::string&>(end.home));
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (child > 0) {
    rusage usage{};
    ::wait4(child, &end.status, 0, &usage);
    end.endedNs = monotonicNs();
    end.peakMb = usage.ru_maxrss / 1024;
    report(static_cast<const CaseEnd&>(end));
  }
  QDir(QString::fromStdString(end.home)).removeRecursively();
  return child > 0;
}

// A case's status when it is not a clean 0, on a line of its own.
inline void sayIfNotClean(const CaseEnd& end) {
  if (!end.ok()) std::fprintf(stderr, "  the case ended with %s %d\n", end.how(), end.code());
}

// What a main of forked cases is made of.
struct ForkedCases {
  const char* inputsPattern;  // the inputs' folder, a path ending in XXXXXX
  const char* homePattern;    // each case's home, likewise
  std::vector<std::string> cases;
  // Makes the inputs (and starts what every case shares); false stops the bench.
  std::function<bool(const QString& inputs)> prepare;
  // In the case's process, which it leaves with _Exit.
  std::function<void(const std::string& name, const std::string& home, const QString& inputs)> run;
  // In the first process, once the case's process has ended.
  std::function<void(const std::string& name, const CaseEnd& end)> report;
};

// The main: the inputs made once, then the rounds of the cases, each in a process and home of
// its own; the inputs removed at the end.
inline int runForkedCases(int argc, char** argv, const ForkedCases& bench) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::vector<std::string> cases = argc > 2 ? std::vector<std::string>{argv[2]} : bench.cases;
  offscreenWithoutDisplay();
  std::string folder = bench.inputsPattern;
  if (!::mkdtemp(folder.data())) return 1;
  const QString inputs = QString::fromStdString(folder);
  std::fprintf(stderr, "making the inputs in %s ...\n", folder.c_str());
  std::fflush(nullptr);
  int status = bench.prepare(inputs) ? 0 : 1;
  for (int round = 1; round <= rounds && status == 0; ++round) {
    std::fprintf(stderr, "round %d\n", round);
    for (const std::string& name : cases)
      if (!runInForkedHome(
              bench.homePattern, [&](const std::string& home) { bench.run(name, home, inputs); },
              [&](const CaseEnd& end) { bench.report(name, end); })) {
        status = 1;
        break;
      }
  }
  QDir(inputs).removeRecursively();
  return status;
}
