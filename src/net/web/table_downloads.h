#pragma once
// The download table's fetches without replacing a file the user changed. curl runs in a
// hidden staging folder beside the download folder's files, holding a copy of the file of that
// name (with its time, so that only what is newer is fetched); what it fetched is put in place
// afterwards: over the local file only while that is as this application last put it there,
// else under a free name beside it. A fetch that fails changes nothing.

#include <QString>

#include <memory>

#include "platform/held_paths.h"

namespace pravella::web {

// The application's cache folder of the table downloads: the record of the files they placed.
QString downloadRecords();
// Where the downloads' staging folders are held (".download-" in the download folders), swept
// at the start.
QString stagingRecords();

class TableDownload {
 public:
  // Makes the staging folder in `folder` for a fetch of `url`; `ok()` false when it could not.
  TableDownload(const QString& folder, const QString& url);
  ~TableDownload();
  TableDownload(const TableDownload&) = delete;
  TableDownload& operator=(const TableDownload&) = delete;
  bool ok() const { return !staging_.isEmpty(); }
  // Where curl runs.
  const QString& staging() const { return staging_; }
  // The name the file is fetched as, and whether a copy of the local file of that name lies
  // there (fetched only where the server's is newer).
  const QString& name() const { return name_; }
  bool hasCopy() const { return copySize_ >= 0; }

  struct Outcome {
    bool ok = false;
    QString path;    // the file fetched, where it now is ("" when nothing new came)
    QString status;  // a sentence for the status line; "" when there is nothing to say
  };
  // After curl ended with status 0: puts what it fetched in place.
  Outcome place();

 private:
  QString folder_;
  QString name_;
  QString staging_;
  qint64 copySize_ = -1;
  qint64 copyTime_ = -1;
  std::unique_ptr<HeldFolder> held_;
};

}  // namespace pravella::web
