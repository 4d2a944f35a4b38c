#pragma once
// Folders made for a piece of work that must leave nothing behind when it fails: the folder
// with the missing folders above it, made at once, and afterwards those of them that are empty
// taken away again, deepest first. What anything else put into them in the meantime keeps them.

#include <QString>
#include <QStringList>

namespace pravella {

class MadeFolders {
 public:
  // Makes `folder` and the folders above it that are missing; `ok()` false when it could not
  // (what it made of them is taken away again).
  explicit MadeFolders(const QString& folder);
  ~MadeFolders();
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  bool ok() const { return ok_; }
  // True when the folder was not there before.
  bool madeAny() const { return !made_.isEmpty(); }
  // Removes the folders it made that are empty now, deepest first, stopping at the first that
  // is not; the number removed.
  int removeEmpty();

 private:
  QStringList made_;  // deepest first
  bool ok_ = false;
};

// For an end that does not take the windows apart (the owners of work under way are never
// destroyed): removes the folders made by every MadeFolders that still lives and are empty now.
// Called once no child writes into them and their staging folders are gone.
void removeEmptyMadeFoldersAtEnd();

}  // namespace pravella
