#pragma once
// Edits that could not be written where they belong. A save no one watches (an auto-save, a
// quit, a signal or the session's end) that fails writes the view's text into the recovery
// folder (paths::recovered()) instead, named after the document and the time, with a note of
// where it belonged beside it. When that folder cannot take it either (it is on the disk that
// is full), a spare folder on another file system does (paths::spareRecoveredFolders()). The
// next start says what the folders hold and offers each edit.
//
// On disk, in each folder: the copy "name (recovered yyyy-MM-dd hh.mm.ss).ext" (a file or a
// package folder of any kind: .rtf, .rtfd, .txt, a table's .tbld ...) and its hidden note
// ".<copy's name>.from": where it belonged, when it was written and why, and for a view with
// no file of its own what that view is, one a line (notes of
// earlier versions may end with "taken: <time>": such a copy is not offered). While the process that
// wrote a copy lives, the copy is its own: a record in the held registry (platform/
// held_paths.h, kind "recovery") names it, made before the note, so that another start of the
// application neither offers, moves nor sweeps it; so is a copy a start offers, from the
// moment it decides to, and one a view shows (RecoveredEditHold). Copies are written through the atomic
// writers: what a kill leaves halfway (".saving-<pid>-…" temporaries, a note without its
// copy) is completed or rolled back at the next start before anything is offered. A view's
// own copy (writeRecoveryCopy) is written whole in the hidden folder ".writing-<pid>" of its
// process first ("n.ext", its note "n.from" while the copy is wanted, "n.over" naming the copy
// it replaces, "n.for" the name it takes once its renames are under way) and then renamed into
// place, note first. That folder goes once the process's copies are written; one a dead
// process left is finished at the next start (a copy still wanted and whole takes its name,
// one whose renames were under way finishes them) and then goes. A recovery folder that is a
// symbolic link is read and offered from, but nothing is written, settled or removed through
// it: new copies go to a spare folder, and a copy in it that is saved or moved is copied and
// stays, offered again.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/atomic_file.h"

namespace pravella {

// Why a copy is in the recovery folder.
enum class RecoveryReason {
  Unknown,     // a note without the reason (written before notes said it), or none at all
  Unsaved,     // a view's copy of its unsaved edits: found at a start, the application ended
               // (a kill, a crash, an end cut short) before they were saved
  FailedSave,  // a save that no one watched failed: the edit could not be saved where it belongs
  Trashed,     // the document went to the Trash while a view held unsaved edits of it
};

class RecoveredEditHold;

struct RecoveredEdit {
  QString path;      // the copy in the recovery folder
  QString intended;  // where it belonged (empty when its note is gone)
  QDateTime kept;    // when it was written there
  RecoveryReason reason = RecoveryReason::Unknown;
  bool taken = false;  // its note says an earlier version marked it taken (it is offered all the same)
  // Which of one session's views of the document kept it (1: the first, or the only one); the
  // newest copy of each is offered.
  int side = 1;
  // What a view with no file of its own is ("the mail body"), as its copy's note says; empty for
  // a document. Its `intended` is only where a save of the copy goes.
  QString what;
  // Older copies of the same document, left where they are (recoveredEditsToOffer).
  QStringList older;
  // This process's hold on an offered copy (recoveredEditsToOffer): it lasts as long as a copy
  // of this edit does.
  std::shared_ptr<RecoveredEditHold> held;
};

// A running instance's hold on a copy it offers or shows: while one lives, another start of
// the application neither offers, moves nor sweeps the copy. It is a record in the held
// registry, which goes with the process however it ends: a copy whose holder died is offered
// again at the next start. Holds of one path in this process share one record. The note is
// read when the hold begins, so that what the copy was kept for is known should another
// program move or remove it meanwhile. GUI thread.
class RecoveredEditHold {
 public:
  explicit RecoveredEditHold(const QString& copy);
  ~RecoveredEditHold();
  RecoveredEditHold(const RecoveredEditHold&) = delete;
  RecoveredEditHold& operator=(const RecoveredEditHold&) = delete;

  const QString& path() const { return path_; }
  // What the note said when the hold began (empty or invalid when it said nothing).
  const QString& intended() const { return intended_; }
  const QDateTime& kept() const { return kept_; }
  RecoveryReason reason() const { return reason_; }
  const QString& what() const { return what_; }
  // The copy is no longer where it was held: another program moved or removed it.
  bool gone() const;

