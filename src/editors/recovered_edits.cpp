#include "editors/recovered_edits.h"
#include "platform/end_saves.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "diary/day_documents.h"
#include "editors/open_documents.h"
#include "platform/console_log.h"
#include "platform/entry_move.h"
#include "platform/file_copy.h"
#include "platform/held_paths.h"
#include "platform/paths.h"
#include "platform/save_steps.h"

namespace pravella {

namespace {

const QString kNotePrefix = QStringLiteral(".");
const QString kNoteSuffix = QStringLiteral(".from");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh.mm.ss");
const QString kReasonKey = QStringLiteral("why: ");
const QString kTakenKey = QStringLiteral("taken: ");
// Which of this session's views of the document kept the copy, from the second on: each view's
// newest copy is offered, not only the document's.
const QString kSideKey = QStringLiteral("view: ");
// What a view with no file of its own is ("the mail body"): the offer names it so, not after
// the day's document a save of it would make.
const QString kWhatKey = QStringLiteral("what: ");

QString reasonWord(RecoveryReason reason) {
  switch (reason) {
    case RecoveryReason::Unsaved:
      return QStringLiteral("unsaved");
    case RecoveryReason::FailedSave:
      return QStringLiteral("failed save");
    case RecoveryReason::Trashed:
      return QStringLiteral("trashed");
    case RecoveryReason::Unknown:
      break;
  }
  return {};
}

RecoveryReason reasonOf(const QString& word) {
  for (RecoveryReason reason : {RecoveryReason::Unsaved, RecoveryReason::FailedSave, RecoveryReason::Trashed})
    if (word == reasonWord(reason)) return reason;
  return RecoveryReason::Unknown;
}

// The copies this process holds, each by a record in the held registry that lives as long as
// the process or the copy: another start of the application leaves them alone.
QString heldRecords() { return heldRecordsFolder(QStringLiteral("recovery")); }
std::mutex& holdingMutex() {
  static std::mutex m;
  return m;
}
std::map<QString, std::unique_ptr<HeldPath>>& holding() {
  static std::map<QString, std::unique_ptr<HeldPath>> held;
  return held;
}
void hold(const QString& copy) {
  std::lock_guard lock(holdingMutex());
  auto& held = holding();
  if (!held.count(copy)) held[copy] = std::make_unique<HeldPath>(heldRecords(), copy);
}
void letGo(const QString& copy) {
  std::lock_guard lock(holdingMutex());
  holding().erase(copy);
}

// The copies this process offers or shows (RecoveredEditHold), each with the number of holds
// that share its record. Under holdingMutex().
struct Claim {
  int holds = 0;
  std::unique_ptr<HeldPath> record;
};
std::map<QString, Claim>& claims() {
  static std::map<QString, Claim> held;
  return held;
}

// While it lives, no other start of the application settles the recovery folders or takes a
// copy in hand: what one start finds unheld and decides to offer, another cannot decide too.
class OfferingLock {
 public:
  OfferingLock() {
    // Beside the records, which hold records alone.
    const QString records = heldRecords();
    if (!QDir().mkpath(records)) return;
    fd_ = ::open(QFile::encodeName(records + QStringLiteral(".offering")).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    // Another start holds it only while it settles and looks: a short wait. One stopped while
    // it held it does not keep this start from its window for good; it goes on unlocked, as
    // starts did before there was a lock.
    for (int tries = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && tries < kTries; ++tries) ::usleep(kPauseUs);
  }
  ~OfferingLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  OfferingLock(const OfferingLock&) = delete;
  OfferingLock& operator=(const OfferingLock&) = delete;

 private:
  static constexpr int kPauseUs = 20000;
  static constexpr int kTries = 500;  // ten seconds
  int fd_ = -1;
};

// This process's copy of each document's edit, by the document's key and the view that kept it:
// two views of one document each hold words of their own, and neither copy takes the other's place.
std::map<QString, QString>& sessionCopies() {
  static std::map<QString, QString> copies;
  return copies;
}

QString noteOf(const QString& copy) {
  const QFileInfo info(copy);
  return info.absolutePath() + QLatin1Char('/') + kNotePrefix + info.fileName() + kNoteSuffix;
}

bool entryThere(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

WriteResult failure(const QString& error) {
  WriteResult result;
  result.error = error;
  return result;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A recovery folder that is a symbolic link leads to a folder of the user's choosing: its copies
// are read and offered, but nothing is written, settled or removed through the link.
bool linkedFolder(const QString& folder) {
  struct stat info {};
  return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Said on the console once a process for each linked folder.
void sayLinkedOnce(const QString& folder) {
  static std::mutex mutex;
  static QStringList said;
  const std::lock_guard lock(mutex);
  if (said.contains(folder)) return;
  said << folder;
  showErrMessageToConsole(QStringLiteral("The recovery folder %1 is a link to another folder: nothing in it is "
                                         "removed or tidied, and no copy is written into it; a copy in it that "
                                         "is saved or moved is copied and stays there, offered again at the "
                                         "next start.\n")
                              .arg(folder)
                              .toStdString());
}

// A spare folder's parent, pravella-<uid>, sits in a folder everyone may write to: it is ours
// only when it is a real folder (not a link someone else put there), owned by us and closed to
// others. `make` makes it when it is missing.
bool privateParentOf(const QString& folder, bool make, QString* why) {
  const QString parent = QFileInfo(folder).path();
  const QByteArray name = QFile::encodeName(parent);
  if (make && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    *why = QStringLiteral("%1 could not be made: %2").arg(parent, systemError(errno));
    return false;
  }
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0) {
    *why = QStringLiteral("%1: %2").arg(parent, systemError(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    *why = QStringLiteral("%1 is not a folder of this user's alone.").arg(parent);
    return false;
  }
  return true;
}

// The recovery folder, then the spare ones.
QStringList recoveryFolders() {
  QStringList folders{paths::recovered()};
  for (const QString& spare : paths::spareRecoveredFolders())
    if (!folders.contains(spare)) folders << spare;
  return folders;
}

// Makes `folder` when it is missing; a spare one only inside a parent of this user's alone.
bool readyFolder(const QString& folder, QString* why) {
  if (linkedFolder(folder)) {
    sayLinkedOnce(folder);
    *why = QStringLiteral("The recovery folder %1 is a link to another folder; nothing is written through it.")
               .arg(folder);
    return false;
  }
  if (folder != paths::recovered()) {
    if (!privateParentOf(folder, true, why)) return false;
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
      *why = QStringLiteral("%1 could not be made: %2").arg(folder, systemError(errno));
      return false;
    }
    return true;
  }
  if (QDir().mkpath(folder)) return true;
  *why = QStringLiteral("The recovery folder %1 could not be made.").arg(folder);
  return false;
}

// Where a copy's text belongs, as its note says it. A document never saved is named as its
// copy is, without the blanks around its name that a first line may bring: that is where its
// Save puts it. A document that is there keeps its own name, blanks and all.
QString notedPlace(const QString& intended) {
  if (intended.isEmpty() || entryThere(intended)) return intended;
  const QFileInfo info(intended);
  const QString name = info.fileName();
  const QString ext = fileExtension(name);
  const QString stem = (ext.isEmpty() ? name : withoutExtension(name)).trimmed();
  if (stem.isEmpty()) return intended;
  return info.path() + QLatin1Char('/') + stem + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
}

// A note's first line is the place, as it is: every path a note ever held starts with "/" (or
// is empty). One whose name holds a line end would split the note, so such a place (or one
// that could be taken for this form) is written as "%" and its bytes percent-encoded.
const char kEncodedPlace = '%';

QByteArray placeLine(const QString& place) {
  const QByteArray bytes = place.toUtf8();
  if (!bytes.contains('\n') && !bytes.contains('\r') && !bytes.startsWith(kEncodedPlace)) return bytes;
  return kEncodedPlace + bytes.toPercentEncoding("/");
}

QString placeOfLine(const QByteArray& line) {
  if (line.startsWith(kEncodedPlace)) return QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(1)));
  return QString::fromUtf8(line);
}

// The note says where the copy belonged, when it was written and why.
QByteArray noteText(const QString& intended, const QDateTime& now, RecoveryReason reason, int side = 1,
                    const QString& what = {}) {
  QByteArray note = placeLine(notedPlace(intended)) + '\n' + now.toString(Qt::ISODate).toUtf8() + '\n';
  if (reason != RecoveryReason::Unknown) note += (kReasonKey + reasonWord(reason)).toUtf8() + '\n';
  if (side > 1) note += (kSideKey + QString::number(side)).toUtf8() + '\n';
  // One line: a line break in it would end the note's line early.
  if (!what.isEmpty())
    note += (kWhatKey + QString(what).replace(QLatin1Char('\n'), QLatin1Char(' '))).toUtf8() + '\n';
  return note;
}

void writeNote(const QString& copy, const QString& intended, const QDateTime& now, RecoveryReason reason,
               int side, const QString& what) {
  writeFileAtomically(noteOf(copy), noteText(intended, now, reason, side, what));
}

struct Note {
  bool there = false;
  QString intended;
  QDateTime kept;
  RecoveryReason reason = RecoveryReason::Unknown;
  bool taken = false;
  int side = 1;
  QString what;
  QByteArray bytes;
};

Note readNoteFile(const QString& path) {
  Note result;
  QFile note(path);
  if (!note.open(QIODevice::ReadOnly)) return result;
  result.there = true;
  result.bytes = note.read(64 * 1024);
  const QList<QByteArray> lines = result.bytes.split('\n');
  result.intended = placeOfLine(lines.value(0));
  result.kept = QDateTime::fromString(QString::fromUtf8(lines.value(1)), Qt::ISODate);
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QString line = QString::fromUtf8(lines[i]);
    if (line.startsWith(kReasonKey)) result.reason = reasonOf(line.mid(kReasonKey.size()));
    if (line.startsWith(kTakenKey)) result.taken = true;
    if (line.startsWith(kSideKey)) result.side = std::max(1, line.mid(kSideKey.size()).toInt());
    if (line.startsWith(kWhatKey)) result.what = line.mid(kWhatKey.size());
  }
  return result;
}

Note readNote(const QString& copy) { return readNoteFile(noteOf(copy)); }

// Views keep their copies from threads of their own: one name is never given twice.
std::mutex& naming() {
  static std::mutex m;
  return m;
}

// Makes the renames and removals in `folder` durable.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A view's copy is written aside first, in a hidden folder of its process in the recovery
// folder (the same file system, so that renames put it in place), there while copies are
// being written. Copy n there is "n.<ext>" (the copy), "n.from" (its note: while it is there the
// copy is wanted; calling the copy off removes it), "n.over" (the name of the earlier copy it
// replaces) and, once its renames into place are under way, "n.for" (the name it takes).
const QString kStagingPrefix = QStringLiteral(".writing-");
const QString kOverSuffix = QStringLiteral(".over");
const QString kForSuffix = QStringLiteral(".for");
const QString kPartSuffix = QStringLiteral(".part");

// The copies being written aside: the folder goes when the last of them is done. Every write
// into the recovery folder counts as a user of it; when the last one is done and the folder
// holds nothing, it goes too (rmdir leaves one that holds anything): no folder stands in the
// home for edits that were all saved.
std::mutex& stagingMutex() {
  static std::mutex m;
  return m;
}
int stagingUsers = 0;  // under stagingMutex()

void dropEmptyRecoveryFolder() {
  if (linkedFolder(paths::recovered())) return;  // its copies were written in a spare folder
  ::rmdir(QFile::encodeName(paths::recovered() + QLatin1Char('/') + kStagingPrefix + QString::number(::getpid()))
              .constData());
  ::rmdir(QFile::encodeName(paths::recovered()).constData());
}

// A write into the recovery folder not written aside: the folder stays while it lasts.
struct RecoveryFolderInUse {
  RecoveryFolderInUse() {
    const std::lock_guard lock(stagingMutex());
    ++stagingUsers;
  }
  ~RecoveryFolderInUse() {
    const std::lock_guard lock(stagingMutex());
    if (--stagingUsers == 0) dropEmptyRecoveryFolder();
  }
  RecoveryFolderInUse(const RecoveryFolderInUse&) = delete;
  RecoveryFolderInUse& operator=(const RecoveryFolderInUse&) = delete;
};

void writeSmallFile(const QString& path, const QByteArray& data) {
  save_steps::runHook();
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(data);
}

// A plain file name in the folder, as the staged notes give it (nothing outside the folder).
QString nameIn(const QString& folder, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString name = QString::fromUtf8(file.read(4096)).trimmed();
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return {};
  return folder + QLatin1Char('/') + name;
}

bool sameKind(const QString& a, const QString& b) {
  const QFileInfo x(a), y(b);
  return fileExtension(x.fileName()) == fileExtension(y.fileName()) && x.isDir() == y.isDir();
}

// Puts `staged` in place at `target` in one step: over a copy of the same kind there when
// `replace` (a package is exchanged with it, the old one left at `staged`), else only where
// nothing is (errno EEXIST otherwise).
bool putInPlace(const QString& staged, const QString& target, bool replace) {
  save_steps::runHook();
  const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
  if (replace) {
    if (!QFileInfo(staged).isDir()) return std::rename(from.constData(), to.constData()) == 0;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
  }
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system without it.
  if (entryThere(target)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.constData(), to.constData()) == 0;
}

// Gives the copy staged as `stem` (its copy `staged`, its note) its name in `folder`: `over`
// replaced whole when it is a copy of the same kind there, else a free name for `intended` at
// `kept`; its note first, so that a kill between the renames never leaves a copy that does not
// say where it belongs, and the name it takes written down before, so that the next start can
// finish what a kill cut short. `holdIt`: held for this process. The caller holds naming().
// The path it took, or empty.
QString takeName(const QString& folder, const QString& stem, const QString& staged, const QString& over,
                 const QString& intended, const QDateTime& kept, bool holdIt) {
  const QString note = stem + kNoteSuffix;
  const QString extension = fileExtension(QFileInfo(staged).fileName());
  const bool replacing = !over.isEmpty() && QFileInfo(over).absolutePath() == folder && entryThere(over) &&
                         sameKind(over, staged);
  for (int n = replacing ? 0 : 1; n < 1000; ++n) {
    const QString target =
        n == 0 ? over : folder + QLatin1Char('/') + recoveryName(intended, kept, n, extension);
    if (n > 0 && (entryThere(target) || entryThere(noteOf(target)))) continue;
    writeSmallFile(stem + kForSuffix, QFileInfo(target).fileName().toUtf8());
    // Held before anything of it is there: another start leaves it alone.
    if (holdIt) hold(target);
    save_steps::runHook();
    if (std::rename(QFile::encodeName(note).constData(), QFile::encodeName(noteOf(target)).constData()) !=
        0) {
      if (holdIt && n > 0) letGo(target);
      break;
    }
    if (putInPlace(staged, target, n == 0)) {
      save_steps::runHook();
      QFile::remove(stem + kForSuffix);
      return target;
    }
    const int error = errno;
    // The note goes back aside for the next name (another instance took this one meanwhile).
    std::rename(QFile::encodeName(noteOf(target)).constData(), QFile::encodeName(note).constData());
    if (holdIt && n > 0) letGo(target);
    if (n > 0 && error != EEXIST) break;
  }
  QFile::remove(stem + kForSuffix);
  return {};
}

// A plain RTF file written to its end: "{\rtf", and its first group closed by its last
// character (blanks after it aside). The writers write no raw binary data, so every brace
// not escaped counts.
bool wholeRtfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  if (!data.startsWith("{\\rtf")) return false;
  qsizetype end = data.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(data[end - 1]))) --end;
  int depth = 0;
  for (qsizetype i = 0; i < end; ++i) {
    const char c = data[i];
    if (c == '\\') {
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i == end - 1;
    }
  }
  return false;
}

