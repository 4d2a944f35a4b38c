/*
 * Moves the pictures wget left in a hidden staging folder into the picture folder. The constructor
 * makes that staging folder as a HeldFolder recorded under stagingRecords(), and place() walks it,
 * keeps the accepted picture files in path order, and moves each one unless identical contents
 * already sit under its name or one of its free names. Outcome gathers the counts and names, and
 * status() makes them one line.
 */
#include "net/web/picture_downloads.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/web/table_downloads.h"
#include "platform/free_names.h"

namespace pravella::web {

namespace {

bool accepted(const QString& name) {
  // Suffixes match case-sensitively, and a name that is only the suffix, such as ".jpg", is
  // refused.
  for (const QString& suffix : QString::fromLatin1(kPictureSuffixes).split(QLatin1Char(',')))
    if (name.endsWith(suffix) && name.size() > suffix.size()) return true;
  return false;
}

// Whether `folder` holds the contents of `staged` as `name` or as one of its free names
// ("name-2.jpg", ...), which are looked at as long as they are there.
bool alreadyThere(const QString& staged, const QString& folder, const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // For "cat.tar.jpg" the stem is "cat.tar" and the extension ".jpg", so the second name tried is
  // "cat.tar-2.jpg".
  const QString stem = dot > 0 ? name.left(dot) : name, ext = dot > 0 ? name.mid(dot) : QString();
  for (int n = 1;; ++n) {
    const QString path =
        folder + QLatin1Char('/') + (n == 1 ? name : stem + QLatin1Char('-') + QString::number(n) + ext);
    const QFileInfo there(path);
    // The search ends at the first name that is free; a dangling symlink still counts as taken and
    // the loop goes on past it.
    if (!there.exists() && !there.isSymLink()) return false;
    // A symlink never counts as the same picture, even if its target matches.
    if (there.isFile() && !there.isSymLink() && sameContents(staged, path)) return true;
  }
}

}  // namespace

PictureDownload::PictureDownload(const QString& folder)
    : folder_(folder),
      staging_(std::make_unique<HeldFolder>(folder, QStringLiteral(".download-"), stagingRecords())) {}

PictureDownload::Outcome PictureDownload::place(const Next& next) {
  Outcome out;
  if (!ok()) return out;
  // In the order of their paths, so that the same site gives the same names.
  QStringList found;
  QDirIterator it(staging(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const QString& staged) { return !accepted(QFileInfo(staged).fileName()); }),
              found.end());
  found.sort();
  const int of = static_cast<int>(found.size());
  for (int done = 0; done < of; ++done) {
    // Asked before each picture; with 5 found and a refusal at done 2, three are left.
    if (next && !next(done, of)) {
      out.left = of - done;
      break;
    }
    const QString& staged = found.at(done);
    const QString name = QFileInfo(staged).fileName();
    // The same picture already there, under its name or a free name an earlier fetch gave it.
    if (alreadyThere(staged, folder_, name)) {
      ++out.same;
      continue;
    }
    const QString placed = moveUnderFreeName(staged, folder_, name);
    if (placed.isEmpty()) {
      // Only the first failure is kept, with the errno current after the move failed.
      if (out.error.isEmpty())
        out.error = name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
      continue;
    }
    const QString taken = QFileInfo(placed).fileName();
    out.added << taken;
    // For example "cat-2.jpg (cat.jpg was taken)".
    if (taken != name) out.renamed << QStringLiteral("%1 (%2 was taken)").arg(taken, name);
  }
  return out;
}

QString PictureDownload::Outcome::status(const QString& folderName) const {
  // The count always comes first, so nothing placed still reads "0 new pictures in …".
  QString line = added.size() == 1
                     ? QStringLiteral("1 new picture in %1").arg(folderName)
                     : QStringLiteral("%1 new pictures in %2").arg(added.size()).arg(folderName);
  if (!renamed.isEmpty()) line += QStringLiteral("; under free names: ") + renamed.join(QStringLiteral(", "));
  if (same > 0) line += QStringLiteral("; %1 already there").arg(same);
  if (!error.isEmpty()) line += QStringLiteral("; not put there: ") + error;
  if (left > 0)
    line += left == 1 ? QStringLiteral("; stopped: 1 picture was not placed")
                      : QStringLiteral("; stopped: %1 pictures were not placed").arg(left);
  return line;
}

}  // namespace pravella::web
