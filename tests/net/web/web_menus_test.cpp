// The lists behind the web sheet's menus: search-site lines, own bookmarks, a browser's
// bookmark tree and the history menu.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "net/web/web_menus.h"
#include "platform/property_list.h"

namespace {

using namespace pravella::web;
using Kind = SearchSiteItem::Kind;

// Renders a menu as one string so a whole menu can be compared at once: separators become "--",
// other items show their text, and all are joined by '|'. For example, a separator followed by
// "word" gives "--|word".
QString describe(const std::vector<SearchSiteItem>& items) {
  QStringList out;
  for (const SearchSiteItem& i : items)
    out << (i.kind == Kind::Separator ? QStringLiteral("--") : i.text);
  return out.join(QLatin1Char('|'));
}

TEST(WebMenus, SearchSiteLines) {
  struct Case {
    const char* text;
    const char* menu;
  };
  // Every menu starts with EditBookmark and a separator. Blank lines are dropped, and a trailing
  // newline adds nothing. Any line that begins with "-" becomes a separator, whatever follows it:
  // "-a separator too" gives "--".
  const Case cases[] = {
      {"word\n\n-\nhttp://example.org/", "EditBookmark|--|word|--|http://example.org/"},
      {"", "EditBookmark|--"},
      {"-a separator too\nlast", "EditBookmark|--|--|last"},
      {"one\n", "EditBookmark|--|one"},
  };
  // The input text is printed with any failure, so the failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(describe(searchSiteMenu(QString::fromUtf8(c.text))), QLatin1String(c.menu)) << c.text;
  EXPECT_EQ(searchSiteMenu(defaultSearchSiteText()).size(), 5u);
  EXPECT_TRUE(defaultSearchSiteText().endsWith(QLatin1String("\nPravella")));
}

TEST(WebMenus, OwnBookmarksDefaultsAreWrittenOnlyWhenTheFileIsMissing) {
  const std::vector<WebBookmark> defaults = defaultWebBookmarks();
  ASSERT_EQ(defaults.size(), 5u);
  const char* names[] = {"Pravella", "Links", "Yahoo", "Google", "Wiki"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(defaults[i].name, QLatin1String(names[i]));
  EXPECT_TRUE(defaults[4].url.endsWith(QLatin1String("/wiki/")));

  const QString path = QDir::home().filePath(QStringLiteral("webBookmark.plist"));
  EXPECT_EQ(loadWebBookmarks(path).size(), 5u);
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(webBookmarksFrom(*pravella::plist::readFile(path)).size(), 5u);

  // The user's own list is read as it is, however long.
  std::vector<WebBookmark> mine{{QStringLiteral("A"), QStringLiteral("http://a/")}};
  // Once the file holds a one-item list, loading returns that list and not the defaults.
  ASSERT_TRUE(pravella::plist::writeFile(path, webBookmarksToVariant(mine)));
  const std::vector<WebBookmark> read = loadWebBookmarks(path);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].url, QStringLiteral("http://a/"));

  // A broken file gives the defaults and is kept, moved aside, for the user to mend.
  QFile broken(path);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // This is a plist cut off with its elements still open. Loading gives the defaults again and
  // renames the file to path + ".damaged", with its bytes unchanged.
  broken.write("<plist><array><dict>");
  broken.close();
  EXPECT_EQ(loadWebBookmarks(path).size(), 5u);
  EXPECT_FALSE(QFile::exists(path));
  QFile again(path + QStringLiteral(".damaged"));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), QByteArray("<plist><array><dict>"));
}

