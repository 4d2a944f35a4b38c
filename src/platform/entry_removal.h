#pragma once
// Removing the application's own entries (work folders, staging folders, generations, a module
// or a memo the user deletes) without ever following a symbolic link. A link is removed as a
// link; a folder is walked through descriptors opened with O_NOFOLLOW, so that a link standing
// where a folder was, before the walk or put there during it, is never entered. Nothing a link
// leads to is removed: a work folder the user made a link to another disk is left whole.

#include <QString>

namespace pravella {

// Removes what `path` names: a file, a link or anything else as itself, a real folder with all
// it holds. True when nothing is there any more (also when nothing was); otherwise `why` (when
// given) says what stayed and why.
bool removeOwnEntry(const QString& path, QString* why = nullptr);

// The same for a save's own temporary (the new version written aside, or the old one it
// replaced): a folder inside that its owner made read-only (an attached package copied with its
// modes) is opened for the removal rather than left behind under the temporary's name.
bool removeSaveTemporary(const QString& path, QString* why = nullptr);

// Removes everything inside the real folder `folder` and keeps the folder. A `folder` that is
// a link is refused whole (false, nothing removed). True when it is empty afterwards, or when
// there is no such folder.
bool emptyOwnFolder(const QString& folder, QString* why = nullptr);

}  // namespace pravella
