#pragma once
// Small pieces the benchmarks of whole-application steps share: the clock they and their child
// processes read, and how their inputs are written.

#include <time.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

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

// A plain RTF document of `lines` short lines.
inline QByteArray shortLinesRtf(int lines) {
  QByteArray rtf = kRtfHead;
  rtf.reserve(static_cast<qsizetype>(lines) * 6 + 100);
  for (int i = 0; i < lines; ++i) rtf += " q\\par\n";
  return rtf + "}";
}

// The cells of a table of `rows` rows, each an item's name and its number.
inline QStringList itemRows(int rows) {
  QStringList cells;
  cells.reserve(static_cast<qsizetype>(rows) * 2);
  for (int r = 1; r <= rows; ++r) cells << QStringLiteral("item %1").arg(r) << QString::number(r);
  return cells;
}