// A copy a kill cut short after its last byte was written but before its writer put it under
// its staged name is left as the writer's temporary beside its note. It is taken as that copy
// when it is a whole RTF file and the only one of its kind, beside the only note whose copy
// is missing (a package's temporary has its own note of its name once it is whole).
void claimWholeTemporary(const QString& staging) {
  const QDir dir(staging);
  QStringList temporaries;
  for (const QString& name : dir.entryList({QStringLiteral(".saving-*")}, QDir::Files | QDir::Hidden))
    if (name.count(QLatin1Char('.')) == 1) temporaries << name;  // not a ".target" or ".old"
  if (temporaries.size() != 1) return;
  QStringList waiting;
  for (const QString& note : dir.entryList({QStringLiteral("*") + kNoteSuffix}, QDir::Files | QDir::Hidden)) {
    const QString stem = note.left(note.size() - kNoteSuffix.size());
    bool number = false;
    stem.toULongLong(&number);
    if (number && dir.entryList({stem + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden)
                      .filter(QRegularExpression(QStringLiteral("^\\d+\\.rtfd?$")))
                      .isEmpty())
      waiting << stem;
  }
  const QString temporary = staging + QLatin1Char('/') + temporaries.first();
  if (waiting.size() != 1 || !wholeRtfFile(temporary)) return;
  const QString staged = staging + QLatin1Char('/') + waiting.first() + QStringLiteral(".rtf");
  save_steps::runHook();
  std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(staged).constData());
}

