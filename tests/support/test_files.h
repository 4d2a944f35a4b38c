#pragma once
// Files a test sets up and reads back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace pravella::test {

// `data` written to `path`, its folders made first; the test fails when it cannot be.
inline void writeFile(const QString& path, const QByteArray& data = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(data), data.size()) << path.toStdString();
}

// What `path` holds, or "<missing>" when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The text a symbolic link holds, or "<no link>".
inline QByteArray linkText(const QString& path) {
  char text[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
  return n < 0 ? QByteArray("<no link>") : QByteArray(text, n);
}

}  // namespace pravella::test
