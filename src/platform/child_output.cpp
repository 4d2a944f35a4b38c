/*
 * Takes in a child's output piece by piece, by its request: each piece goes to `heard`, or only
 * the last `outputKept` bytes are kept, or whole lines are filtered through `keepLine` and
 * counted, or all is kept. After each piece the byte and line bounds are checked, and once one is
 * passed nothing more is taken.
 */
#include "platform/child_output.h"

#include <QByteArrayView>

namespace pravella {

namespace {

// A line count wins; otherwise bytes that are a whole number of MB read as MB: 64 << 20 gives "64
// MB", 1000 gives "1000 bytes".
QString limitReason(qint64 bytes, qint64 lines) {
  if (lines > 0) return QStringLiteral("printed more than %1 lines").arg(lines);
  constexpr qint64 kMB = qint64(1) << 20;
  return bytes % kMB == 0 ? QStringLiteral("printed more than %1 MB").arg(bytes / kMB)
                          : QStringLiteral("printed more than %1 bytes").arg(bytes);
}

}  // namespace

bool ChildOutput::take(ChildResult& result, const QByteArray& out, const QByteArray& err) {
  if (result.overLimit) return false;
  // Passed on only: nothing is kept or counted, so no bound can be passed, and the error piece is
  // dropped.
  if (request_.heard) {
    if (!out.isEmpty()) request_.heard(out);
    return true;
  }
  result.outputBytes += out.size();
  result.errorOutput += err;
  if (out.isEmpty()) return withinBounds(result);
  if (request_.outputKept > 0) {
    result.output += out;
    // The front is cut so the last `outputKept` bytes remain: keeping 10 of 15 removes the first
    // 5.
    if (result.output.size() > request_.outputKept) result.output.remove(0, result.output.size() - request_.outputKept);
  } else if (request_.keepLine || request_.lineLimit > 0) {
    takeLines(result, out);
  } else {
    result.output += out;
  }
  return withinBounds(result);
}

void ChildOutput::finish(ChildResult& result) {
  if (!result.overLimit && !partial_.isEmpty() && (!request_.keepLine || request_.keepLine(partial_)))
    result.output += partial_;
  partial_.clear();
}

void ChildOutput::takeLines(ChildResult& result, const QByteArray& more) {
  qsizetype from = 0;
  // Every whole line is counted, kept or not; one split across pieces is joined in `partial_`
  // first.
  for (qsizetype feed; (feed = more.indexOf('\n', from)) >= 0; from = feed + 1) {
    ++lines_;
    const QByteArrayView rest(more.constData() + from, feed + 1 - from);
    if (partial_.isEmpty()) {
      if (!request_.keepLine || request_.keepLine(rest)) result.output += rest;
    } else {
      partial_ += rest;
      if (!request_.keepLine || request_.keepLine(partial_)) result.output += partial_;
      partial_.clear();
    }
  }
  partial_ += QByteArrayView(more.constData() + from, more.size() - from);
}

bool ChildOutput::withinBounds(ChildResult& result) {
  const qint64 limit = request_.outputLimit;
  // The unfinished line counts toward the bytes, and the byte bound is looked at first, so it
  // names the reason when both are passed.
  if (limit > 0 && result.output.size() + partial_.size() + result.errorOutput.size() > limit) {
    result.overLimit = true;
    result.overLimitReason = limitReason(limit, 0);
  } else if (request_.lineLimit > 0 && lines_ > request_.lineLimit) {
    result.overLimit = true;
    result.overLimitReason = limitReason(0, request_.lineLimit);
  }
  return !result.overLimit;
}

}  // namespace pravella
