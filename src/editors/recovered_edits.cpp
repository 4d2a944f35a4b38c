#include "editors/recovered_edits.h"
#include "platform/end_saves.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "diary/day_documents.h"
#include "editors/open_documents.h"
#include "platform/file_copy.h"
#include "platform/held_paths.h"
#include "platform/paths.h"

namespace pravella {

namespace {

const QString kNotePrefix = QStringLiteral(".");
const QString kNoteSuffix = QStringLiteral(".from");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh.mm.ss");
const QString kReasonKey = QStringLiteral("why: ");
const QString kTakenKey = QStringLiteral("taken: ");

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

// This process's copy of each document, by the document's key.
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

void removeEntry(const QString& path) {
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
    QDir(path).removeRecursively();
  else
    QFile::remove(path);
}

WriteResult failure(const QString& error) {
  WriteResult result;
  result.error = error;
  return result;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

// The note says where the copy belonged, when it was written and why.
QByteArray noteText(const QString& intended, const QDateTime& now, RecoveryReason reason) {
  QByteArray note = intended.toUtf8() + '\n' + now.toString(Qt::ISODate).toUtf8() + '\n';
  if (reason != RecoveryReason::Unknown) note += (kReasonKey + reasonWord(reason)).toUtf8() + '\n';
  return note;
}

void writeNote(const QString& copy, const QString& intended, const QDateTime& now, RecoveryReason reason) {
  writeFileAtomically(noteOf(copy), noteText(intended, now, reason));
}

struct Note {
  bool there = false;
  QString intended;
  QDateTime kept;
  RecoveryReason reason = RecoveryReason::Unknown;
  bool taken = false;
  QByteArray bytes;
};

Note readNote(const QString& copy) {
  Note result;
  QFile note(noteOf(copy));
  if (!note.open(QIODevice::ReadOnly)) return result;
  result.there = true;
  result.bytes = note.read(64 * 1024);
  const QList<QByteArray> lines = result.bytes.split('\n');
  result.intended = QString::fromUtf8(lines.value(0));
  result.kept = QDateTime::fromString(QString::fromUtf8(lines.value(1)), Qt::ISODate);
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QString line = QString::fromUtf8(lines[i]);
    if (line.startsWith(kReasonKey)) result.reason = reasonOf(line.mid(kReasonKey.size()));
    if (line.startsWith(kTakenKey)) result.taken = true;
  }
  return result;
}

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

const QString kStagingPrefix = QStringLiteral(".writing-");

// The copies being written aside: the folder goes when the last of them is done.
std::mutex& stagingMutex() {
  static std::mutex m;
  return m;
}
int stagingUsers = 0;  // under stagingMutex()

// Where this process writes the copies of its views before they take their names: a hidden
// folder of its own in the recovery folder (the same file system, so that one rename puts a
// copy in place), there while copies are being written. What processes that ended left in
// theirs goes the first time. Each successful call is paired with leaveStaging.
bool readyStaging(const QString& folder, QString* staging, QString* why) {
  const std::lock_guard lock(stagingMutex());
  *staging = folder + QLatin1Char('/') + kStagingPrefix + QString::number(::getpid());
  static std::once_flag swept;
  std::call_once(swept, [&folder, own = *staging] {
    const QStringList names = QDir(folder).entryList({kStagingPrefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
      bool numeric = false;
      const qint64 pid = name.mid(kStagingPrefix.size()).toLongLong(&numeric);
      if (!numeric || pid <= 0 || pid > 0x7fffffff) continue;
      const QString path = folder + QLatin1Char('/') + name;
      // A folder of this number is an ended process's whose number this one took.
      const bool alive = path != own && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
      if (!alive && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
    }
  });
  const QByteArray name = QFile::encodeName(*staging);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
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
  if (--stagingUsers == 0) ::rmdir(QFile::encodeName(staging).constData());
}

// Puts `staged` in place of the copy `target` (of the same kind) in one step. A package
// (a folder) is exchanged with the old one, which is left at `staged` to be removed.
bool replaceCopy(const QString& staged, const QString& target) {
  const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
  if (!QFileInfo(staged).isDir()) return std::rename(from.constData(), to.constData()) == 0;
  return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
}

// Writes the copy and its note into one folder.
Recovery keepIn(const QString& folder, const QString& intended,
                const std::function<WriteResult(const QString&)>& write, const QDateTime& now,
                RecoveryReason reason) {
  Recovery result;
  if (!readyFolder(folder, &result.error)) return result;
  std::lock_guard lock(naming());
  QString copy;
  for (int n = 1; copy.isEmpty() || entryThere(copy); ++n)
    copy = folder + QLatin1Char('/') + recoveryName(intended, now, n);
  // Held before anything of it is there: another start sees a note without its copy, or a
  // copy halfway, as work under way.
  hold(copy);
  // The note first: a process killed in between leaves a hidden note, never a copy that does
  // not say where it belonged. Without a note the copy still stands, under its own name.
  writeNote(copy, intended, now, reason);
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
  QString stem = (ext.isEmpty() ? name : withoutExtension(name)).trimmed();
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

Recovery keepInRecovery(const QString& intended, const std::function<WriteResult(const QString&)>& write,
                        const QDateTime& now, RecoveryReason reason) {
  // The recovery folder may be on the disk that is full; a spare folder on another file system
  // takes the edit then.
  QStringList reasons;
  for (const QString& folder : recoveryFolders()) {
    Recovery kept = keepIn(folder, intended, write, now, reason);
    if (!kept.ok) {
      reasons << kept.error;
      continue;
    }
    const QString key = documentKey(intended);
    auto& copies = sessionCopies();
    if (const auto it = copies.find(key); it != copies.end() && it->second != kept.path) {
      removeEntry(it->second);
      QFile::remove(noteOf(it->second));
      letGo(it->second);
    }
    copies[key] = kept.path;
    noteEditKept(key);
    return kept;
  }
  Recovery failed;
  failed.error = reasons.join(QStringLiteral("; "));
  noteLostEdit(documentKey(intended));
  return failed;
}

void forgetRecovery(const QString& intended) {
  noteEditKept(documentKey(intended));
  auto& copies = sessionCopies();
  const auto it = copies.find(documentKey(intended));
  if (it == copies.end()) return;
  removeEntry(it->second);
  QFile::remove(noteOf(it->second));
  letGo(it->second);
  copies.erase(it);
}

QString CopyInProgress::callOff() {
  const std::lock_guard lock(mutex_);
  off_.store(true);
  return placed_;
}

Recovery writeRecoveryCopy(const QString& intended, const QString& copy, const QString& extension,
                           const std::function<WriteResult(const QString&)>& write, CopyInProgress* progress,
                           const QDateTime& now) {
  Recovery result;
  const QString folder = paths::recovered();
  QString staging;
  if (!readyFolder(folder, &result.error) || !readyStaging(folder, &staging, &result.error)) return result;
  const struct Leave {
    const QString& staging;
    ~Leave() { leaveStaging(staging); }
  } leave{staging};
  static std::atomic<quint64> counter{0};
  const QString stem = staging + QLatin1Char('/') + QString::number(++counter);
  const QString staged = stem + QLatin1Char('.') + extension;
  const QString stagedNote = stem + kNoteSuffix;
  const auto dropStaged = [&] {
    removeEntry(staged);
    QFile::remove(stagedNote);
  };
  const QString calledOff = QStringLiteral("The copy was called off.");
  if (progress && progress->calledOff()) {
    result.error = calledOff;
    return result;
  }
  if (const WriteResult written = write(staged); !written) {
    dropStaged();
    result.error = written.error;
    return result;
  }
  // Found at a start, a view's copy tells of an end that came before the save.
  constexpr RecoveryReason reason = RecoveryReason::Unsaved;
  if (const WriteResult noted = writeFileAtomically(stagedNote, noteText(intended, now, reason)); !noted) {
    dropStaged();
    result.error = noted.error;
    return result;
  }
  {
    // The names are taken under the gate: once the copy is called off, nothing takes one.
    std::unique_lock<std::mutex> gate;
    if (progress) gate = std::unique_lock(progress->mutex_);
    if (progress && progress->off_.load()) {
      if (gate.owns_lock()) gate.unlock();
      dropStaged();
      result.error = calledOff;
      return result;
    }
    const std::lock_guard lock(naming());
    // The earlier copy is replaced whole when it is of the same kind; the note goes first, so
    // that a kill between the two renames never leaves a copy that does not say where it belongs.
    if (!copy.isEmpty() && QFileInfo(copy).absolutePath() == folder && entryThere(copy) &&
        fileExtension(QFileInfo(copy).fileName()) == extension &&
        QFileInfo(copy).isDir() == QFileInfo(staged).isDir()) {
      const QByteArray note = QFile::encodeName(noteOf(copy));
      hold(copy);
      if (std::rename(QFile::encodeName(stagedNote).constData(), note.constData()) == 0 &&
          replaceCopy(staged, copy))
        result.path = copy;
    }
    for (int n = 1; result.path.isEmpty() && n < 1000; ++n) {
      const QString candidate = folder + QLatin1Char('/') + recoveryName(intended, now, n, extension);
      if (entryThere(candidate) || entryThere(noteOf(candidate))) continue;
      const QByteArray note = QFile::encodeName(noteOf(candidate));
      if (!QFileInfo::exists(stagedNote)) writeFileAtomically(stagedNote, noteText(intended, now, reason));
      // Held before anything of it is there: another start leaves it alone.
      hold(candidate);
      if (std::rename(QFile::encodeName(stagedNote).constData(), note.constData()) != 0) {
        letGo(candidate);
        break;
      }
      // Another instance may write into the same folder: a name taken meanwhile is left to it.
      const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(candidate);
      int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
      if (renamed != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
        renamed = std::rename(from.constData(), to.constData());  // a file system without it
      if (renamed == 0) {
        result.path = candidate;
        break;
      }
      const int error = errno;
      QFile::remove(noteOf(candidate));
      letGo(candidate);
      if (error != EEXIST) break;
    }
    if (progress) progress->placed_ = result.path;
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
  removeEntry(copy);
  QFile::remove(noteOf(copy));
  letGo(copy);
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
  held.removeIf([](const QString& path) { return holding().count(path) > 0; });
  return held;
}

bool heldByAnotherProcess(const QString& path) { return heldByOthers().contains(path); }

QList<RecoveredEdit> recoveredEditsToOffer() {
  settleRecoveryFolders();
  const QStringList held = heldByOthers();
  QList<RecoveredEdit> offered;
  std::map<QString, qsizetype> newestOf;  // document key -> its entry in `offered`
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
    const QString key = documentKey(edit.intended);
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
  // Another living process holds its copies (it saves or keeps them at its end), and the user
  // has taken a copy in hand: neither, nor what is older than it, is offered.
  offered.removeIf([&held](const RecoveredEdit& edit) { return edit.taken || held.contains(edit.path); });
  std::stable_sort(offered.begin(), offered.end(),
                   [](const RecoveredEdit& a, const RecoveredEdit& b) { return a.kept < b.kept; });
  return offered;
}

bool isRecoveredEdit(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (info.fileName().startsWith(QLatin1Char('.')) || !entryThere(path)) return false;
  return recoveryFolders().contains(info.absolutePath());
}

void markRecoveredEditTaken(const QString& path) {
  if (!isRecoveredEdit(path)) return;
  const Note note = readNote(path);
  if (note.taken) return;
  QByteArray bytes = note.there ? note.bytes : QByteArray("\n\n");
  if (!bytes.endsWith('\n')) bytes += '\n';
  bytes += (kTakenKey + QDateTime::currentDateTime().toString(Qt::ISODate)).toUtf8() + '\n';
  writeFileAtomically(noteOf(path), bytes);
}

WriteResult moveRecoveredEdit(const RecoveredEdit& edit, const QString& destination) {
  // Another running Pravella keeps it: it is that one's to save or keep.
  if (heldByAnotherProcess(edit.path))
    return failure(
        QStringLiteral("%1 is kept by another Pravella that is running; it stays there.").arg(edit.path));
  if (entryThere(destination))
    return failure(QStringLiteral("\"%1\" already exists.").arg(QFileInfo(destination).fileName()));
  const QByteArray from = QFile::encodeName(edit.path), to = QFile::encodeName(destination);
  if (std::rename(from.constData(), to.constData()) != 0) {
    const int error = errno;
    if (error != EXDEV)
      return failure(
          QStringLiteral("%1 could not be moved to %2: %3").arg(edit.path, destination, systemError(error)));
    // Another file system: copied, and the copy in the recovery folder goes only once that worked.
    if (!copyRecursively(edit.path, destination)) {
      removeEntry(destination);
      return failure(QStringLiteral("%1 could not be copied to %2.").arg(edit.path, destination));
    }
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