// Finishes what the views of processes that ended left being written in `folder`'s staging
// folders: a copy whose renames into place were under way takes its name, a whole copy still
// wanted (its note there) takes one, and all else goes with the folder. `own`: this process's
// folder too (one that ended before under the same number left it).
void settleStaging(const QString& folder, bool own) {
  const QString mine = kStagingPrefix + QString::number(::getpid());
  const QStringList names = QDir(folder).entryList({kStagingPrefix + QLatin1Char('*')},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    bool numeric = false;
    const qint64 pid = name.mid(kStagingPrefix.size()).toLongLong(&numeric);
    if (!numeric || pid <= 0 || pid > 0x7fffffff) continue;
    const QString staging = folder + QLatin1Char('/') + name;
    const bool alive = name == mine ? !own : (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    if (alive || QFileInfo(staging).isSymLink()) continue;
    // A copy killed after its last byte keeps its text; a package killed halfway through its
    // own renames is whole or gone first.
    claimWholeTemporary(staging);
    recoverInterruptedSaves(staging);
    const QStringList entries =
        QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
      // The copies themselves: "n.<ext>".
      const qsizetype dot = entry.indexOf(QLatin1Char('.'));
      bool number = false;
      entry.left(dot).toULongLong(&number);
      if (dot <= 0 || !number) continue;
      const QString suffix = entry.mid(dot);
      if (suffix == kNoteSuffix || suffix == kOverSuffix || suffix == kForSuffix ||
          suffix.endsWith(kPartSuffix))
        continue;
      const QString stem = staging + QLatin1Char('/') + entry.left(dot);
      const QString staged = staging + QLatin1Char('/') + entry;
      const std::lock_guard lock(naming());
      if (const QString target = nameIn(folder, stem + kForSuffix); !target.isEmpty()) {
        // Its renames were under way: what is left of them is done.
        save_steps::runHook();
        if (QFileInfo::exists(stem + kNoteSuffix))
          std::rename(QFile::encodeName(stem + kNoteSuffix).constData(),
                      QFile::encodeName(noteOf(target)).constData());
        putInPlace(staged, target, entryThere(target) && sameKind(target, staged));
        continue;
      }
      const Note note = readNoteFile(stem + kNoteSuffix);
      if (!note.there) continue;  // called off, or cut short before it was wanted
      takeName(folder, stem, staged, nameIn(folder, stem + kOverSuffix), note.intended,
               note.kept.isValid() ? note.kept : QDateTime::currentDateTime(), false);
    }
    removeEntry(staging);
  }
}

