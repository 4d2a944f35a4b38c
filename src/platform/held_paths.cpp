/*
 * Keeps records of work paths that outlive a crash. Each HeldPath writes its path into a record
 * file and holds an flock on it for as long as it lives, so a record whose lock can be taken
 * belongs to a dead owner. HeldFolder makes a temporary folder, holds it through a HeldPath and
 * removes it when it goes, or when holding fails. Two process-wide sets, each under its own mutex,
 * let removeHeldWorkAtEnd clean up when destructors will not run. visitRecords serves both
 * sweepLeftovers and heldByTheLiving.
 */
#include "platform/held_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

#include "platform/entry_removal.h"

namespace pravella {

namespace {

const QString kRecordPrefix = QStringLiteral("held-");

// A short write continues from where it stopped; zero or any error, EINTR included, gives false.
bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

namespace {

std::mutex liveFilesMutex;
// A function-local static, so the set exists on first use whatever the order of static
// initialisation.
std::set<HeldPath*>& filesRemovedAtEnd() {
  static std::set<HeldPath*> files;
  return files;
}

}  // namespace

HeldPath::HeldPath(const QString& records, const QString& path, AtEnd atEnd) : path_(path), atEnd_(atEnd) {
  // Registered before the record is tried, so a Remove file is still removed at the end even when
  // ok() is false.
  if (atEnd_ == AtEnd::Remove) {
    const std::lock_guard lock(liveFilesMutex);
    filesRemovedAtEnd().insert(this);
  }
  if (!QDir().mkpath(records)) return;
  // Written and locked under another name first, so that a sweep never sees a record before
  // its owner holds it.
  QByteArray pattern = QFile::encodeName(records + QStringLiteral("/new-XXXXXX"));
  // mkostemp replaces the six X's and creates the file exclusively.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  const QString fresh = QFile::decodeName(pattern);
  // mid(4) drops "new-", so "new-AbC123" becomes "held-AbC123"; the sweep's "held-*" pattern never
  // matches the temporary name.
  const QString record = records + QLatin1Char('/') + kRecordPrefix + QFileInfo(fresh).fileName().mid(4);
  // The lock is taken before the rename, so the record appears under its held- name already
  // locked. Any failure removes the temporary and leaves fd_ at -1.
  if (::flock(fd, LOCK_EX) != 0 || !writeAll(fd, QFile::encodeName(path)) ||
      ::rename(pattern.constData(), QFile::encodeName(record).constData()) != 0) {
    ::unlink(pattern.constData());
    ::close(fd);
    return;
  }
  fd_ = fd;
  record_ = record;
}

HeldPath::~HeldPath() {
  if (atEnd_ == AtEnd::Remove) {
    const std::lock_guard lock(liveFilesMutex);
    filesRemovedAtEnd().erase(this);
  }
  // Nothing to release when no record was ever held, or when removeNow already ran and reset fd_
  // to -1.
  if (fd_ < 0) return;
  ::unlink(QFile::encodeName(record_).constData());
  ::close(fd_);
}

namespace {

std::mutex liveFoldersMutex;
std::set<const HeldFolder*>& liveFolders() {
  static std::set<const HeldFolder*> folders;
  return folders;
}

}  // namespace

HeldFolder::HeldFolder(const QString& parent, const QString& prefix, const QString& records) {
  QByteArray pattern = QFile::encodeName(parent + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) return;
  const QString path = QFile::decodeName(pattern);
  held_ = std::make_unique<HeldPath>(records, path);
  // A folder nobody would clean up after a crash is not made.
  if (!held_->ok()) {
    removeOwnEntry(path);
    return;
  }
  path_ = path;
  // Registered only once held, so the end-of-run sweep sees only folders that have a path.
  const std::lock_guard lock(liveFoldersMutex);
  liveFolders().insert(this);
}

HeldFolder::~HeldFolder() {
  {
    const std::lock_guard lock(liveFoldersMutex);
    liveFolders().erase(this);
  }
  if (!path_.isEmpty()) removeOwnEntry(path_);
}

void removeHeldWorkAtEnd() {
  {
    const std::lock_guard lock(liveFoldersMutex);
    for (const HeldFolder* folder : liveFolders())
      if (folder->ok()) removeOwnEntry(folder->path());
  }
  const std::lock_guard lock(liveFilesMutex);
  // removeNow resets fd_, so a destructor that still runs afterwards leaves the record alone.
  for (HeldPath* file : filesRemovedAtEnd()) file->removeNow();
}

void HeldPath::removeNow() {
  // Only a plain file: a link or folder put there since is not the work's.
  const QByteArray native = QFile::encodeName(path_);
  struct stat st {};
  // lstat does not follow a link, so only a regular file standing at the path itself is unlinked.
  if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(native.constData());
  if (fd_ < 0) return;
  ::unlink(QFile::encodeName(record_).constData());
  ::close(fd_);
  fd_ = -1;
}

QString heldRecordsFolder(const QString& kind) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/Pravella/held/") + kind;
}

namespace {

// Each record in `records`, with whether its owner lives (its lock is refused, also to this
// process's own holder through another descriptor) and the path it names. A dead owner's
// record is locked here while `visit` runs, and goes afterwards.
void visitRecords(const QString& records,
                  const std::function<void(bool alive, const QString& named)>& visit) {
  const QStringList names =
      QDir(records).entryList({kRecordPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
  for (const QString& name : names) {
    const QByteArray record = QFile::encodeName(records + QLatin1Char('/') + name);
    const int fd = ::open(record.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // The non-blocking lock fails at once when held; a lock that succeeds lasts until the close
    // below.
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    QByteArray bytes(4096, '\0');
    // At most 4096 bytes are read; a failed read gives an empty path.
    const ssize_t n = ::read(fd, bytes.data(), size_t(bytes.size()));
    visit(alive, QFile::decodeName(bytes.left(n > 0 ? n : 0)));
    if (!alive) ::unlink(record.constData());
    ::close(fd);
  }
}

}  // namespace

int sweepLeftovers(const QString& records, const QStringList& prefixes) {
  int removed = 0;
  visitRecords(records, [&](bool alive, const QString& folder) {
    if (alive) return;
    const QString base = QFileInfo(folder).fileName();
    struct stat st;
    // The prefix alone does not count: with prefix "dl-", "dl-x7Qz" qualifies but "dl-" does not.
    const bool named = std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString& p) {
      return base.startsWith(p) && base.size() > p.size();
    });
    const QByteArray native = QFile::encodeName(folder);
    // A relative path is never removed. lstat does not follow links, so a link is neither a folder
    // nor a plain file here and stays, while its record still goes.
    if (named && QFileInfo(folder).isAbsolute() && ::lstat(native.constData(), &st) == 0) {
      if (S_ISDIR(st.st_mode) ? removeOwnEntry(folder)
                              : S_ISREG(st.st_mode) && ::unlink(native.constData()) == 0)
        ++removed;
    }
  });
  return removed;
}

QStringList heldByTheLiving(const QString& records) {
  QStringList held;
  visitRecords(records, [&held](bool alive, const QString& named) {
    // An empty record, unread or never written, names nothing and is skipped.
    if (alive && !named.isEmpty()) held << named;
  });
  return held;
}

}  // namespace pravella
