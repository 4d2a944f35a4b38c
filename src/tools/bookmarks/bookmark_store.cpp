/*
 * Keeps the bookmark list in memory and on disk as four parallel string arrays (mark dates, paths,
 * positions, categories), one file each, read back together as one table. New marks are appended,
 * and view reverses the list so that the newest comes first, filtered by category. Diary document
 * paths end in year, month and day folders followed by the name, and dayOfPath reads those so that
 * a bookmark matches its document whatever lies above them. add, remove, move and rename change
 * only memory; save writes all four lists.
 */
#include "tools/bookmarks/bookmark_store.h"

#include <QDir>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/settings_files.h"

namespace pravella::bookmarks {

QString Bookmark::name() const { return QFileInfo(path).fileName(); }

// For a path ending in Y/M/D/name, the three folders above the name give year, month and day. A
// folder that is not a number reads as 0, which makes the date invalid, and fewer than four parts
// give no day at all.
std::optional<QDate> dayOfPath(const QString& path) {
  const QStringList parts = path.split(u'/');
  if (parts.size() < 4) return std::nullopt;
  const qsizetype n = parts.size();
  const QDate day(parts.at(n - 4).toInt(), parts.at(n - 3).toInt(), parts.at(n - 2).toInt());
  return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Two paths are one document when the names match and both lie under the same day's folders,
// whatever lies above them. A path with no valid day never matches, not even itself.
bool sameDocument(const QString& a, const QString& b) {
  if (QFileInfo(a).fileName() != QFileInfo(b).fileName()) return false;
  const auto da = dayOfPath(a), db = dayOfPath(b);
  return da && db && *da == *db;
}

// Category numbers are padded to two digits: memoFile(3) names "bookMarkMemo03.rtfd" in the
// preferences folder.
QString bmFile(int n) { return paths::preferences() + QStringLiteral("/BM%1.dat").arg(n); }
QString titlesFile() { return paths::preferences() + QStringLiteral("/BMTitle.dat"); }
QString memoFile(int category) {
  return paths::preferences() + QStringLiteral("/bookMarkMemo%1.rtfd").arg(category, 2, 10, QChar(u'0'));
}

void BookmarkStore::load() {
  items_.clear();
  // With no first list on disk the store stays empty, and the reader is not asked.
  if (!QFileInfo::exists(bmFile(1))) return;
  // The four lists are one table: where one is damaged, the others go aside with it, so that
  // the next save of a table without it does not overwrite their parts.
  QString report;
  const auto lists = settings_files::readListsOfOneTable({bmFile(1), bmFile(2), bmFile(3), bmFile(4)}, &report);
  // Any report means a list was damaged and set aside. The store then stays empty rather than pair
  // up the parts of different tables.
  if (!report.isEmpty()) return;
  const QStringList dates = lists[0].value_or(QStringList());
  const QStringList paths = lists[1].value_or(QStringList());
  const QStringList positions = lists[2].value_or(QStringList());
  const QStringList categories = lists[3].value_or(QStringList());
  // The paths decide the length. A shorter date list gives an empty mark date, and shorter
  // position or category lists leave those fields as a default Bookmark holds them.
  for (int i = 0; i < paths.size(); ++i) {
    Bookmark b;
    b.path = paths.at(i);
    b.markDate = i < dates.size() ? dates.at(i) : QString();
    if (i < positions.size()) b.position = positions.at(i);
    if (i < categories.size()) b.category = categories.at(i);
    items_.append(b);
  }
}

WriteResult BookmarkStore::save() const {
  QStringList dates, paths, positions, categories;
  for (const Bookmark& b : items_) {
    dates << b.markDate;
    paths << b.path;
    positions << b.position;
    categories << b.category;
  }
  QDir().mkpath(paths::preferences());
  // The lists are written in order; the first failure is returned, and the lists after it are not
  // written.
  for (const auto& [n, list] : {std::pair{1, &dates}, {2, &paths}, {3, &positions}, {4, &categories}})
    if (WriteResult r = plist::writeStringArray(bmFile(n), *list); !r) return r;
  return WriteResult{true, {}};
}

QList<Bookmark> BookmarkStore::view(int category) const {
  QList<Bookmark> out;
  // Newest first: the store appends, so walking back from the end puts the latest marks at the
  // top. Category 0 lists everything, and a category text that is not a number reads as 0.
  for (int i = size() - 1; i >= 0; --i)
    if (category == 0 || items_.at(i).category.toInt() == category) out.append(items_.at(i));
  return out;
}

bool BookmarkStore::add(const QString& path, const QString& position, int selectedCategory, const QDate& today) {
  // Category 0 stands for all of them, so a mark made while it is selected goes to
  // kDefaultCategory.
  const QString category = QString::number(selectedCategory == 0 ? kDefaultCategory : selectedCategory);
  const QString date = today.toString(QStringLiteral("yyyy/MM/dd"));
  // A path that is already marked is updated in place and keeps its place in the list; false tells
  // the caller that nothing was added.
  for (Bookmark& b : items_)
    if (b.path == path) {
      b.markDate = date;
      b.position = position;
      b.category = category;
      return false;
    }
  items_.append({date, path, position, category});
  return true;
}

bool BookmarkStore::remove(const Bookmark& bookmark) {
  for (int i = 0; i < size(); ++i) {
    const Bookmark& b = items_.at(i);
    // Matched on mark date, name and path together, and only the first match is removed.
    if (b.markDate == bookmark.markDate && b.name() == bookmark.name() && b.path == bookmark.path) {
      items_.removeAt(i);
      return true;
    }
  }
  return false;
}

bool BookmarkStore::move(const QString& sourcePath, const QString& targetPath) {
  int src = -1, dst = -1;
  for (int i = 0; i < size(); ++i) {
    if (src < 0 && items_.at(i).path == sourcePath) src = i;
    if (dst < 0 && items_.at(i).path == targetPath) dst = i;
  }
  if (src < 0 || dst < 0) return false;
  // QList::move leaves the moved item at the target's index, and the items between shift by one
  // toward the source's old place.
  items_.move(src, dst);
  return true;
}

bool BookmarkStore::rename(const QString& oldPath, const QString& newPath) {
  for (Bookmark& b : items_)
    if (b.path == oldPath || sameDocument(b.path, oldPath)) {
      b.path = newPath;
      return true;
    }
  bool moved = false;
  for (Bookmark& b : items_)
    if (b.path.startsWith(oldPath + u'/')) {
      b.path = newPath + b.path.mid(oldPath.size());
      moved = true;
    }
  return moved;
}

// The first row holding the same document by name and day; -1 when none does.
int rowOf(const QList<Bookmark>& view, const QString& path) {
  for (int r = 0; r < view.size(); ++r)
    if (sameDocument(view.at(r).path, path)) return r;
  return -1;
}

QString dragText(const Bookmark& bookmark, const QDate& selectedDay) {
  QString name = bookmark.name();
  // The ".rtfd" suffix is dropped from the name shown.
  if (name.endsWith(QLatin1String(".rtfd"))) name.chop(5);
  const auto day = dayOfPath(bookmark.path);
  QString prefix;
  // A mark of another day than the selected one carries its day folders: " [Y/M/D/name] "; a mark
  // of the selected day, or one with no day, gives " [name] ".
  if (day && *day != selectedDay) {
    const QStringList parts = bookmark.path.split(u'/');
    const qsizetype n = parts.size();
    prefix = parts.at(n - 4) + u'/' + parts.at(n - 3) + u'/' + parts.at(n - 2) + u'/';
  }
  return QStringLiteral(" [") + prefix + name + QStringLiteral("] ");
}

}  // namespace pravella::bookmarks