// This process's staging folder in `folder`, made when missing; each successful call is
// paired with leaveStaging. What ended processes left is finished the first time.
bool readyStaging(const QString& folder, QString* staging, QString* why) {
  const std::lock_guard lock(stagingMutex());
  *staging = folder + QLatin1Char('/') + kStagingPrefix + QString::number(::getpid());
  static std::once_flag settled;
  std::call_once(settled, [&folder] { settleStaging(folder, true); });
  const QByteArray name = QFile::encodeName(*staging);
  // The folder may have gone since it was made, left empty by the last write or copy before.
  int made = ::mkdir(name.constData(), 0700);
  if (made != 0 && errno == ENOENT && QDir().mkpath(folder)) made = ::mkdir(name.constData(), 0700);
  if (made != 0 && errno != EEXIST) {
    *why = QStringLiteral("%1 could not be made: %2").arg(*staging, systemError(errno));
    return false;
  }
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    *why = QStringLiteral("%1 is not a folder of this user's.").arg(*staging);
    return false;
  }
  ++stagingUsers;
  return true;
}

void leaveStaging(const QString& staging) {
  const std::lock_guard lock(stagingMutex());
  if (--stagingUsers == 0) {
    ::rmdir(QFile::encodeName(staging).constData());
    dropEmptyRecoveryFolder();
  }
}

