#pragma once
// The picture form's fetches (wget -r -A .gif,.JPG,.jpg). wget itself would write among the
// folder's pictures and, for a name already taken, save the new picture as "name.jpg.1", which
// its own accept filter then deletes: the picture would be lost without a word. So wget runs in
// a hidden staging folder inside the picture folder, keeping the site's folders there (two
// pictures of one name from two places both come), and afterwards each picture goes into the
// picture folder itself: under its own name where that is free, not at all where a picture of
// the same contents is there already, else under a free name ("name-2.jpg").

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "net/web/url_lists.h"
#include "platform/held_paths.h"

namespace pravella::web {

class PictureDownload {
 public:
  // Makes the staging folder in `folder`; `ok()` false when it could not.
  explicit PictureDownload(const QString& folder);
  bool ok() const { return staging_->ok(); }
  // Where wget runs.
  const QString& staging() const { return staging_->path(); }

  struct Outcome {
    QStringList added;    // the names taken in the folder, in the order they were put there
    QStringList renamed;  // of those, "new (taken)" for each that went under a free name
    int same = 0;         // pictures that were there already with the same contents
    QString error;        // the first picture the system refused to move, and why
    int left = 0;         // pictures not placed: the placing was stopped before them
    // One sentence for the status line.
    QString status(const QString& folderName) const;
  };
  // Puts what wget fetched into the folder (only the pictures of the accept list; its other
  // files go with the staging folder), one picture at a time: before each, `next(done, of)`
  // hears how far it is, and stops it by answering false. Each picture is moved whole or not
  // at all; those not placed go with the staging folder. Any thread.
  using Next = std::function<bool(int done, int of)>;
  Outcome place(const Next& next = {});

 private:
  QString folder_;
  std::unique_ptr<HeldFolder> staging_;
};

}  // namespace pravella::web
