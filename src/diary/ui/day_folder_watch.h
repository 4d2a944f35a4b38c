#pragma once
// Watches the folder of the day the list shows, so that the list follows what any view or
// program does to it: documents added, renamed or removed, the folder itself moved or deleted,
// or made again. The nearest folder above it that exists is watched too: it tells when the
// day's folder goes or comes.

#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

namespace pravella {

class DayFolderWatch : public QObject {
  Q_OBJECT

 public:
  explicit DayFolderWatch(QObject* parent = nullptr);

  // Watches `folder` from now on, in place of what was watched before.
  void watch(const QString& folder);
  const QString& folder() const { return folder_; }

 signals:
  // Something changed in or around the watched day folder; several changes at once are told
  // once, after the events that carried them.
  void changed();

 private:
  void rearm();

  QFileSystemWatcher* watcher_;
  QTimer settle_;
  QString folder_;
};

}  // namespace pravella
