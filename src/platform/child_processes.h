#pragma once
// The child programs this application runs for its tools (rsync, wget, curl, ftp, bc, ps,
// gnuplot, the document converters) and for programs (a command line, a user program), always
// from an argument list, never through a shell. Every running child is registered by kind, so
// that a tool's Stop ends exactly the children this application started, never a process of
// the user's found by its name. Each leads a process group of its own, which a stop or the end
// ends whole, what the child started included, and which dies with the application however it
// ends (child_keeper.h). What a child prints is kept within a bound.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace pravella {

enum class ChildKind { Rsync, Wget, Curl, Ftp, Bc, Ps, Converter, Other, Gnuplot, UserProgram, CommandLine };

// What a child's output may take in memory unless its request says otherwise.
inline constexpr qint64 kOutputLimit = qint64(64) << 20;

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
  // What is kept of its standard output and error together, in bytes, at most: a child that
  // prints more is ended there (ChildResult::overLimit) rather than fill the memory. Where only
  // the end of the standard output is kept (outputKept), that end counts.
  qint64 outputLimit = kOutputLimit;
  // runChild, for output that is a list of entries (a listing): whether a line of the standard
  // output is kept; the others are only counted. Each line comes whole with its line feed (the
  // last may have none).
  std::function<bool(QByteArrayView line)> keepLine;
  // The lines of standard output, kept or not, at most: past them the child is ended
  // (overLimit). 0: no bound but the bytes.
  qint64 lineLimit = 0;
  // runChild: its output and error, merged, are passed on as they come and kept nowhere (a
  // program whose output goes to the console).
  std::function<void(const QByteArray& more)> heard;
  // runChild: its output and error go straight to ours and it reads our input, as a command
  // interpreter's child does. Nothing is kept.
  bool forwarded = false;
  // What the child started may go on after the child ends, until the application ends (a
  // command line that starts something in the background). Otherwise the rest of its group is
  // ended when it ends.
  bool leaveItsChildren = false;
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
  // Ended for printing past ChildRequest::outputLimit or lineLimit; `overLimitReason` says so
  // ("printed more than 64 MB").
  bool overLimit = false;
  QString overLimitReason;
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

// Hands a program of the user's own (a browser, a terminal, the desktop's opener of a file) what
// it is to open. Meant to outlive this application: in no group of ours, never ended by us, no
// output kept. With `waitMs` > 0 it is waited for that long: `ended` says whether it ended,
// and the answer is whether it ended normally (or runs on); with 0 it is started detached and
// the answer is whether it started.
bool handOver(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
              int waitMs = 0, bool* ended = nullptr);

// Ends one running child this application started (its result says `stopped`). False when it
// is no such child any more.
bool stopChild(qint64 pid);

// Ends the running children of that kind that this application started; answers how many.
int terminateChildren(ChildKind kind);
int runningChildren(ChildKind kind);

// The end of the application: every running child of every kind, and what is left of the
// groups of those that ended, is asked to end, and killed when it has not ended `graceMs`
// later, so that no download goes on writing after the end. Answers how many children there
// were.
int endAllChildren(int graceMs = 500);

}  // namespace pravella
