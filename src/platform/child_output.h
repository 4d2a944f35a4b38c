#pragma once
// What a child of the registry (child_processes.h) printed, taken in as it comes, a piece at a
// time, within the bounds of its request: all of it, the end of its standard output, only the
// lines asked for, or nothing where it is passed on. The first piece past a bound is the last
// taken, and the result says why.

#include <QByteArray>

#include "platform/child_processes.h"

namespace pravella {

class ChildOutput {
 public:
  // `request` outlives this object.
  explicit ChildOutput(const ChildRequest& request) : request_(request) {}

  // Takes a piece of the standard output and one of the error; false once the child printed
  // past a bound (`result.overLimit` then says so, and nothing more is taken).
  bool take(ChildResult& result, const QByteArray& out, const QByteArray& err);

  // At the child's end: the last line, which had no line feed.
  void finish(ChildResult& result);

 private:
  void takeLines(ChildResult& result, const QByteArray& more);
  bool withinBounds(ChildResult& result);

  const ChildRequest& request_;
  QByteArray partial_;  // the line begun, before its line feed came
  qint64 lines_ = 0;
};

}  // namespace pravella
