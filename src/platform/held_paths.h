#pragma once
// Files and folders of work in progress (a download's staging tree, a script's private folder,
// a file being fetched) that a process killed halfway would leave behind. Each is named by a record file in a
// records folder, locked (flock) for as long as its owner lives: the system drops the lock when the process
// dies, however it dies, so a record that another process can lock names a leftover.

#include <QString>
#include <QStringList>

#include <memory>

namespace pravella {

class HeldPath {
 public:
  // What becomes of a held file at an end that does not take the windows apart (see
  // removeHeldWorkAtEnd): kept for its owner's next start, or removed (a transfer's part, of no
  // use once the application ends).
  enum class AtEnd { Keep, Remove };
  // Records `path` in `records` (made when missing); `ok()` false when that failed.
  HeldPath(const QString& records, const QString& path, AtEnd atEnd = AtEnd::Keep);
  // Removes the record (what it names is its owner's to remove).
  ~HeldPath();
  HeldPath(const HeldPath&) = delete;
  HeldPath& operator=(const HeldPath&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Removes what it holds, when a plain file, and its record, at once.
  void removeNow();

 private:
  int fd_ = -1;
  QString record_;
  QString path_;
  AtEnd atEnd_ = AtEnd::Keep;
};

// A hidden folder of work made in `parent`, named `prefix` and six random characters, held in
// `records` for as long as this object lives and removed with all it holds when it goes; one
// a crash left goes at the next sweep. `ok()` false when it could not be made or held.
class HeldFolder {
 public:
  HeldFolder(const QString& parent, const QString& prefix, const QString& records);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  bool ok() const { return !path_.isEmpty(); }
  const QString& path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<HeldPath> held_;
};

// Removes every HeldFolder of this process that still lives, and every file held to be removed
// at the end, for an end that does not take the windows apart (their owners' destructors never
// run): called once no child writes into them.
void removeHeldWorkAtEnd();

// The records folder of one kind of work ("ftp", "downloads") in the application's cache.
QString heldRecordsFolder(const QString& kind);

// Removes what each record of a dead owner names, with the record. Only a real folder (with
// what it holds) or a plain file, never a link, whose name begins with one of `prefixes` is
// removed; a record that names anything else is dropped alone. The number of entries removed.
int sweepLeftovers(const QString& records, const QStringList& prefixes);

// What the records of living owners name (this process's own included): work that is not left
// over but under way. Records of dead owners are dropped; what they name is left alone.
QStringList heldByTheLiving(const QString& records);

}  // namespace pravella
