#pragma once
// What a benchmark reads back or writes again of the memo the application's end saved is done in
// a process of its own, once the application's process has ended. In that process the end's last
// limit (src/platform/end_signals.h), armed by the signal, keeps counting until the process
// ends: a long read there could be cut short by it, and would be timed beside the end's work.
// The application's process leaves notes (the memo's path, what it showed) in its home for it.

#include <sys/wait.h>
#include <unistd.h>
#include "child_home.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

inline QString afterEndNotePath(const std::string& home, const char* name) {
  return QString::fromStdString(home) + QStringLiteral("/bench-note-") + QLatin1String(name);
}

// In the application's process, before the signal or key that ends it.
inline bool leaveNoteForAfterEnd(const std::string& home, const char* name, const QString& text) {
  QFile file(afterEndNotePath(home, name));
  return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

// In the process after the end; a null string when the note is missing.
inline QString noteFromBeforeEnd(const std::string& home, const char* name) {
  QFile file(afterEndNotePath(home, name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Runs `work` (which returns an exit status) in a new process with the application's home and a
// QApplication of its own, and waits for it. Call it from the benchmark's first process, which
// has no threads, after the application's process has ended. Returns the status, or -1 when the
// process did not end by itself.
template <typename Work>
int runAfterEnd(const std::string& home, Work work) {
  std::fflush(nullptr);
  const pid_t reader = ::fork();
  if (reader == 0) {
    useChildHome(home);
    int argc = 1;
    char name[] = "bench_after_end";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const int status = work();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  int status = 0;
  if (reader < 0 || ::waitpid(reader, &status, 0) != reader || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
