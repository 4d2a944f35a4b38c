#include "platform/made_folders.h"

#include <QDir>
#include <QFileInfo>

namespace pravella {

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
