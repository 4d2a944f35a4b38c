#pragma once
// Small pieces the benchmarks of whole-application steps share: the clock they and their child
// processes read, and how their inputs are written.

#include <time.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Nanoseconds on the monotonic clock, which a benchmark and the processes it starts share.
inline long long monotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline bool writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

// The head of a plain RTF document in one fixed font.
inline const QByteArray kRtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n";