TEST(WebMenus, BrowserBookmarkTree) {
  // Builds a leaf dictionary. The title is set inside URIDictionary only when it is valid, so
  // leaf(QVariant(), ...) makes a leaf with no title.
  const auto leaf = [](const QVariant& title, const char* url) {
    QVariantMap uri;
    if (title.isValid()) uri[QStringLiteral("title")] = title;
    return QVariantMap{{QStringLiteral("WebBookmarkType"), QStringLiteral("WebBookmarkTypeLeaf")},
                       {QStringLiteral("URIDictionary"), uri},
                       {QStringLiteral("URLString"), QLatin1String(url)}};
  };
  const QVariantMap untitled{{QStringLiteral("WebBookmarkType"), QStringLiteral("WebBookmarkTypeList")},
                             {QStringLiteral("Children"), QVariantList{leaf(QStringLiteral("Inner"), "http://i/")}}};
  const QVariantMap bar{{QStringLiteral("WebBookmarkType"), QStringLiteral("WebBookmarkTypeList")},
                        {QStringLiteral("Title"), QStringLiteral("Bar")},
                        {QStringLiteral("Children"), QVariantList{untitled, leaf(QVariant(), "http://skip/")}}};
  const QVariantMap proxy{{QStringLiteral("WebBookmarkType"), QStringLiteral("WebBookmarkTypeProxy")},
                          {QStringLiteral("Title"), QStringLiteral("History")}};
  // The root has three children: a titled list, a proxy and a titled leaf. Only two nodes come
  // back, because the proxy is left out. The untitled leaf under Bar is also dropped, so Bar keeps
  // one child.
  const QVariantMap root{{QStringLiteral("Children"), QVariantList{bar, proxy, leaf(QStringLiteral("Top"), "http://t/")}}};

  const std::vector<BrowserBookmark> nodes = browserBookmarksFrom(root);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_TRUE(nodes[0].folder);
  EXPECT_EQ(nodes[0].title, QStringLiteral("Bar"));
  ASSERT_EQ(nodes[0].children.size(), 1u);
  EXPECT_EQ(nodes[0].children[0].title, QStringLiteral("(\?\?\?\?\?)"));
  ASSERT_EQ(nodes[0].children[0].children.size(), 1u);
  EXPECT_EQ(nodes[0].children[0].children[0].url, QStringLiteral("http://i/"));
  EXPECT_FALSE(nodes[1].folder);
  EXPECT_EQ(nodes[1].title, QStringLiteral("Top"));

  // An empty map, an empty list and a missing file each give no nodes.
  EXPECT_TRUE(browserBookmarksFrom(QVariantMap{}).empty());
  EXPECT_TRUE(browserBookmarksFrom(QVariantList{}).empty());
  EXPECT_TRUE(readBrowserBookmarks(QDir::home().filePath(QStringLiteral("missing.plist"))).empty());
}

TEST(WebMenus, HistoryListsNewestFirstAndCompletesTitlesWhenLoaded) {
  WebHistoryMenu h;
  const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1000);
  // Each new URL goes to the front of the list. A page with no title shows its URL in the menu.
  h.visited(QStringLiteral("http://a/"), QStringLiteral("A page"), t0);
  h.visited(QStringLiteral("http://b/"), QString(), t0);
  ASSERT_EQ(h.entries().size(), 2u);
  EXPECT_EQ(h.entries()[0].menuTitle, QStringLiteral("http://b/"));
  EXPECT_EQ(h.entries()[1].menuTitle, QStringLiteral("A page"));

  const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
  // A title that arrives during a load takes effect only when loadFinished is called.
  h.titleReceived(QStringLiteral("http://b/"), thirty);
  EXPECT_EQ(h.entries()[0].menuTitle, QStringLiteral("http://b/"));  // until the load finishes
  h.loadFinished();
  EXPECT_EQ(h.entries()[0].menuTitle, thirty);

  // A second visit keeps one entry.
  h.visited(QStringLiteral("http://a/"), QStringLiteral("A page"), t0.addSecs(5));
  EXPECT_EQ(h.entries().size(), 2u);
  EXPECT_EQ(h.entries()[1].lastVisited, t0.addSecs(5));

  h.visited(QStringLiteral("http://c/"), QString(), t0);
  // Context entries leave out the untitled "c" and shorten titles to 25 characters. The
  // 30-character title becomes "abcdefghijklmnopqrstuvwxy".
  const std::vector<WebHistoryMenu::Entry> context = h.contextEntries();
  ASSERT_EQ(context.size(), 2u);  // the untitled page is left out
  EXPECT_EQ(context[0].title, thirty.left(25));
  EXPECT_EQ(context[1].title, QStringLiteral("A page"));

  // Clearing empties the entries.
  h.clear();
  EXPECT_TRUE(h.entries().empty());
}

}  // namespace
