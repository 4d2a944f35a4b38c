/*
 * Merges a fetched folder tree into a local folder in two passes that walk it the same way.
 * planMerge compares each fetched entry with the entry at the same relative path and changes
 * nothing. mergeInto then moves the entries across, going down into folders that exist on both
 * sides. Entry kinds come from lstat, so links are compared as links and never followed. A name
 * that appears locally between the two passes is judged again on the spot, not written over.
 * placeUnderFreeNames does not merge: it moves the top-level entries in beside the local ones
 * under unused names.
 */
#include "net/ftp/ftp_folder_merge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/entry_move.h"
#include "platform/free_names.h"

namespace pravella::ftp {

namespace {

// None stands for any path that lstat cannot read, including one where nothing exists.
enum class Kind { None, File, Folder, Link, Other };

// The entry itself, never what a link points to: a link in the local folder is not followed
// into, nor written through.
Kind kindOf(const QString& path) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return Kind::None;
  if (S_ISLNK(st.st_mode)) return Kind::Link;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

// Hidden and system entries are included so that dotted files move with the tree; "." and ".." are
// left out, and the names come sorted.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// At the top of the tree the relative path is empty, so join("", "a") gives "a" and join("a", "b")
// gives "a/b".
QString join(const QString& folder, const QString& name) {
  return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// Two folders never count as the same here, because plan and merge deal with them before calling
// this. Two links match only when both targets read without error and are equal.
bool sameEntry(const QString& staged, Kind stagedKind, const QString& local, Kind localKind) {
  if (stagedKind != localKind) return false;
  if (stagedKind == Kind::File) return sameContents(staged, local);
  if (stagedKind == Kind::Link) {
    std::error_code a, b;
    const auto target = [](const QString& p, std::error_code& ec) {
      return std::filesystem::read_symlink(QFile::encodeName(p).toStdString(), ec);
    };
    return target(staged, a) == target(local, b) && !a && !b;
  }
  return false;
}

// Files and links in a tree that moves whole: what the user gets new.
int filesIn(const QString& path, Kind kind) {
  // A link or any other non-folder counts as one, and an empty folder adds nothing: a folder
  // holding two files and an empty subfolder counts 2.
  if (kind != Kind::Folder) return 1;
  int n = 0;
  for (const QString& e : entriesOf(path)) {
    const QString p = path + QLatin1Char('/') + e;
    n += filesIn(p, kindOf(p));
  }
  return n;
}

void plan(const QString& from, const QString& into, const QString& rel, MergePlan* out) {
  for (const QString& e : entriesOf(from)) {
    const QString s = from + QLatin1Char('/') + e, t = into + QLatin1Char('/') + e, r = join(rel, e);
    const Kind sk = kindOf(s), tk = kindOf(t);
    // Nothing local is in the way, so the whole fetched subtree will go across by one rename and
    // all its files count as added.
    if (tk == Kind::None) {
      out->added += filesIn(s, sk);
    } else if (sk == Kind::Folder && tk == Kind::Folder) {
      plan(s, t, r, out);
    } else if (sameEntry(s, sk, t, tk)) {
      ++out->same;
    } else if (sk == Kind::File && tk == Kind::File) {
      // A file over a local file with different contents may be replaced if the user agrees; any
      // other mismatch, such as a folder over a file, blocks.
      out->replaceable << r;
    } else {
      out->blocking << r;
    }
  }
}

// Reads errno at the moment of the call, so it must come right after the system call that failed.
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

void merge(const QString& from, const QString& into, const QString& rel, const QStringList& agreed,
           MergeOutcome* out) {
  // Only the first failure is recorded; later ones leave error as it is while the walk goes on.
  const auto failed = [out](const QString& what) {
    if (out->error.isEmpty()) out->error = what + QStringLiteral(": ") + reason();
  };
  for (const QString& e : entriesOf(from)) {
    const QString s = from + QLatin1Char('/') + e, t = into + QLatin1Char('/') + e, r = join(rel, e);
    const Kind sk = kindOf(s);
    Kind tk = kindOf(t);
    if (tk == Kind::None) {
      // Counted before the move, because once the move succeeds nothing is left at s to count.
      const int files = filesIn(s, sk);
      if (moveWithoutReplacing(s, t)) {
        out->added += files;
        continue;
      }
      // Any refusal other than an existing target is recorded, and the entry stays in the staging
      // folder.
      if (errno != EEXIST) {
        failed(r);
        continue;
      }
      tk = kindOf(t);  // it appeared since the plan: decide as for any entry there
    }
    if (sk == Kind::Folder && tk == Kind::Folder) {
      merge(s, t, r, agreed, out);
    } else if (sameEntry(s, sk, t, tk)) {
      ++out->same;
    } else if (sk == Kind::File && tk == Kind::File && agreed.contains(r)) {
      // The replacement the user chose, in one step; the local file's permissions stay.
      QFile::setPermissions(s, QFileInfo(t).permissions());
      if (moveReplacing(s, t))
        out->replaced << r;
      else
        failed(r);
    } else {
      // Blocking entries and differing files that are not in agreed both end up here: the local
      // entry is untouched and the fetched one stays in staging.
      out->kept << r;
    }
  }
}

}  // namespace

MergePlan planMerge(const QString& from, const QString& into) {
  MergePlan p;
  plan(from, into, QString(), &p);
  return p;
}

MergeOutcome mergeInto(const QString& from, const QString& into, const QStringList& agreed) {
  MergeOutcome out;
  merge(from, into, QString(), agreed, &out);
  return out;
}

// Only the file name is returned, not the whole path.
QString freeNameIn(const QString& into, const QString& name) {
  return QFileInfo(freePathIn(into, name)).fileName();
}

// An entry that cannot be placed gets no name in the result and stays in from. Only the first
// error is written, and only when error is not null.
QStringList placeUnderFreeNames(const QString& from, const QString& into, QString* error) {
  QStringList names;
  for (const QString& e : entriesOf(from)) {
    const QString placed = moveUnderFreeName(from + QLatin1Char('/') + e, into, e);
    if (!placed.isEmpty())
      names << QFileInfo(placed).fileName();
    else if (error && error->isEmpty())
      *error = e + QStringLiteral(": ") + reason();
  }
  return names;
}

}  // namespace pravella::ftp
