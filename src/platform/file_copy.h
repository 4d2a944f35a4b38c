#pragma once
// Copies a file, a symbolic link (as a link holding the same text) or a whole folder tree. A
// named pipe, a socket or a device in it is made anew, never opened: a pipe's reader would wait
// for a writer that never comes, and a device may never end. A copy is whole or not there: what
// a failed copy made is taken away again.

#include <QString>

namespace pravella {

struct EntryCopy {
  bool ok = false;
  QString reason;  // when !ok: the entry that failed, by its path, and why
  explicit operator bool() const { return ok; }
};

// Makes `to`, where no entry may be, a copy of `from`, each file with its mode and modification
// time. An entry this process cannot make anew (a device, without the right to make one) is
// refused by name before anything is made.
EntryCopy copyRecursively(const QString& from, const QString& to);

// Why no copy of `from` can be made, found before anything is made (an entry that cannot be
// read, or made anew); empty when a copy can be tried.
QString uncopyableEntry(const QString& from);

}  // namespace pravella
