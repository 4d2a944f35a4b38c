/*
 * Decides whether a rich text document must be copied aside before a save replaces it, and makes
 * that copy. Views report through noteDocumentRead whether they read a path whole, and the paths
 * read not whole are kept in one set shared under a mutex, keyed by absolute path.
 * keptAsideWhenSaved trusts that set first and otherwise looks at the head of the text file.
 * keepUnreadableDocumentAside makes the copy and then clears the note, so a later save copies
 * again only if the file's head still does not begin as rich text.
 */
#include "platform/unread_documents.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include "platform/bounded_read.h"
#include "platform/console_log.h"
#include "platform/file_copy.h"
#include "platform/free_names.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"

namespace pravella {
namespace {

QMutex notedLock;
// A function-local static, so it exists on first use whatever the order of start-up; it is only
// touched with notedLock held.
QSet<QString>& notedNotWhole() {
  static QSet<QString> noted;
  return noted;
}

// Notes are compared by absolute path, so a relative and an absolute spelling of one file share
// one note.
QString keyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QString textFileOf(const QString& path) {
  // A folder is taken for an RTFD package, whose text is the file named kRtfdTextName inside it;
  // any other path is its own text.
  return QFileInfo(path).isDir() ? path + u'/' + QLatin1String(kRtfdTextName) : path;
}

// What the reader itself takes for rich text: a byte-order mark and blanks may come first.
bool beginsAsRichText(const QByteArray& head) {
  // The three bytes are the UTF-8 byte-order mark. For a head that is the mark, two blanks and
  // then "{\rtf1", p skips 3 and then 2, and the five characters from there match.
  qsizetype p = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (p < head.size() && (head[p] == ' ' || head[p] == '\n' || head[p] == '\r' || head[p] == '\t')) ++p;
  return head.mid(p, 5) == "{\\rtf";
}

bool inRecoveryFolder(const QString& path) {
  const QString file = keyOf(path);
  // The main recovery folder and its spares. A path counts as inside one only with a '/' after the
  // folder's name, so a sibling folder whose name merely begins the same is not taken.
  QStringList folders = paths::spareRecoveredFolders();
  folders.prepend(paths::recovered());
  for (const QString& folder : folders)
    if (file.startsWith(QFileInfo(folder).absoluteFilePath() + u'/')) return true;
  return false;
}

}  // namespace

void noteDocumentRead(const QString& path, bool whole) {
  const QMutexLocker locked(&notedLock);
  if (whole)
    notedNotWhole().remove(keyOf(path));
  else
    notedNotWhole().insert(keyOf(path));
}

bool keptAsideWhenSaved(const QString& path) {
  const QString text = textFileOf(path);
  if (!isRegularFile(text)) return false;  // nothing there a save could lose
  {
    const QMutexLocker locked(&notedLock);
    if (notedNotWhole().contains(keyOf(path))) return true;
  }
  // With no note (the file was not read in a view this run), the first 256 bytes decide. A head
  // that cannot be read is kept aside as well.
  const BoundedRead head = readRegularFileHead(text, 256);
  return !head || !beginsAsRichText(head.data);
}

WriteResult keepUnreadableDocumentAside(const QString& path) {
  // Saves of the application's own recovery copies, and of a text that reads as rich text, go
  // ahead with nothing copied.
  if (inRecoveryFolder(path) || !keptAsideWhenSaved(path)) return WriteResult{true};
  const QFileInfo info(path);
  // freePathIn picks a name not yet used in the document's folder; an empty answer means none was
  // found, and the save is then refused below.
  const QString aside = freePathIn(info.absolutePath(), info.fileName() + QStringLiteral(".unreadable"));
  // Through a link, what it leads to is kept, not the link.
  const QString source = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
  // A failed copy takes away what it made.
  if (aside.isEmpty() || source.isEmpty() || !copyRecursively(source, aside))
    return WriteResult{false, QStringLiteral("Cannot save \"%1\": it does not read as rich text, and it "
                                             "cannot be kept aside as \"%2\" first.")
                                  .arg(path, info.fileName() + QStringLiteral(".unreadable"))};
  showErrMessageToConsole(
      (QStringLiteral("\"%1\" did not read as rich text; it is kept as \"%2\".\n").arg(path, aside)).toStdString());
  // What was there is now safe in the copy, so its note goes and the save that follows replaces
  // the file.
  noteDocumentRead(path, true);
  return WriteResult{true};
}

}  // namespace pravella
