/*
 * Turns user-typed names into file names and moves documents on disk for the day lists.
 * fileExtension and withoutExtension split a name at its last full stop inside the last path
 * component, and every renaming, package-naming and message function below builds on them. When a
 * plain RTF document cannot hold an edit, packageForEdit picks an rtfd package through
 * packageNameFromField and freeDocumentPath, and the status sentences are built from those same
 * names. Links, renames and the Trash are handled with std::filesystem, POSIX calls and the
 * Trash's files/ and info/ folders.
 */
#include "diary/day_documents.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/cformat.h"
#include "platform/entry_move.h"
#include "platform/paths.h"
#include "platform/rtf.h"

namespace pravella {

QString fileExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  // Covers no full stop at all (dot = slash = -1) and a stop that opens the last component: in
  // "a/.profile" slash = 1 and dot = 2, so there is no extension. A trailing stop gives an empty
  // extension, since mid(dot + 1) is empty.
  if (dot <= slash + 1) return {};
  return name.mid(dot + 1);
}

QString withoutExtension(const QString& name) {
  const QString ext = fileExtension(name);
  // A name ending in "." has an empty extension but still loses that stop, so "trailing." gives
  // "trailing".
  if (ext.isEmpty() && !name.endsWith(QLatin1Char('.'))) return name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  // Repeats the leading-stop test so ".profile" or "." comes back whole.
  return dot > slash + 1 ? name.left(dot) : name;
}

QString documentDisplayName(const QString& name) {
  return fileExtension(name) == QLatin1String("rtfd") ? withoutExtension(name) : name;
}

QString fitFileName(const QString& stem, const QString& tail, int maxBytes) {
  // Can go negative when the tail alone passes maxBytes; the stem is then dropped entirely and the
  // tail is returned whole.
  qsizetype room = maxBytes - tail.toUtf8().size();
  qsizetype end = 0;
  while (end < stem.size()) {
    // A high surrogate is measured together with its low half; a lone one at the end counts as one
    // unit.
    const qsizetype width = stem.at(end).isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
    const qsizetype bytes = stem.mid(end, width).toUtf8().size();
    // Stops at the first character that does not fit: with stem "日記" (3 bytes each), tail ".rtfd"
    // and maxBytes 10, room starts at 5, the first character leaves 2, and the result is "日.rtfd".
    if (bytes > room) break;
    room -= bytes;
    end += width;
  }
  return stem.left(end) + tail;
}

QString cleanDocumentName(QString name) {
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char(':'), QLatin1Char(';'));
  // Only the run of dots at the start is replaced, so "..a.b" becomes "__a.b".
  for (qsizetype i = 0; i < name.size() && name[i] == QLatin1Char('.'); ++i) name[i] = QLatin1Char('_');
  return name;
}

QString nameForNewMemo(const QString& firstLine, const QDateTime& now) {
  // Length is counted in UTF-16 units, so a surrogate pair counts as two of the 50.
  if (!firstLine.isEmpty() && firstLine.size() <= 50) {
    if (firstLine == QStringLiteral("\u25A0 ")) return {};
    return firstLine;
  }
  const QDate d = now.date();
  const QTime t = now.time();
  return QString::fromStdString(cformat("%4d%02d%02d-%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(),
                                        t.minute(), t.second()));
}

namespace {

QString lastComponent(const QString& text) { return text.section(QLatin1Char('/'), -1); }

}  // namespace

QString tableRenameTarget(const QString& oldName, const QString& typed) {
  if (fileExtension(typed) == QLatin1String("rtfd")) return typed;
  // Path components typed before the name are dropped here but not in the two returns of typed as
  // it is.
  if (fileExtension(oldName) == QLatin1String("rtfd")) return lastComponent(typed) + QStringLiteral(".rtfd");
  return typed;
}