 private:
  QString path_;
  QString intended_;
  QDateTime kept_;
  RecoveryReason reason_ = RecoveryReason::Unknown;
  QString what_;
};

// Writes a copy of a view's text with `write` into the first recovery folder that takes it,
// named after `intended` and `now`; this process's earlier copy of the same document by the same
// `owner` goes once the new one is there. The path of the copy, or why no folder took it.
// `owner` tells the views of one document apart, so that each view's latest words stay (null: a
// copy of the document kept by no view in particular).
struct Recovery {
  bool ok = false;
  QString path;
  QString error;
};
// `extension` names the kind `write` makes when it is not the intended document's (a package
// written for a plain .rtf document); empty: the intended document's.
Recovery keepInRecovery(const QString& intended, const std::function<WriteResult(const QString&)>& write,
                        const QDateTime& now = QDateTime::currentDateTime(),
                        RecoveryReason reason = RecoveryReason::FailedSave, const QString& extension = {},
                        const void* owner = nullptr);

// `intended` was saved where it belongs: this process's copy of it is no longer needed.
// `owner`'s copy goes, and one kept by no view in particular.
void forgetRecovery(const QString& intended, const void* owner = nullptr);
// `owner` is going away: its copies stay, and no later owner replaces or forgets them.
void letRecoveryOwnerGo(const void* owner);

// A copy a view keeps of its own (editors/edit_journal.h), being written on a thread of its
// own; the view may call it off at any moment (a save covered the text, or a newer copy took
// its place) without waiting for it. The copy is written aside, in a hidden folder of this
// process inside the recovery folder, and takes its name there only in its last step, note
// first: one called off before that step never appears, not even after a kill, while one a
// kill cuts short that was still wanted is finished at the next start.
class CopyInProgress {
 public:
  // From the moment this returns the copy takes no name. The path it took before, if it did
  // (the caller removes it when it is not wanted). Any thread; waits for no more than a rename.
  QString callOff();
  // For a long write to stop early. Any thread.
  bool calledOff() const { return off_.load(); }

 private:
  friend Recovery writeRecoveryCopy(const QString&, const QString&, const QString&,
                                    const std::function<WriteResult(const QString&)>&, CopyInProgress*,
                                    const QDateTime&, const QString&);
  std::mutex mutex_;  // held while the copy or its note take their names
  std::atomic<bool> off_{false};
  QString placed_;
  QStringList wanted_;  // what says the copy is wanted, aside: removed when it is called off
};

// Writes such a copy of `intended`'s text with `write` into the recovery folder alone, as a
// file or package with the extension `extension`: `copy` (the view's earlier one) replaced
// whole when given and of that kind, a new name otherwise. `what` names a view with no file of
// its own (RecoveredEdit::what). Any thread.
Recovery writeRecoveryCopy(const QString& intended, const QString& copy, const QString& extension,
                           const std::function<WriteResult(const QString&)>& write,
                           CopyInProgress* progress = nullptr,
                           const QDateTime& now = QDateTime::currentDateTime(), const QString& what = {});
// Removes such a copy and its note.
void removeRecoveryCopy(const QString& copy);

// The name of the copy: "name (recovered yyyy-MM-dd hh.mm.ss).ext", shortened to fit with its
// note's name, with a number when that name is taken. The name is trimmed and never begins
// with ".", so that the copy is never hidden. The extension is `intended`'s unless `extension`
// is given.
QString recoveryName(const QString& intended, const QDateTime& now, int number = 1,
                     const QString& extension = {});

// What the recovery folders hold, oldest first.
QList<RecoveredEdit> recoveredEdits();

// Puts the recovery folders in order as a start does with the diary: a copy whose writing was
// killed is completed (when it was whole) or rolled back, and notes whose copy is gone go.
// What a living process is writing or holds is left alone.
void settleRecoveryFolders();

// The process ends without taking its objects apart (std::_Exit): the records of the copies it
// holds or wrote go now, as they would with the holds. The copies stay, offered at the next start.
void dropHoldsAtEnd();

// Whether another living process holds the copy at `path` (a start of the application that
// still runs): it is that one's to save or keep.
bool heldByAnotherProcess(const QString& path);

// What the next start offers, oldest first, once the folders are settled: of the copies of
// one document (a view's copy of its unsaved edits and a failed save's, or copies from several
// sessions) only the newest, with the others named in `older`. Taking an older one after it
// would put older text where the newer went; the older files stay in the folder, offered once
// the newest is gone. Nothing is offered of a document whose newest copy another living
// process holds (another start of the application, still running). Each
// offered copy is held (RecoveredEdit::held) from here on; the folders are settled and the
// copies taken in hand under one lock of the registry, so that of two starts at once only one
// offers a copy.
QList<RecoveredEdit> recoveredEditsToOffer();

// Whether `path` is a copy in one of the recovery folders.
bool isRecoveredEdit(const QString& path);

// Moves a recovered edit to `destination` (never over something there) and drops its note.
WriteResult moveRecoveredEdit(const RecoveredEdit& edit, const QString& destination);

// A view's text that belonged in the copy `gone` held, which another program moved or removed:
// written with `write` as a new copy in the recovery folders, its note whole (where the copy
// belonged, now, and why the copy was kept), offered at the next start. It is not one of this process's
// copies of that document: a save of the document does not remove it.
Recovery keepInPlaceOfGoneCopy(const RecoveredEditHold& gone,
                               const std::function<WriteResult(const QString&)>& write);

}  // namespace pravella
