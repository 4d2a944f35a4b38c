#include "platform/made_folders.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <set>

namespace pravella {

namespace {

// The folders made for work still under way: an end by a signal leaves their owners alive.
std::mutex liveMadeMutex;
std::set<MadeFolders*>& liveMade() {
  static std::set<MadeFolders*> made;
  return made;
}

}  // namespace

MadeFolders::MadeFolders(const QString& folder) {
  QString missing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo::exists(missing) && !QFileInfo(missing).isSymLink()) {
    made_ << missing;
    const QString up = QFileInfo(missing).path();
    if (up == missing) break;
    missing = up;
  }
  ok_ = QDir().mkpath(folder) && QFileInfo(folder).isDir();
  if (!ok_) removeEmpty();
  const std::lock_guard lock(liveMadeMutex);
  liveMade().insert(this);
}

MadeFolders::~MadeFolders() {
  const std::lock_guard lock(liveMadeMutex);
  liveMade().erase(this);
}

void removeEmptyMadeFoldersAtEnd() {
  const std::lock_guard lock(liveMadeMutex);
  for (MadeFolders* made : liveMade()) made->removeEmpty();
}

int MadeFolders::removeEmpty() {
  int removed = 0;
  // rmdir takes only an empty folder: anything put there since keeps it and those above it.
  while (!made_.isEmpty()) {
    const QString folder = made_.first();
    if (QFileInfo::exists(folder)) {
      if (!QDir().rmdir(folder)) break;
      ++removed;
    }
    made_.removeFirst();
  }
  return removed;
}

}  // namespace pravella
