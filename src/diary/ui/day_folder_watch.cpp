#include "diary/ui/day_folder_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace pravella {

DayFolderWatch::DayFolderWatch(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
  // A move of many documents comes as many events: one look at the folder after them.
  settle_.setSingleShot(true);
  settle_.setInterval(0);
  connect(&settle_, &QTimer::timeout, this, [this] {
    rearm();  // the folder may have gone or come meanwhile
    emit changed();
  });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

void DayFolderWatch::watch(const QString& folder) {
  folder_ = folder;
  rearm();
}

void DayFolderWatch::rearm() {
  // The folder itself, for what happens in it, and the nearest folder above it that exists,
  // which sees the day's folder moved away, deleted or made (a watch on a folder is not told
  // when that folder is renamed).
  QStringList targets;
  const QString day = QDir::cleanPath(folder_);
  if (QFileInfo(day).isDir()) targets << day;
  QString up = day;
  for (;;) {
    const QString next = QFileInfo(up).path();
    if (next == up || next.isEmpty()) break;
    up = next;
    if (QFileInfo(up).isDir()) {
      targets << up;
      break;
    }
  }
  QStringList watched = watcher_->directories();
  watched.sort();
  targets.sort();
  if (watched == targets) return;
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  if (!targets.isEmpty()) watcher_->addPaths(targets);
}

}  // namespace pravella
