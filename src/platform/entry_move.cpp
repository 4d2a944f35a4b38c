#include "platform/entry_move.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/entry_removal.h"
#include "platform/file_copy.h"
#include "platform/free_names.h"

namespace pravella {
namespace {

std::atomic<int> injectedRenameError{0};

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isFolder(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

}  // namespace

void failRenamesWith(int error) { injectedRenameError = error; }

// The walk of the removal owner: a link put where a folder was, before it or during it, is
// removed as a link and never entered.
bool removeEntry(const QString& path) { return removeOwnEntry(path); }

bool moveReplacing(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool removeEmptyFolder(const QString& path) { return ::rmdir(QFile::encodeName(path).constData()) == 0; }

EntryMove moveEntry(const QString& from, const QString& to) {
  const QByteArray target = QFile::encodeName(to);
  int error = injectedRenameError.load();
  if (error == 0) {
    if (moveWithoutReplacing(from, to)) return {true, {}};
    error = errno;
  }
  if (error != EXDEV) return {false, reasonOf(error)};
  // Onto another disk. The original must be removable, or the move would leave two.
  if (::access(QFile::encodeName(QFileInfo(from).absolutePath()).constData(), W_OK) != 0)
    return {false, reasonOf(errno)};
  struct stat there {};
  if (::lstat(target.constData(), &there) == 0) return {false, reasonOf(EEXIST)};
  // A failed copy takes away what it made.
  if (const EntryCopy copied = copyRecursively(from, to); !copied) return {false, copied.reason};
  if (isFolder(from)) {
    // What could not be removed is still whole in the copy.
    if (removeOwnEntry(from)) return {true, {}};
    return {false, QStringLiteral("it was copied, but not all of the original could be removed"), true};
  }
  if (QFile::remove(from)) return {true, {}};
  const QString why = QStringLiteral("the original cannot be removed (%1)").arg(reasonOf(errno));
  QFile::remove(to);
  return {false, why};
}

}  // namespace pravella
