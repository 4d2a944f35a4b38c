/*
 * Keeps two lists of document paths. DocumentHistory is a back and forward list of rich-text
 * documents: paths_ and marks_ run in parallel, and every change removes from both at the same
 * index. now_ is the 1-based place of the current entry, and 0 means none. RecentMemoList keeps
 * recently used paths, drops missing files and names whose first character is rejected, and is
 * capped in size. Both follow renamed or removed folders through the shared prefix helpers.
 */
#include "diary/document_history.h"

#include <QFileInfo>

#include "diary/day_documents.h"

namespace pravella {

namespace {

QString fileNameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

QString markOf(int selectionStart) { return QStringLiteral("%1 0").arg(selectionStart); }

// True when `path` is `root` or lies inside it.
bool isAtOrBelow(const QString& path, const QString& root) {
  // Adding "/" means "/a/bc" does not count as lying below "/a/b".
  return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

// The entries of `paths` at or below `oldPath` renamed to lie at `newPath`; where two entries
// then name one place, the later one stays. The indexes removed, in falling order, go to
// `removed`. True when anything changed.
bool followMoveIn(QStringList& paths, const QString& oldPath, const QString& newPath,
                  QList<qsizetype>* removed) {
  if (oldPath.isEmpty() || newPath.isEmpty() || oldPath == newPath) return false;
  bool changed = false;
  for (QString& path : paths)
    if (isAtOrBelow(path, oldPath)) {
      // Only the prefix is swapped: with oldPath "/d/old" and newPath "/d/new", "/d/old/x/a.rtf"
      // becomes "/d/new/x/a.rtf".
      path = newPath + path.mid(oldPath.size());
      changed = true;
    }
  if (!changed) return false;
  // The walk runs from the end and removes an entry whose path appears again later. For
  // ["a","b","a"] index 0 goes. Indexes come out falling, so a parallel list can drop the same
  // ones without shifting.
  for (qsizetype i = paths.size() - 1; i >= 0; --i)
    if (paths.indexOf(paths[i], i + 1) >= 0) {
      paths.removeAt(i);
      removed->append(i);
    }
  return true;
}

}  // namespace

bool isRichTextPath(const QString& path) {
  const QString ext = fileExtension(fileNameOf(path));
  return ext == QLatin1String("rtf") || ext == QLatin1String("rtfd");
}

void DocumentHistory::add(const QString& path, int selectionStart) {
  if (fileNameOf(path).isEmpty() || !isRichTextPath(path)) return;
  // A path already listed moves to the end, and its old mark goes with it, so no path is listed
  // twice.
  if (const qsizetype at = paths_.indexOf(path); at >= 0) {
    paths_.removeAt(at);
    marks_.removeAt(at);
  }
  paths_.append(path);
  marks_.append(markOf(selectionStart));
  // The new entry becomes current, which leaves nothing forward of it.
  now_ = size();
}

void DocumentHistory::remove(const QString& path) {
  if (fileNameOf(path).isEmpty() || !isRichTextPath(path)) return;
  if (const qsizetype at = paths_.indexOf(path); at >= 0) {
    paths_.removeAt(at);
    marks_.removeAt(at);
  }
  // Clamping keeps now_ within the list after it shrinks.
  if (now_ > size()) now_ = size();
}

void DocumentHistory::followMove(const QString& oldPath, const QString& newPath) {
  QList<qsizetype> removed;
  if (!followMoveIn(paths_, oldPath, newPath, &removed)) return;
  for (const qsizetype at : removed) {
    marks_.removeAt(at);
    // Removing an entry before the current one shifts the current one down one place.
    if (now_ > at) --now_;
  }
  if (now_ > size()) now_ = size();
}

void DocumentHistory::drop(const QString& path) {
  for (qsizetype i = paths_.size() - 1; i >= 0; --i)
    if (isAtOrBelow(paths_[i], path)) {
      paths_.removeAt(i);
      marks_.removeAt(i);
      if (now_ > i) --now_;
    }
  if (now_ > size()) now_ = size();
}

void DocumentHistory::clear() {
  paths_.clear();
  marks_.clear();
  now_ = 0;
}

void DocumentHistory::setCurrentMark(int selectionStart) {
  // Does nothing while no entry is current.
  if (now_ >= 1 && now_ <= size()) marks_[now_ - 1] = markOf(selectionStart);
}

bool DocumentHistory::canGoBack(bool hasJumpMarks) const {
  if (size() <= 1 && !hasJumpMarks) return false;
  // Going back needs an entry before the current one, unless jump marks give somewhere else to go.
  return now_ >= 2 || hasJumpMarks;
}

bool DocumentHistory::canGoForward(bool hasJumpMarks) const {
  if (size() <= 1 && !hasJumpMarks) return false;
  return now_ < size();
}

bool RecentMemoList::rejected(const QString& path) const {
  const QString name = fileNameOf(path);
  // Only the first character of the file name is tested.
  return !name.isEmpty() && reject_.contains(name.front());
}

bool RecentMemoList::add(const QString& path, int maxEntries) {
  if (fileNameOf(path).isEmpty() || rejected(path)) return false;
  // Other paths are not stored, but they still prune the list and return true.
  if (isRichTextPath(path)) {
    paths_.removeAll(path);
    paths_.append(path);
  }
  for (qsizetype i = paths_.size() - 1; i >= 0; --i) {
    const QFileInfo info(paths_[i]);
    if (!info.exists() || rejected(paths_[i])) paths_.removeAt(i);
  }
  if (maxEntries < 0) maxEntries = 0;
  while (paths_.size() > maxEntries) paths_.removeFirst();
  return true;
}

bool RecentMemoList::followMove(const QString& oldPath, const QString& newPath) {
  QList<qsizetype> removed;
  return followMoveIn(paths_, oldPath, newPath, &removed);
}

bool RecentMemoList::drop(const QString& path) {
  const qsizetype before = paths_.size();
  paths_.removeIf([&path](const QString& entry) { return isAtOrBelow(entry, path); });
  return paths_.size() != before;
}

QString RecentMemoList::menuTitle(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));
  const QString name = withoutExtension(parts.last());
  // For "/x/y/z/a.rtf" the title is "y/z/a".
  if (parts.size() < 3) return name;
  return parts[parts.size() - 3] + QLatin1Char('/') + parts[parts.size() - 2] + QLatin1Char('/') + name;
}

}  // namespace pravella
