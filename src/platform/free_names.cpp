/*
 * Finds unused names in a folder and moves entries onto them without replacing anything.
 * freePathIn counts upward from stem-2 until nothingAt, and the caller's optional test, both hold.
 * moveWithoutReplacing lets the kernel refuse a taken name. moveUnderFreeName searches again
 * whenever another takes the chosen name first. sameContents compares two files chunk by chunk.
 */
#include "platform/free_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace pravella {

// A dangling link makes exists() false, so isSymLink is checked as well.
bool nothingAt(const QString& path) {
  const QFileInfo info(path);
  return !info.exists() && !info.isSymLink();
}

QString freePathIn(const QString& folder, const QString& name,
                   const std::function<bool(const QString& path)>& alsoFree) {
  const QDir dir(folder);
  const auto free = [&](const QString& path) { return nothingAt(path) && (!alsoFree || alsoFree(path)); };
  QString path = dir.filePath(name);
  if (free(path)) return path;
  // dot > 0 keeps a leading dot in the stem: ".bashrc" has no extension, while "a.tar.gz" splits
  // into "a.tar" and ".gz", giving "a.tar-2.gz".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  for (int n = 2;; ++n) {
    path = dir.filePath(stem + QLatin1Char('-') + QString::number(n) + ext);
    if (free(path)) return path;
  }
}

bool moveWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
  // Only errors meaning the flag is unsupported fall back to a separate check followed by a plain
  // rename.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system that cannot refuse a taken name by itself.
  struct stat st;
  if (::lstat(b.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(a.constData(), b.constData()) == 0;
}

QString moveUnderFreeName(const QString& from, const QString& folder, const QString& name) {
  // Up to 101 tries; each runs a fresh freePathIn search, which skips a name taken since the last
  // one.
  for (int tries = 0; tries <= 100; ++tries) {
    const QString to = freePathIn(folder, name);
    if (moveWithoutReplacing(from, to)) return to;
    if (errno != EEXIST) return {};
  }
  return {};  // errno stays EEXIST
}

bool sameContents(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  // Differing sizes answer without opening either file; equal sizes keep the chunks of both files
  // aligned.
  if (fa.size() != fb.size()) return false;
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  constexpr qint64 kChunk = 1 << 16;
  while (!fa.atEnd()) {
    if (fa.read(kChunk) != fb.read(kChunk)) return false;
  }
  return fb.atEnd();
}

}  // namespace pravella