// Writes the copy and its note into one folder.
Recovery keepIn(const QString& folder, const QString& intended,
                const std::function<WriteResult(const QString&)>& write, const QDateTime& now,
                RecoveryReason reason, const QString& extension, int side, const QString& what = {}) {
  Recovery result;
  const RecoveryFolderInUse inUse;
  if (!readyFolder(folder, &result.error)) return result;
  std::lock_guard lock(naming());
  QString copy;
  for (int n = 1; copy.isEmpty() || entryThere(copy); ++n)
    copy = folder + QLatin1Char('/') + recoveryName(intended, now, n, extension);
  // Held before anything of it is there: another start sees a note without its copy, or a
  // copy halfway, as work under way.
  hold(copy);
  // The note first: a process killed in between leaves a hidden note, never a copy that does
  // not say where it belonged. Without a note the copy still stands, under its own name.
  writeNote(copy, intended, now, reason, side, what);
  const WriteResult written = write(copy);
  if (!written) {
    QFile::remove(noteOf(copy));
    letGo(copy);
    result.error = written.error;
    return result;
  }
  result.ok = true;
  result.path = copy;
  return result;
}

// The folders whose copies are offered: what lies in a spare folder someone else could have
// made is not.
QStringList trustedFolders() {
  QStringList trusted;
  for (const QString& path : recoveryFolders()) {
    QString why;
    if (path != paths::recovered() && (!QFileInfo(path).isDir() || !privateParentOf(path, false, &why)))
      continue;
    trusted << path;
  }
  return trusted;
}

}  // namespace

QString recoveryName(const QString& intended, const QDateTime& now, int number, const QString& extension) {
  const QString name = QFileInfo(intended).fileName();
  const QString ext = extension.isEmpty() ? fileExtension(name) : extension;
  // A new memo is named after its first line, blanks and all; its copy's name is trimmed, and a
  // leading "." would hide the copy from the offer and from the user.
  QString stem = (ext.isEmpty() ? name : withoutExtension(name));
  // Nor does a line end of the document's name split the copy's name where it is listed.
  stem.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  stem = stem.trimmed();
  for (qsizetype i = 0; i < stem.size() && stem[i] == QLatin1Char('.'); ++i) stem[i] = QLatin1Char('_');
  if (stem.isEmpty()) stem = QStringLiteral("Untitled");
  QString tail = QStringLiteral(" (recovered ") + now.toString(kTimeFormat);
  if (number > 1) tail += QStringLiteral(" %1").arg(number);
  tail += QLatin1Char(')');
  if (!ext.isEmpty()) tail += QLatin1Char('.') + ext;
  // The note's name adds its prefix and suffix to the copy's.
  const int room = kLongestFileName - static_cast<int>((kNotePrefix + kNoteSuffix).toUtf8().size());
  return fitFileName(stem, tail, room);
}

namespace {

// Each owner that kept a copy this session, by a number of its own: one that goes away leaves
// its copies under a number no later owner at its address takes. Null is the document's own.
std::map<const void*, quint64>& ownerSerials() {
  static std::map<const void*, quint64> serials;
  return serials;
}

quint64 serialOf(const void* owner) {
  static quint64 last = 0;
  if (!owner) return 0;
  auto& serials = ownerSerials();
  const auto it = serials.find(owner);
  return it != serials.end() ? it->second : (serials[owner] = ++last);
}

QString sessionKey(const QString& intended, quint64 serial) {
  return documentKey(intended) + QLatin1Char('\n') + QString::number(serial);
}

// Which of the owners that kept a copy of the document this session `serial` is, from 1.
int sideOf(const QString& intended, quint64 serial) {
  static std::map<QString, std::vector<quint64>> sides;
  std::vector<quint64>& owners = sides[documentKey(intended)];
  const auto it = std::find(owners.begin(), owners.end(), serial);
  if (it != owners.end()) return static_cast<int>(it - owners.begin()) + 1;
  owners.push_back(serial);
  return static_cast<int>(owners.size());
}

void dropSessionCopy(const QString& key) {
  auto& copies = sessionCopies();
  const auto it = copies.find(key);
  if (it == copies.end()) return;
  removeEntry(it->second);
  QFile::remove(noteOf(it->second));
  letGo(it->second);
  copies.erase(it);
}

}  // namespace