QString fieldRenameTarget(const QString& oldName, const QString& name) {
  const QString kept = fileExtension(oldName);
  const QString typed = lastComponent(name);
  const QString typedExt = fileExtension(typed);
  // For example, "a.rtf" renamed to "b.rtf" stays "b.rtf", and a document named "notes" takes the
  // typed text unchanged.
  if (kept.isEmpty() || typedExt == kept) return typed;
  const auto richText = [](const QString& ext) {
    return ext == QLatin1String("rtf") || ext == QLatin1String("rtfd");
  };
  // Renaming "a.rtf" to "b.rtfd" gives "b.rtf": the typed rich-text extension is swapped for the
  // document's own.
  if (richText(kept) && richText(typedExt)) return withoutExtension(typed) + QLatin1Char('.') + kept;
  // Any other extension is kept inside the name: "a.txt" renamed to "b.md" gives "b.md.txt".
  return typed + QLatin1Char('.') + kept;
}

namespace {

// `stem` + `ext`, the stem cut by whole characters where the name would pass what one name may
// hold on disk (255 bytes): a plain document's name of 252 to 255 bytes leaves no room for
// the package's extension, and a name too long could never be saved.
QString withinNameLimit(QString stem, const QString& ext) {
  constexpr qsizetype kMaxNameBytes = 255;
  const qsizetype extBytes = QFile::encodeName(ext).size();
  // The bytes are measured with QFile::encodeName, the encoding used on disk, rather than with
  // toUtf8.
  while (!stem.isEmpty() && QFile::encodeName(stem).size() + extBytes > kMaxNameBytes) {
    stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
  }
  return stem + ext;
}

}  // namespace

QString packageNameFromField(const QString& shownName, const QString& field) {
  const QString rtfd = QStringLiteral(".rtfd");
  // An unchanged field keeps the whole stem: the field "x.rtf" of "x.rtf.rtf" gives "x.rtf.rtfd",
  // where the branch below would cut it to "x.rtfd".
  if (field == withoutExtension(shownName)) return withinNameLimit(field, rtfd);
  const QString typedExt = fileExtension(field);
  if (typedExt == QLatin1String("rtf") || typedExt == QLatin1String("rtfd"))
    return withinNameLimit(withoutExtension(field), rtfd);
  return withinNameLimit(field, rtfd);
}

QString freeDocumentPath(const QString& path) {
  const auto taken = [](const QString& entry) {
    // exists() follows links, so isSymLink() is needed for a link whose target is gone.
    return QFileInfo(entry).exists() || QFileInfo(entry).isSymLink();
  };
  if (!taken(path)) return path;
  const QString stem = withoutExtension(path);
  // No upper bound: the loop ends only when a free number is found.
  for (int n = 1;; ++n) {
    const QString candidate = stem + QStringLiteral("_%1.rtfd").arg(n);
    // Both "stem_N.rtfd" and "stem_N.rtf" must be free; "/d/x.rtfd" already taken gives
    // "/d/x_1.rtfd" when "/d/x_1.rtf" is free too.
    if (!taken(candidate) && !taken(stem + QStringLiteral("_%1.rtf").arg(n))) return candidate;
  }
}

QString packageForEditOfPlainRtf(const QString& rtf) {
  const QFileInfo info(rtf);
  const QString name = info.fileName();
  // The field is passed as the stem itself, so packageNameFromField takes its unchanged-field
  // branch.
  return freeDocumentPath(info.path() + QLatin1Char('/') +
                          packageNameFromField(name, withoutExtension(name)));
}

QString packageForEdit(const QString& path, const QTextDocument& doc) {
  const QFileInfo info(path);
  // Folders are skipped, and the "rtf" test ignores case, so "A.RTF" qualifies.
  if (info.isDir() || fileExtension(info.fileName()).toLower() != QLatin1String("rtf")) return {};
  if (rtf::wholeInPlainRtf(doc)) return {};
  return packageForEditOfPlainRtf(path);
}

QString savedBesideItsNamesPackage(const QString& package, const QString& rtf) {
  // Names the package the plain file's own name would have had, which is the document that was in
  // the way.
  const QString other = withoutExtension(QFileInfo(rtf).fileName()) + QStringLiteral(".rtfd");
  return QStringLiteral("Saved as \"%1\" (\"%2\" is another document)")
      .arg(documentDisplayName(QFileInfo(package).fileName()), documentDisplayName(other));
}

QString savedAsPackageOfPlainRtf(const QString& package, const QString& rtf) {
  QString message =
      QStringLiteral("Saved as \"%1\"").arg(documentDisplayName(QFileInfo(package).fileName()));
  const QFileInfo plain(rtf);
  if (plain.exists() || plain.isSymLink())
    message += QStringLiteral(": \"%1\" cannot hold its attached file and stays as it was before the edit.")
                   .arg(plain.fileName());
  else
    message += QLatin1Char('.');
  return message;
}

