/*
 * Keeps the launcher's entries as two parallel string lists, paths and category numbers held as
 * text, saved to two files that are read back as one table, along with a separate list of category
 * titles. An entry is known by its path together with its category, so one path can be held once
 * in each category. view lists one category newest first. reorder, moveToCategory, remove and
 * renamePath edit both lists in step, so that index i always pairs paths_[i] with categories_[i].
 * Launching resolves a .url shortcut to the address it holds.
 */
#include "tools/bookmarks/launcher_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/settings_files.h"

namespace pravella::launcher {

QString pathsFile() { return paths::preferences() + QStringLiteral("/Launcher1.dat"); }
QString categoriesFile() { return paths::preferences() + QStringLiteral("/Launcher2.dat"); }
QString titlesFile() { return paths::preferences() + QStringLiteral("/LauncherCategoryTitle.dat"); }
QString memoFolder() { return paths::preferences() + QStringLiteral("/launcherMemo"); }

QString memoFileFor(const QString& path, int category) {
  // Memos are keyed by file name and category: memoFileFor("x/Tool.app", 7) gives
  // ".../launcherMemo/Tool.app.07.rtfd", so entries with one name in one category share a memo.
  return memoFolder() + u'/' + QFileInfo(path).fileName() + QStringLiteral(".%1.rtfd").arg(category, 2, 10, QChar(u'0'));
}

void LauncherStore::load() {
  // The two lists are one table: where one is damaged, the other goes aside with it, so that
  // the next save of a table without it does not overwrite its half.
  const auto lists = settings_files::readListsOfOneTable({pathsFile(), categoriesFile()});
  // A list that is missing or was set aside reads as empty.
  paths_ = lists[0].value_or(QStringList());
  categories_ = lists[1].value_or(QStringList());
  // Lists of unequal length: the paths decide, and nothing reads past either list.
  while (categories_.size() < paths_.size()) categories_.append(QStringLiteral("0"));
  categories_ = categories_.mid(0, paths_.size());
}

WriteResult LauncherStore::save() const {
  QDir().mkpath(paths::preferences());
  if (WriteResult r = plist::writeStringArray(pathsFile(), paths_); !r) return r;
  // The paths are written first; if that fails, the categories file is left as it was.
  return plist::writeStringArray(categoriesFile(), categories_);
}

QStringList LauncherStore::loadTitles() {
  return settings_files::readStringArray(titlesFile()).value_or(QStringList());
}

WriteResult LauncherStore::saveTitles(const QStringList& titles) {
  QDir().mkpath(paths::preferences());
  return plist::writeStringArray(titlesFile(), titles);
}

QList<Item> LauncherStore::view(int category) const {
  QList<Item> items;
  // Categories are compared as numbers, so a stored "07" counts as 7. Walking back from the end
  // lists the newest first.
  for (int i = size() - 1; i >= 0; --i)
    if (categories_.at(i).toInt() == category) items.append(at(i));
  return items;
}

bool LauncherStore::add(const QString& path, int category) {
  const QString text = QString::number(category);
  for (int i = 0; i < size(); ++i)
    if (paths_.at(i) == path && categories_.at(i) == text) return false;
  paths_.append(path);
  categories_.append(text);
  return true;
}

int LauncherStore::indexOf(const Item& item) const {
  const int category = item.category.toInt();
  for (int i = 0; i < size(); ++i)
    if (paths_.at(i) == item.path && categories_.at(i).toInt() == category) return i;
  return -1;
}

// The number is turned into text only to build the Item; indexOf compares it as a number again.
bool LauncherStore::holds(const QString& path, int category) const { return indexOf({path, QString::number(category)}) >= 0; }

bool LauncherStore::reorder(const Item& source, const Item& target) {
  const int src = indexOf(source), dst = indexOf(target);
  if (src < 0 || dst < 0) return false;
  // Moves the source one step at a time up to the target's index, swapping both lists together so
  // that the pairs stay aligned. With src 1 and dst 3, the swaps (0-based) are (1,2) and then
  // (2,3): the old entry 1 ends at 3 and entries 2 and 3 move down by one.
  if (dst > src) {
    for (int k = src + 1; k <= dst; ++k) {
      paths_.swapItemsAt(k - 1, k);
      categories_.swapItemsAt(k - 1, k);
    }
  } else {
    for (int k = src - 1; k >= dst; --k) {
      paths_.swapItemsAt(k, k + 1);
      categories_.swapItemsAt(k, k + 1);
    }
  }
  return true;
}

LauncherStore::Move LauncherStore::moveToCategory(const Item& item, int category) {
  const int j = indexOf(item);
  if (j < 0) return Move::Missing;
  // Refused when the path is already in the target category, since two entries would then share
  // one identity; moving an entry to its own category counts as already there.
  if (holds(item.path, category)) return Move::AlreadyThere;
  categories_[j] = QString::number(category);
  return Move::Moved;
}

bool LauncherStore::remove(const Item& item) {
  for (int i = 0; i < size(); ++i)
    if (paths_.at(i) == item.path && categories_.at(i) == item.category) {
      paths_.removeAt(i);
      categories_.removeAt(i);
      return true;
    }
  return false;
}

QList<std::pair<Item, QString>> LauncherStore::renamePath(const QString& oldPath, const QString& newPath) {
  QList<std::pair<Item, QString>> renamed;
  for (int i = 0; i < size(); ++i) {
    const QString& path = paths_.at(i);
    // The path itself, and everything under it when it is a folder; the '/' keeps "a/bc" from
    // matching "a/b".
    if (path != oldPath && !path.startsWith(oldPath + u'/')) continue;
    // Each pair holds the entry as it was before the change and its new path.
    renamed.append({at(i), newPath + path.mid(oldPath.size())});
    paths_[i] = renamed.last().second;
  }
  return renamed;
}

bool LauncherStore::memoInUse(const QString& path, int category) const {
  const QString name = QFileInfo(path).fileName();
  // A memo is named by file name and category, so it is in use while any entry in that category
  // has that file name, whatever folder it lies in.
  for (int i = 0; i < size(); ++i)
    if (categories_.at(i).toInt() == category && QFileInfo(paths_.at(i)).fileName() == name) return true;
  return false;
}

QString launchTargetFor(const QString& path) {
  // Only files with the suffix "url" are read; any other path is launched as it is.
  if (QFileInfo(path).suffix() != QLatin1String("url")) return path;
  QFile file(path);
  // A shortcut is a few lines; anything larger or unreadable opens as a file.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20) return path;
  const QString text = QString::fromUtf8(file.readAll());
  const qsizetype at = text.indexOf(QLatin1String("URL="));
  // A "URL=" with nothing after it falls back to the file. For text "URL=abc\r\nNext", the address
  // is cut at the first line end and gives "abc".
  if (at < 0 || at >= text.size() - 4) return path;
  QString url = text.mid(at + 4);
  const qsizetype end = url.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (end >= 0) url.truncate(end);
  return url.isEmpty() ? path : url;
}

QString dragTextFor(const Item& item) {
  // The category goes in as its stored text: category "3" and path "x/Tool.app" give "
  // [LNC:3:Tool.app] ".
  return QStringLiteral(" [LNC:%1:%2] ").arg(item.category, QFileInfo(item.path).fileName());
}

}  // namespace pravella::launcher