Recovery keepInRecovery(const QString& intended, const std::function<WriteResult(const QString&)>& write,
                        const QDateTime& now, RecoveryReason reason, const QString& extension,
                        const void* owner) {
  const quint64 serial = serialOf(owner);
  const int side = sideOf(intended, serial);
  // The recovery folder may be on the disk that is full; a spare folder on another file system
  // takes the edit then.
  QStringList reasons;
  for (const QString& folder : recoveryFolders()) {
    Recovery kept = keepIn(folder, intended, write, now, reason, extension, side);
    if (!kept.ok) {
      reasons << kept.error;
      continue;
    }
    const QString key = sessionKey(intended, serial);
    auto& copies = sessionCopies();
    if (const auto it = copies.find(key); it != copies.end() && it->second != kept.path) dropSessionCopy(key);
    copies[key] = kept.path;
    noteEditKept(documentKey(intended));
    return kept;
  }
  Recovery failed;
  failed.error = reasons.join(QStringLiteral("; "));
  noteLostEdit(documentKey(intended));
  return failed;
}

void forgetRecovery(const QString& intended, const void* owner) {
  noteEditKept(documentKey(intended));
  // The view's own copy, and one kept for the document by no view in particular; another
  // view's copy holds words this save did not write.
  dropSessionCopy(sessionKey(intended, serialOf(owner)));
  if (owner) dropSessionCopy(sessionKey(intended, 0));
}

void letRecoveryOwnerGo(const void* owner) { ownerSerials().erase(owner); }

QString CopyInProgress::callOff() {
  const std::lock_guard lock(mutex_);
  off_.store(true);
  // Not wanted any more: should the process end before the copy's thread, the next start
  // finds nothing of it to finish.
  for (const QString& file : wanted_) QFile::remove(file);
  wanted_.clear();
  return placed_;
}

Recovery writeRecoveryCopy(const QString& intended, const QString& copy, const QString& extension,
                           const std::function<WriteResult(const QString&)>& write, CopyInProgress* progress,
                           const QDateTime& now, const QString& what) {
  Recovery result;
  // The recovery folder alone, unless it is a link: then the first spare folder that takes it.
  QString folder = paths::recovered();
  if (linkedFolder(folder)) {
    sayLinkedOnce(folder);
    for (const QString& spare : recoveryFolders())
      if (!linkedFolder(spare) && readyFolder(spare, &result.error)) {
        folder = spare;
        break;
      }
  }
  QString staging;
  if (!readyFolder(folder, &result.error) || !readyStaging(folder, &staging, &result.error)) return result;
  const struct Leave {
    const QString& staging;
    ~Leave() { leaveStaging(staging); }
  } leave{staging};
  static std::atomic<quint64> counter{0};
  const QString stem = staging + QLatin1Char('/') + QString::number(++counter);
  const QString staged = stem + QLatin1Char('.') + extension;
  const QString note = stem + kNoteSuffix;
  const auto dropStaged = [&] {
    save_steps::runHook();
    removeEntry(staged);
    for (const QString& suffix : {kNoteSuffix, kOverSuffix, kForSuffix, kNoteSuffix + kPartSuffix})
      QFile::remove(stem + suffix);
  };
  const auto calledOff = [&] {
    dropStaged();
    result.error = QStringLiteral("The copy was called off.");
    return result;
  };
  if (progress && progress->calledOff()) return calledOff();
  // Found at a start, a view's copy tells of an end that came before the save.
  constexpr RecoveryReason reason = RecoveryReason::Unsaved;
  // Its note first, aside: a copy with its note is wanted, and the next start finishes one a
  // kill left whole. The note takes its name under the gate, so that a copy called off has
  // none from then on.
  const QString part = note + kPartSuffix;
  WriteResult noted = writeFileAtomically(part, noteText(intended, now, reason, 1, what));
  if (noted && !copy.isEmpty())
    noted = writeFileAtomically(stem + kOverSuffix, QFileInfo(copy).fileName().toUtf8());
  if (!noted) {
    dropStaged();
    result.error = noted.error;
    return result;
  }
  {
    std::unique_lock<std::mutex> gate;
    if (progress) gate = std::unique_lock(progress->mutex_);
    if (progress && progress->off_.load()) {
      gate.unlock();
      return calledOff();
    }
    save_steps::runHook();
    std::rename(QFile::encodeName(part).constData(), QFile::encodeName(note).constData());
    if (progress) progress->wanted_ = {note, stem + kOverSuffix};
  }
  if (const WriteResult written = write(staged); !written) {
    dropStaged();
    result.error = written.error;
    return result;
  }
  {
    // The names are taken under the gate: once the copy is called off, nothing takes one.
    std::unique_lock<std::mutex> gate;
    if (progress) gate = std::unique_lock(progress->mutex_);
    if (progress && progress->off_.load()) {
      gate.unlock();
      return calledOff();
    }
    const std::lock_guard lock(naming());
    result.path = takeName(folder, stem, staged, copy, intended, now, true);
    if (progress) {
      progress->placed_ = result.path;
      progress->wanted_.clear();
    }
  }
  dropStaged();  // nothing, or the old package set aside by the exchange
  if (result.path.isEmpty()) {
    result.error = QStringLiteral("The copy could not take its name in %1.").arg(folder);
    return result;
  }
  syncFolder(folder);
  result.ok = true;
  return result;
}