std::optional<QString> resolveSymbolicLink(const QString& path, int maxHops) {
  namespace fs = std::filesystem;
  fs::path current(QFile::encodeName(path).toStdString());
  // Runs maxHops + 1 times, so at most maxHops links are followed, and the last pass only checks
  // that the end is no link; with maxHops 0 any link gives nullopt.
  for (int hop = 0; hop <= maxHops; ++hop) {
    std::error_code ec;
    // A path that cannot be examined (one that does not exist, for example) is not a link by this
    // test and comes back as reached.
    if (!fs::is_symlink(fs::symlink_status(current, ec))) return QFile::decodeName(current.c_str());
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return std::nullopt;
    // A relative target names a place beside the link, not beside the process.
    current = target.is_absolute() ? target : current.parent_path() / target;
    current = current.lexically_normal();
  }
  return std::nullopt;
}

bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  // Only these errors mean the file system lacks RENAME_NOREPLACE; any other leaves errno from
  // renameat2 and reports failure.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system that cannot refuse a taken name by itself.
  struct stat st;
  // lstat, not stat, so a dangling link at `to` also counts as taken.
  if (::lstat(to.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.constData(), to.constData()) == 0;
}

namespace {

bool entryExists(const QString& path) {
  // A dangling link in the Trash still takes its name.
  return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

QString trashName(const QString& name, int counter) {
  if (counter == 0) return name;
  const QString ext = fileExtension(name);
  // "a.rtf" with counter 1 gives "a.001.rtf"; past 999 the number grows to four digits or more.
  return withoutExtension(name) + QString::fromStdString(cformat(".%03d.", counter)) + ext;
}

}  // namespace

TrashResult moveToTrash(const QString& path, const QDateTime& when) {
  TrashResult result;
  // Nothing is there, which counts as success with an empty trashedPath.
  if (!entryExists(path)) {
    result.ok = true;
    return result;
  }
  const QString files = paths::trash() + QStringLiteral("/files");
  const QString info = paths::trash() + QStringLiteral("/info");
  if (!QDir().mkpath(files) || !QDir().mkpath(info)) {
    result.error = QStringLiteral("The Trash folder %1 cannot be created.").arg(paths::trash());
    return result;
  }
  const QString name = QFileInfo(path).fileName();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Counter 0 tries the plain name; later counters add the numbered suffix, up to 99,999 of them.
  for (int counter = 0; counter < 100000; ++counter) {
    const QString candidate = trashName(name, counter);
    const QString target = files + QLatin1Char('/') + candidate;
    if (entryExists(target)) continue;
    // The info entry is made first and exclusively: it reserves the name against another
    // program trashing the same name at the same moment.
    QFile infoFile(info + QLatin1Char('/') + candidate + QStringLiteral(".trashinfo"));
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // The open can fail because the entry already exists (another program claimed the name), in
      // which case the next counter is tried; any other failure ends the call.
      if (infoFile.exists()) continue;
      result.error = QStringLiteral("The Trash entry for %1 cannot be written.").arg(name);
      return result;
    }
    // The path is percent-encoded with "/" kept, and the deletion time is written in `when`'s own
    // time without a zone.
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") +
                            "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
                            "\n";
    const bool written = infoFile.write(text) == text.size() && infoFile.flush();
    infoFile.close();
    if (!written) {
      infoFile.remove();
      result.error = QStringLiteral("The Trash entry for %1 cannot be written.").arg(name);
      return result;
    }
    // Onto the Trash's disk from any other by a copy, as every move of the application does.
    const EntryMove moved = moveEntry(absolute, target);
    if (!moved.ok) {
      // The info entry is removed unless moveEntry reports copyKept.
      if (!moved.copyKept) infoFile.remove();
      result.error = QStringLiteral("%1 cannot be moved to the Trash: %2.").arg(name, moved.reason);
      return result;
    }
    result.ok = true;
    result.trashedPath = target;
    return result;
  }
  result.error = QStringLiteral("The Trash has no free name for %1.").arg(name);
  return result;
}

}  // namespace pravella
