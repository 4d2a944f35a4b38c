#pragma once
// Moving a file, link or folder to a name that is free, on one disk or onto another: a rename
// where the system can, else a copy and the original removed. Whatever goes wrong, one whole
// copy stays: a failed copy is taken away again, and so is the copy of a file whose original
// cannot be removed. Removing an entry, without ever following a link, is here too.

#include <QString>

namespace pravella {

struct EntryMove {
  bool ok = false;
  QString reason;         // the system's reason when !ok, such as "Permission denied"
  bool copyKept = false;  // !ok, yet a whole copy is at the target: a folder only partly removed
};

// Moves `from` to `to`, never over an entry that is there.
EntryMove moveEntry(const QString& from, const QString& to);

// Puts `from` in the place of `to` in one step, replacing what is there: for a file whose
// replacement the user agreed to (or that this application put there). False with errno set.
bool moveReplacing(const QString& from, const QString& to);

// Removes a file, a link (never what it leads to) or a folder with all it holds (links in it
// removed as links). True when nothing is at `path` any more.
bool removeEntry(const QString& path);

// Removes the folder `path` only while it is empty (what anything put there keeps it); true
// when it went.
bool removeEmptyFolder(const QString& path);

// For tests: the next renames fail with `error` (EXDEV: "onto another disk") while it is not 0.
void failRenamesWith(int error);

}  // namespace pravella
