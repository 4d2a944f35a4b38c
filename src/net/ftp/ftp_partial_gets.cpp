/*
 * Holds one record per local target, keyed by its absolute path, of a hidden partial file, shared
 * by all threads under one mutex. keepPartial stores the file's size and modification time as it
 * is then; partialFor hands the record back only while the remote file matches and the hidden file
 * still has that size and time. keepPartial, forgetPartial and dropPartials take records out under
 * the lock and remove files only after releasing it.
 */
#include "net/ftp/ftp_partial_gets.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <mutex>

#include "platform/entry_move.h"
#include "platform/held_paths.h"

namespace pravella::ftp {

namespace {

struct Partial {
  QString path;  // the hidden file
  RemoteFile remote;
  RemoteState began;
  qint64 size = 0;
  QDateTime modified;
  // Shared so that keeping the same path again carries the existing hold over rather than making a
  // second one.
  std::shared_ptr<HeldPath> held;
};

std::mutex partialsLock;
// Never destroyed: at an end that did not drop them, their records stay, and the next start
// removes the files they name.
QHash<QString, Partial>& partials() {
  static auto* byTarget = new QHash<QString, Partial>;
  return *byTarget;
}

// An absolute path, so a relative and an absolute spelling of one target find the same record.
QString key(const QString& target) { return QFileInfo(target).absoluteFilePath(); }

// A symbolic link, or any change of size or time, counts as changed.
bool unchanged(const Partial& p) {
  const QFileInfo info(p.path);
  return info.isFile() && !info.isSymLink() && info.size() == p.size && info.lastModified() == p.modified;
}

}  // namespace

RemoteFile remoteFile(const Connection& c, const QString& name) {
  return {hostWord(c.host), c.user, c.directory, name};
}

void keepPartial(const QString& target, const QString& partialPath, const RemoteFile& remote,
                 const RemoteState& began, const QString& records) {
  const QFileInfo info(partialPath);
  Partial kept{partialPath, remote, began, info.size(), info.lastModified(), nullptr};
  QString older;
  {
    const std::lock_guard lock(partialsLock);
    auto it = partials().find(key(target));
    // Same path means a resumed get keeping its file; another path's file is removed once the lock
    // is released.
    if (it != partials().end() && it->path == partialPath)
      kept.held = it->held;  // resumed: still held
    else if (it != partials().end())
      older = it->path;
    // Of no use once the application ends, however it ends: removed then, or at the next start.
    if (!kept.held) kept.held = std::make_shared<HeldPath>(records, partialPath, HeldPath::AtEnd::Remove);
    partials().insert(key(target), std::move(kept));
  }
  if (!older.isEmpty()) removeEntry(older);
}

std::optional<KeptPartial> partialFor(const QString& target, const RemoteFile& remote) {
  const std::lock_guard lock(partialsLock);
  const auto it = partials().constFind(key(target));
  // A mismatch returns nothing but leaves the record in place.
  if (it == partials().constEnd() || !(it->remote == remote) || !unchanged(*it)) return std::nullopt;
  return KeptPartial{it->path, it->began};
}

void forgetPartial(const QString& target, bool removeFile) {
  Partial gone;
  {
    const std::lock_guard lock(partialsLock);
    auto it = partials().find(key(target));
    if (it == partials().end()) return;
    gone = std::move(*it);
    partials().erase(it);
  }
  if (removeFile) removeEntry(gone.path);
}

void dropPartials() {
  QHash<QString, Partial> all;
  {
    const std::lock_guard lock(partialsLock);
    // Swapping empties the table in one step, so files go outside the lock.
    all.swap(partials());
  }
  for (const Partial& p : std::as_const(all)) removeEntry(p.path);
}

}  // namespace pravella::ftp
