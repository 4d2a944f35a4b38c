#include "net/transfer_limits.h"

namespace pravella {

namespace {

// A positive number from the environment, else `fallback`.
qint64 setOr(const char* variable, qint64 fallback) {
  bool ok = false;
  const qint64 set = qEnvironmentVariable(variable).toLongLong(&ok);
  return ok && set > 0 ? set : fallback;
}

}  // namespace

TransferLimits transferLimits() {
  TransferLimits limits;
  limits.silentSeconds = int(setOr("PRAVELLA_TRANSFER_TIMEOUT", limits.silentSeconds));
  limits.tries = int(setOr("PRAVELLA_TRANSFER_TRIES", limits.tries));
  limits.bytes = setOr("PRAVELLA_TRANSFER_BYTES", limits.bytes);
  limits.entries = setOr("PRAVELLA_TRANSFER_ENTRIES", limits.entries);
  return limits;
}

QStringList wgetBounds(const TransferLimits& limits) {
  // Between tries wget waits at most as long as a server may be silent.
  const QString seconds = QString::number(limits.silentSeconds);
  return {QStringLiteral("--timeout=") + seconds, QStringLiteral("--tries=") + QString::number(limits.tries),
          QStringLiteral("--waitretry=") + seconds};
}

QStringList curlBounds(const TransferLimits& limits) {
  const QString seconds = QString::number(limits.silentSeconds);
  // A server's refusal (404 and the like) fails the fetch with its reason, rather than saving
  // or printing the error page as if it were what was asked for. A transfer slower than a byte
  // a second for that long counts as silent.
  return {QStringLiteral("--fail"), QStringLiteral("--show-error"), QStringLiteral("--connect-timeout"), seconds,
          QStringLiteral("--speed-limit"), QStringLiteral("1"),
          QStringLiteral("--speed-time"),      seconds, QStringLiteral("--retry"),
          QString::number(limits.tries - 1),   QStringLiteral("--max-filesize"), QString::number(limits.bytes)};
}

QString byteCount(qint64 bytes) {
  if (bytes < 1024) return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = double(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

}  // namespace pravella
