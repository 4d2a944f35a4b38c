/*
 * Builds the web sheet's menus from plain text and property lists: the search-site menu, the
 * sheet's own bookmarks (read, or the default set written out), the browser's bookmark tree, and a
 * visit history. Bookmarks pass between a vector of name and URL pairs and a QVariant list of
 * maps, which loadWebBookmarks uses both to write the defaults and to read a file. WebHistoryMenu
 * puts each newly seen URL at the front; an entry seen without a title shows its URL in the menu
 * until loadFinished puts in the title received meanwhile.
 */
#include "net/web/web_menus.h"

#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

#include "net/web/web_sites.h"
#include "platform/property_list.h"
#include "platform/settings_files.h"

namespace pravella::web {

// The menu always opens with the EditBookmark item and a separator; empty lines are skipped and a
// line beginning with "-" becomes a separator, so "A\n-\nB" gives EditBookmark, separator, A,
// separator, B.
std::vector<SearchSiteItem> searchSiteMenu(const QString& plainText) {
  std::vector<SearchSiteItem> items{{SearchSiteItem::Kind::EditBookmark, QStringLiteral("EditBookmark")},
                                    {SearchSiteItem::Kind::Separator, {}}};
  for (const QString& line : plainText.split(QLatin1Char('\n'))) {
    if (line.isEmpty()) continue;
    if (line.startsWith(QLatin1Char('-')))
      items.push_back({SearchSiteItem::Kind::Separator, {}});
    else
      items.push_back({SearchSiteItem::Kind::Entry, line});
  }
  return items;
}

QString defaultSearchSiteText() { return QStringLiteral("BBC News\nReuters\nPravella"); }

std::vector<WebBookmark> defaultWebBookmarks() {
  return {{QStringLiteral("Pravella"), QLatin1String(kProductPage)},
          {QStringLiteral("Links"), QLatin1String(kLinksPage)},
          {QStringLiteral("Yahoo"), QLatin1String(kPortalPage)},
          {QStringLiteral("Google"), QLatin1String(kNewsPage)},
          {QStringLiteral("Wiki"), QStringLiteral("http://") + QLatin1String(kEncyclopediaHost) +
                                       QStringLiteral("/wiki/")}};
}

std::vector<WebBookmark> webBookmarksFrom(const QVariant& root, bool* ok) {
  std::vector<WebBookmark> marks;
  // Only a top-level list counts; an element that is no map still yields a bookmark, with empty
  // name and URL.
  const bool isList = root.typeId() == QMetaType::QVariantList;
  if (ok) *ok = isList;
  if (!isList) return marks;
  for (const QVariant& v : root.toList()) {
    const QVariantMap m = v.toMap();
    marks.push_back({m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("url")).toString()});
  }
  return marks;
}

QVariant webBookmarksToVariant(const std::vector<WebBookmark>& marks) {
  QVariantList list;
  for (const WebBookmark& m : marks)
    list.append(QVariantMap{{QStringLiteral("name"), m.name}, {QStringLiteral("url"), m.url}});
  return list;
}

std::vector<WebBookmark> loadWebBookmarks(const QString& path) {
  // A missing file is created with the default bookmarks; the write's result is not checked, so
  // the defaults are returned either way.
  if (!QFileInfo::exists(path)) {
    std::vector<WebBookmark> marks = defaultWebBookmarks();
    plist::writeFile(path, webBookmarksToVariant(marks));
    return marks;
  }
  bool ok = false;
  const std::optional<QVariant> root = settings_files::readFile(path);
  std::vector<WebBookmark> marks = root ? webBookmarksFrom(*root, &ok) : std::vector<WebBookmark>{};
  // A file that reads but holds no list is set aside and the defaults stand in; when readFile
  // gives nothing, the defaults are returned without this call.
  if (root && !ok) settings_files::setAside(path, QStringLiteral("it holds no list of bookmarks"));
  return ok ? marks : defaultWebBookmarks();
}

namespace {

void readNode(const QVariantMap& node, std::vector<BrowserBookmark>& into) {
  const QString type = node.value(QStringLiteral("WebBookmarkType")).toString();
  if (type == QLatin1String("WebBookmarkTypeList")) {
    BrowserBookmark folder;
    folder.folder = true;
    folder.title = node.value(QStringLiteral("Title")).toString();
    // Only a missing Title key gets the placeholder; a Title that is present but empty stays
    // empty.
    if (!node.contains(QStringLiteral("Title"))) folder.title = QStringLiteral("(\?\?\?\?\?)");
    for (const QVariant& child : node.value(QStringLiteral("Children")).toList())
      readNode(child.toMap(), folder.children);
    into.push_back(std::move(folder));
  } else if (type == QLatin1String("WebBookmarkTypeLeaf")) {
    const QVariantMap uri = node.value(QStringLiteral("URIDictionary")).toMap();
    // A leaf whose URIDictionary has no title is dropped; nodes of any other type are skipped
    // along with their children.
    if (!uri.contains(QStringLiteral("title"))) return;
    into.push_back({false, uri.value(QStringLiteral("title")).toString(),
                    node.value(QStringLiteral("URLString")).toString(), {}});
  }
}

}  // namespace

std::vector<BrowserBookmark> browserBookmarksFrom(const QVariant& root) {
  std::vector<BrowserBookmark> nodes;
  // Only the root map's Children are read; the root itself yields no node.
  for (const QVariant& child : root.toMap().value(QStringLiteral("Children")).toList())
    readNode(child.toMap(), nodes);
  return nodes;
}

std::vector<BrowserBookmark> readBrowserBookmarks(const QString& path) {
  if (!QFileInfo::exists(path)) return {};
  const std::optional<QVariant> root = plist::readFile(path);
  return root ? browserBookmarksFrom(*root) : std::vector<BrowserBookmark>{};
}

void WebHistoryMenu::visited(const QString& url, const QString& title, const QDateTime& when) {
  // A URL already listed keeps its place and its titles; only its time changes.
  for (Entry& e : entries_)
    if (e.url == url) {
      e.lastVisited = when;
      return;
    }
  Entry e{url, title, title.isEmpty() ? url : title, when};
  if (title.isEmpty()) suspended_.push_back(url);
  entries_.insert(entries_.begin(), std::move(e));
}

// Only title changes here: menuTitle of an entry that had no title changes at loadFinished, and
// any other entry keeps the menu text it was first seen with.
void WebHistoryMenu::titleReceived(const QString& url, const QString& title) {
  for (Entry& e : entries_)
    if (e.url == url) e.title = title;
}

void WebHistoryMenu::loadFinished() {
  for (const QString& url : suspended_)
    for (Entry& e : entries_)
      if (e.url == url && !e.title.isEmpty()) e.menuTitle = e.title;
  suspended_.clear();
}

void WebHistoryMenu::clear() {
  entries_.clear();
  suspended_.clear();
}

std::vector<WebHistoryMenu::Entry> WebHistoryMenu::contextEntries() const {
  std::vector<Entry> out;
  for (const Entry& e : entries_) {
    // Entries still without a title are left out; the others are cut to kContextTitleLength
    // characters, and their menuTitle follows the cut title.
    if (e.title.isEmpty()) continue;
    Entry cut = e;
    cut.title = e.title.left(kContextTitleLength);
    cut.menuTitle = cut.title;
    out.push_back(std::move(cut));
  }
  return out;
}

}  // namespace pravella::web