void removeRecoveryCopy(const QString& copy) {
  if (copy.isEmpty()) return;
  if (linkedFolder(QFileInfo(copy).absolutePath())) {
    sayLinkedOnce(QFileInfo(copy).absolutePath());
    letGo(copy);
    return;
  }
  removeEntry(copy);
  QFile::remove(noteOf(copy));
  letGo(copy);
  // The recovery folder left empty goes, unless something is being written into it.
  if (QFileInfo(copy).absolutePath() != paths::recovered()) return;
  const std::lock_guard lock(stagingMutex());
  if (stagingUsers == 0) dropEmptyRecoveryFolder();
}

QList<RecoveredEdit> recoveredEdits() {
  QList<RecoveredEdit> edits;
  for (const QString& path : trustedFolders()) {
    const QDir folder(path);
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                       QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
      RecoveredEdit edit;
      edit.path = entry.absoluteFilePath();
      edit.kept = entry.lastModified();
      const Note note = readNote(edit.path);
      edit.intended = note.intended;
      if (note.kept.isValid()) edit.kept = note.kept;
      edit.reason = note.reason;
      edit.taken = note.taken;
      edit.side = note.side;
      edit.what = note.what;
      edits << edit;
    }
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const RecoveredEdit& a, const RecoveredEdit& b) { return a.kept < b.kept; });
  return edits;
}

void settleRecoveryFolders() {
  const QStringList held = heldByTheLiving(heldRecords());
  for (const QString& folder : trustedFolders()) {
    if (!QFileInfo(folder).isDir()) continue;
    if (linkedFolder(folder)) {
      sayLinkedOnce(folder);
      continue;
    }
    // What views of processes that ended were writing aside: finished or gone.
    settleStaging(folder, false);
    // A copy killed while it was written: a whole one (its temporary with the note of its
    // name) takes its place, anything less goes; temporaries of living writers stay.
    recoverInterruptedSaves(folder);
    // A note whose copy never came (killed before it was written, or rolled back just now) or
    // went by hand, unless a living process is about to write that copy.
    const QStringList notes =
        QDir(folder).entryList({kNotePrefix + u'*' + kNoteSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& note : notes) {
      const QString name =
          note.mid(kNotePrefix.size(), note.size() - kNotePrefix.size() - kNoteSuffix.size());
      if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) continue;  // not a copy's note
      const QString copy = folder + QLatin1Char('/') + name;
      if (entryThere(copy) || held.contains(copy)) continue;
      QFile::remove(folder + QLatin1Char('/') + note);
    }
  }
}

// What other living processes hold: this one's own copies are offered to itself, as a start
// that follows an end within one process (and its tests) finds them.
static QStringList heldByOthers() {
  QStringList held = heldByTheLiving(heldRecords());
  std::lock_guard lock(holdingMutex());
  held.removeIf([](const QString& path) { return holding().count(path) > 0 || claims().count(path) > 0; });
  return held;
}

void dropHoldsAtEnd() {
  std::lock_guard lock(holdingMutex());
  holding().clear();
  for (auto& [path, claim] : claims()) claim.record.reset();
}

bool heldByAnotherProcess(const QString& path) { return heldByOthers().contains(path); }

