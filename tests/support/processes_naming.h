#pragma once
// The processes of the machine that are still running (not ended, not zombies) whose command
// line holds a text: a test's loopback address names the programs that fetch from it.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pravella::test {

inline QStringList processesNaming(const QString& text) {
  QStringList found;
  const QByteArray wanted = text.toUtf8();
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    pid.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
    const QByteArray state = stat.readAll();
    const qsizetype close = state.lastIndexOf(')');
    if (close < 0 || close + 2 >= state.size() || state.at(close + 2) == 'Z') continue;
    QByteArray line = cmdline.readAll();
    line.replace('\0', ' ');
    if (line.contains(wanted)) found << pid + QLatin1Char(' ') + QString::fromUtf8(line.trimmed());
  }
  return found;
}

}  // namespace pravella::test
