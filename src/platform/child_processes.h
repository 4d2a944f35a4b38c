#pragma once
// The child programs this application runs for its tools (rsync, wget, curl, ftp, bc, ps, the
// document converters),
// always from an argument list, never through a shell. Every running child is registered by
// kind, so that a tool's Stop ends exactly the children this application started, never a
// process of the user's found by its name.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace pravella {

enum class ChildKind { Rsync, Wget, Curl, Ftp, Bc, Ps, Converter, Other };

struct ChildRequest {
  ChildKind kind = ChildKind::Other;
  QString program;  // a name looked up on PATH, or a path
  QStringList arguments;
  QString workingFolder;    // ours when empty
  QByteArray input;         // written to standard input, which is then closed
  QStringList environment;  // "NAME=value" entries added to ours
  // runChild: the child is ended once it has read and written nothing (its pipes, files and
  // sockets alike) for this long (ChildResult::silent); 0 never. A program that waits for a
  // server that says nothing is so told from one that is busy.
  int silentMs = 0;
  // startChild: only the last this many bytes of the standard output are kept (0: all), and
  // `printed` hears, on the context's thread, how many it printed so far.
  qint64 outputKept = 0;
  std::function<void(qint64 printed)> printed;
};

struct ChildResult {
  bool started = false;
  bool timedOut = false;  // killed after the time allowed
  bool stopped = false;   // ended by shouldStop or terminateChildren
  bool silent = false;    // ended after ChildRequest::silentMs without reading or writing (timedOut too)
  int exitCode = -1;      // -1 when it did not end normally
  QByteArray output;       // the end of it only, where ChildRequest::outputKept says so
  qint64 outputBytes = 0;  // all it printed on the standard output
  QByteArray errorOutput;
  QString error;  // why it did not start
};

// Runs the child and waits for it on the calling thread, reading both of its outputs as it
// goes. `timeoutMs` <= 0 waits for ever; a child past its time is killed. `shouldStop` is asked
// about ten times a second.
ChildResult runChild(const ChildRequest& request, int timeoutMs = -1, const std::function<bool()>& shouldStop = {});

// Starts the child without waiting. `finished` runs on `context`'s thread when it ends. False
// when it could not start (then `finished` is not called and `error` says why). `pid` gets the
// child's number, for stopChild. The child ends with `context`: `finished` is never called into
// a context being taken apart. Call it on a thread that lives as long as the child may: the
// child also ends when that thread does (and so when the application ends in any way).
bool startChild(const ChildRequest& request, QObject* context, std::function<void(const ChildResult&)> finished,
                QString* error = nullptr, qint64* pid = nullptr);

// Ends the children started with `context` at once, none of their `finished` called: for a
// context that is being taken apart, before the parts their `finished` would reach go.
void abandonChildren(QObject* context);

// Ends one running child this application started (its result says `stopped`). False when it
// is no such child any more.
bool stopChild(qint64 pid);

// Ends the running children of that kind that this application started; answers how many.
int terminateChildren(ChildKind kind);
int runningChildren(ChildKind kind);

// The end of the application: every running child of every kind is asked to end, and killed
// when it has not ended `graceMs` later, so that no download goes on writing after the end.
// Answers how many there were.
int endAllChildren(int graceMs = 500);

}  // namespace pravella