QList<RecoveredEdit> recoveredEditsToOffer() {
  const OfferingLock offering;
  settleRecoveryFolders();
  const QStringList held = heldByOthers();
  QList<RecoveredEdit> offered;
  // document key and the view that kept it -> its entry in `offered`
  std::map<std::pair<QString, int>, qsizetype> newestOf;
  // Times in the notes are whole seconds: copies of one second are told apart by their files.
  const auto newer = [](const RecoveredEdit& a, const RecoveredEdit& b) {
    return a.kept != b.kept ? a.kept > b.kept
                            : QFileInfo(a.path).lastModified() > QFileInfo(b.path).lastModified();
  };
  for (const RecoveredEdit& edit : recoveredEdits()) {
    // A copy whose note is gone has no document to be told apart from.
    if (edit.intended.isEmpty()) {
      offered << edit;
      continue;
    }
    const std::pair<QString, int> key{documentKey(edit.intended), edit.side};
    const auto it = newestOf.find(key);
    if (it == newestOf.end()) {
      newestOf[key] = offered.size();
      offered << edit;
      continue;
    }
    RecoveredEdit& kept = offered[it->second];
    if (newer(edit, kept)) {
      QStringList older = kept.older;
      older << kept.path;
      kept = edit;
      kept.older = older;
    } else {
      kept.older << edit.path;
    }
  }
  // Another living process holds its copies (it saves or keeps them at its end): neither they,
  // nor what is older, is offered. A copy an earlier version marked taken is: its text stands
  // in no document.
  offered.removeIf([&held](const RecoveredEdit& edit) { return held.contains(edit.path); });
  std::stable_sort(offered.begin(), offered.end(),
                   [](const RecoveredEdit& a, const RecoveredEdit& b) { return a.kept < b.kept; });
  // Held before the lock goes: another start sees them as this one's.
  for (RecoveredEdit& edit : offered) edit.held = std::make_shared<RecoveredEditHold>(edit.path);
  return offered;
}

bool isRecoveredEdit(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (info.fileName().startsWith(QLatin1Char('.')) || !entryThere(path)) return false;
  return recoveryFolders().contains(info.absolutePath());
}

RecoveredEditHold::RecoveredEditHold(const QString& copy) : path_(copy) {
  const Note note = readNote(copy);
  intended_ = note.intended;
  kept_ = note.kept;
  reason_ = note.reason;
  what_ = note.what;
  std::lock_guard lock(holdingMutex());
  Claim& claim = claims()[copy];
  if (claim.holds++ == 0) claim.record = std::make_unique<HeldPath>(heldRecords(), copy);
}

RecoveredEditHold::~RecoveredEditHold() {
  std::lock_guard lock(holdingMutex());
  const auto it = claims().find(path_);
  if (it != claims().end() && --it->second.holds <= 0) claims().erase(it);
}

bool RecoveredEditHold::gone() const { return !entryThere(path_); }

Recovery keepInPlaceOfGoneCopy(const RecoveredEditHold& gone,
                               const std::function<WriteResult(const QString&)>& write) {
  const QString intended = gone.intended().isEmpty() ? gone.path() : gone.intended();
  const QString extension = fileExtension(QFileInfo(gone.path()).fileName());
  // What the copy was kept for still holds of the text typed into it.
  const RecoveryReason reason =
      gone.reason() == RecoveryReason::Unknown ? RecoveryReason::Unsaved : gone.reason();
  QStringList reasons;
  for (const QString& folder : recoveryFolders()) {
    Recovery kept =
        keepIn(folder, intended, write, QDateTime::currentDateTime(), reason, extension, 1, gone.what());
    if (kept.ok) return kept;
    reasons << kept.error;
  }
  Recovery failed;
  failed.error = reasons.join(QStringLiteral("; "));
  return failed;
}

WriteResult moveRecoveredEdit(const RecoveredEdit& edit, const QString& destination) {
  // Another running Pravella keeps it: it is that one's to save or keep.
  if (heldByAnotherProcess(edit.path))
    return failure(
        QStringLiteral("%1 is kept by another Pravella that is running; it stays there.").arg(edit.path));
  if (entryThere(destination))
    return failure(QStringLiteral("\"%1\" already exists.").arg(QFileInfo(destination).fileName()));
  if (const QString folder = QFileInfo(edit.path).absolutePath(); linkedFolder(folder)) {
    // Nothing goes out of a linked folder: the copy is copied and stays, offered again.
    sayLinkedOnce(folder);
    if (const EntryCopy copied = copyRecursively(edit.path, destination); !copied)
      return failure(
          QStringLiteral("%1 could not be copied to %2: %3").arg(edit.path, destination, copied.reason));
    WriteResult copiedOut;
    copiedOut.ok = true;
    return copiedOut;
  }
  const QByteArray from = QFile::encodeName(edit.path), to = QFile::encodeName(destination);
  if (std::rename(from.constData(), to.constData()) != 0) {
    const int error = errno;
    if (error != EXDEV)
      return failure(
          QStringLiteral("%1 could not be moved to %2: %3").arg(edit.path, destination, systemError(error)));
    // Another file system: copied, and the copy in the recovery folder goes only once that worked.
    if (const EntryCopy copied = copyRecursively(edit.path, destination); !copied)
      return failure(
          QStringLiteral("%1 could not be copied to %2: %3").arg(edit.path, destination, copied.reason));
    removeEntry(edit.path);
  }
  QFile::remove(noteOf(edit.path));
  letGo(edit.path);
  for (auto it = sessionCopies().begin(); it != sessionCopies().end(); ++it) {
    if (it->second == edit.path) {
      sessionCopies().erase(it);
      break;
    }
  }
  WriteResult moved;
  moved.ok = true;
  return moved;
}

}  // namespace pravella
