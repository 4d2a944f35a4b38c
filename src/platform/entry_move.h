#pragma once
// Moving a file, link or folder to a name that is free, on one disk or onto another: a rename
// where the system can, else a copy and the original removed. Whatever goes wrong, one whole
// copy stays: a failed copy is taken away again, and so is the copy of a file whose original
// cannot be removed.

#include <QString>

namespace pravella {

struct EntryMove {
  bool ok = false;
  QString reason;         // the system's reason when !ok, such as "Permission denied"
  bool copyKept = false;  // !ok, yet a whole copy is at the target: a folder only partly removed
};

// Moves `from` to `to`, never over an entry that is there.
EntryMove moveEntry(const QString& from, const QString& to);

// For tests: the next renames fail with `error` (EXDEV: "onto another disk") while it is not 0.
void failRenamesWith(int error);

}  // namespace pravella
