#pragma once
// The processes of the machine that are still running (not ended, not zombies) whose command
// line holds a text: a test's loopback address names the programs that fetch from it. Or
// whose environment holds an entry: every process a test's child started, and all that those
// started in turn, carry what the test put in the child's environment, whatever their names.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pravella::test {

// Each running process other than this one, as "PID command line", that `holds` says yes to,
// given the process's folder in /proc.
template <class Holds>
QStringList processesWhere(Holds holds) {
  QStringList found;
  const QString self = QString::number(QCoreApplication::applicationPid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    pid.toLongLong(&number);
    if (!number || pid == self) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
    const QByteArray state = stat.readAll();
    const qsizetype close = state.lastIndexOf(')');
    if (close < 0 || close + 2 >= state.size() || state.at(close + 2) == 'Z') continue;
    QByteArray line = cmdline.readAll();
    line.replace('\0', ' ');
    if (holds(QStringLiteral("/proc/") + pid, line)) found << pid + QLatin1Char(' ') + QString::fromUtf8(line.trimmed());
  }
  return found;
}

inline QStringList processesNaming(const QString& text) {
  const QByteArray wanted = text.toUtf8();
  return processesWhere([&wanted](const QString&, const QByteArray& line) { return line.contains(wanted); });
}

// `entry` is "NAME=value".
inline QStringList processesCarrying(const QByteArray& entry) {
  return processesWhere([&entry](const QString& folder, const QByteArray&) {
    QFile environ(folder + QStringLiteral("/environ"));
    return environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry);
  });
}

}  // namespace pravella::test
