/*
 * Tests the web URL-list helpers and what each returns for given input. They cover splitting
 * option fields into words, building wget and curl argument lists that always put "--" before the
 * address, and deciding which addresses may be fetched. They also cover naming ".pictd" folders
 * and finding today's download folder. The picture-form arguments change when a marker file is
 * present. URL tables are loaded from and saved to three parallel preference arrays, and these
 * tests create files in the preferences folder.
 */
#include "net/web/url_lists.h"
#include "net/transfer_limits.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "platform/paths.h"
#include "platform/property_list.h"

namespace web = pravella::web;

// An empty word would reach wget or curl as an argument of its own, which they take for an
// address.
TEST(UrlLists, OptionWordsSplitAtBlanksAndLeaveNoEmptyWord) {
  const struct {
    const char* field;
    QStringList words;
  } cases[] = {
      {"", {}},         {" ", {}}, {"-N", {"-N"}}, {"-r -l 1", {"-r", "-l", "1"}}, {"-r  -N", {"-r", "-N"}},
      {" -q ", {"-q"}},
  };
  for (const auto& c : cases) EXPECT_EQ(web::optionWords(QString::fromUtf8(c.field)), c.words) << c.field;
  // The "--" ends option parsing, so an address such as "--version" on the next line reaches the
  // tool as an address, not as an option.
  EXPECT_EQ(web::addressArguments(web::optionWords(""), "http://h/"), (QStringList{"--", "http://h/"}));
  EXPECT_EQ(web::addressArguments({"-q"}, "--version"), (QStringList{"-q", "--", "--version"}));
  // The transfer bounds come first in every table download list, ahead of the fixed curl flags.
  const QStringList bounds = pravella::curlBounds(pravella::transferLimits());
  EXPECT_EQ(web::tableDownloadArguments("http://h/a", "a", false),
            bounds + (QStringList{"--location", "--remote-time", "--no-buffer", "--output", "./a", "--",
                                  "http://h/a"}));
  // With a copy of the local file beside it, only a newer one is fetched; "-" is a file too.
  EXPECT_EQ(web::tableDownloadArguments("http://h/-", "-", true),
            bounds + (QStringList{"--location", "--remote-time", "--no-buffer", "--time-cond", "./-",
                                  "--output", "./-", "--", "http://h/-"}));
}

// Only http, https, ftp and ftps pass, with the scheme in any case and something after "://".
// Option-like text, bare hosts, other schemes and leading blanks are refused.
TEST(UrlLists, OnlyAddressesWithADownloadSchemeAreFetched) {
  const struct {
    const char* url;
    bool fetched;
  } cases[] = {
      {"http://example.org/a", true},
      {"HTTPS://example.org/", true},
      {"ftp://ftp.example.org/pub/f", true},
      {"ftps://h/x", true},
      {"--version", false},
      {"-O/tmp/x", false},
      {"example.org/a", false},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"", false},
      {" http://h/", false},
      {"javascript:x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(web::isDownloadAddress(QString::fromUtf8(c.url)), c.fetched) << c.url;
}

TEST(UrlLists, CurlTakesLinesBeginningWithHttpOrFtp) {
  const QString text = QStringLiteral(
      "http://a.example/x\nftp.example.org/pub/f\nexample.org/y\nhttps://b.example/z\n ftp://c\n\nftp://d/e");
  // A line is kept when it starts with "http" or "ftp" at its very first character, even without
  // "://", as "ftp.example.org/pub/f" shows. Lines with a leading blank, empty lines and
  // "example.org/y" are dropped.
  EXPECT_EQ(web::curlLines(text), (QStringList{"http://a.example/x", "ftp.example.org/pub/f", "https://b.example/z",
                                               "ftp://d/e"}));
}

TEST(UrlLists, FolderNamesGetThePictdExtensionAndStayInsideTheDay) {
  const struct {
    const char* typed;
    const char* folder;  // "" = refused
  } cases[] = {
      {"news", "news.pictd"},   {"news.txt", "news.pictd"}, {"a.b.jpg", "a.b.pictd"}, {"x.pictd", "x.pictd"},
      {"", ""},                 {".txt", ""},               {".", ""},                {"..", ""},
      {"../up", ""},            {"a/b", ""},                {"/tmp", ""},             {"...", ""},
  };
  // Only the last extension is replaced, so "a.b.jpg" gives "a.b.pictd". An empty base name, dots
  // only, or any slash gives an empty string, which keeps the folder inside the day folder.
  for (const auto& c : cases) EXPECT_EQ(web::pictdFolderName(QString::fromUtf8(c.typed)), c.folder) << c.typed;
  // An embedded NUL character is refused as well.
  EXPECT_EQ(web::pictdFolderName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QString());
}

TEST(UrlLists, DownloadsGoToTodaysFolder) {
  // The day it is asked on, either side of a midnight that passes meanwhile.
  const QDate before = QDate::currentDate();
  const QString folder = web::todayFolder();
  const QString downloads = web::downloadFolder();
  const QDate after = QDate::currentDate();
  const auto dayFolder = [](const QDate& day) { return pravella::paths::dayFolder(day.year(), day.month(), day.day()); };
  EXPECT_TRUE(folder == dayFolder(before) || folder == dayFolder(after)) << folder.toStdString();
  EXPECT_TRUE(downloads == dayFolder(before) + "/download.pictd" || downloads == dayFolder(after) + "/download.pictd")
      << downloads.toStdString();
  // The file name is the last path segment with the query removed. An address ending in "/" gives
  // an empty path here but "index.html" from downloadedName.
  EXPECT_EQ(web::downloadedFile("/f", "http://h:1/a/b/pic.png?x=1"), "/f/pic.png");
  EXPECT_EQ(web::downloadedFile("/f", "http://h:1/"), QString());
  EXPECT_EQ(web::downloadedName("http://h:1/a/b/pic.png?x=1"), "pic.png");
  EXPECT_EQ(web::downloadedName("http://h:1/"), "index.html");
}

TEST(UrlLists, PictureFormSendsTheAgentOnlyWithTheMarkerFile) {
  // The quota 1073741824 is 1024³ bytes. These wget bounds sit between the accept list and the
  // "--" separator.
  const QStringList bounds{"--timeout=60", "--tries=3", "--waitretry=60", "--quota=1073741824"};
  const QStringList plain = QStringList{"-r", "-A", ".gif,.JPG,.jpg"} + bounds + QStringList{"--", "http://h/"};
  EXPECT_EQ(web::pictureFormArguments("http://h/"), plain);
  QDir().mkpath(pravella::paths::preferences());
  // Creating preferences/xxx.txt adds "-U" and the agent string after the accept list. The file is
  // left in place after the test.
  QFile marker(pravella::paths::preferences() + "/xxx.txt");
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  EXPECT_EQ(web::pictureFormArguments("http://h/"),
            (QStringList{"-r", "-A", ".gif,.JPG,.jpg", "-U", "Mozilla/4.03 [en] (X11; I; SunOS 5.5.1 sun4u)"} +
             bounds + QStringList{"--", "http://h/"}));
}

TEST(UrlLists, UnequalListsReadAsEmptyEntriesAndSavesWriteAllThree) {
  const QString prefs = pravella::paths::preferences();
  QDir().mkpath(prefs);
  ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url1.dat", {"a", "b", "c"}).ok);
  ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url2.dat", {"daily"}).ok);
  // url1 holds three names and url2 only one period, so the table has three rows. Missing periods
  // and URLs read as empty strings.
  web::UrlTable t = web::loadUrlTable();
  EXPECT_EQ(t.rows(), 3);
  EXPECT_EQ(t.periods, (QStringList{"daily", "", ""}));
  EXPECT_EQ(t.urls, (QStringList{"", "", ""}));
  t.urls[1] = "http://h/b";
  // Saving writes all three arrays, so url3 comes back with the edited URL at index 1 and empty
  // entries around it.
  ASSERT_TRUE(web::saveUrlTable(t));
  EXPECT_EQ(pravella::plist::readStringArray(prefs + "/url3.dat"), (QStringList{"", "http://h/b", ""}));
  // readUrlTable reads from the folder it is given, and holds() checks one row as name, period and
  // URL.
  EXPECT_TRUE(web::readUrlTable(prefs).holds("b", "", "http://h/b"));
}

TEST(UrlLists, DefaultRowsComeFromTheResourcesUntilTheUserHasATable) {
  const web::UrlTable t = web::loadUrlTable();
  EXPECT_GT(t.rows(), 0);
  // Names and URLs must have the same length so that each row has both.
  EXPECT_EQ(t.urls.size(), t.names.size());
  for (const QString& url : t.urls) EXPECT_TRUE(url.startsWith("http")) << url.toStdString();
}

TEST(UrlLists, ShiftJisDropsWhatItCannotHold) {
  const struct {
    QString text, kept;
  } cases[] = {
      {"https://example.org/a?b=c", "https://example.org/a?b=c"},
      {QString::fromUtf8("東京 タワー"), QString::fromUtf8("東京 タワー")},
      {QString::fromUtf8("日本\U0001F600語"), QString::fromUtf8("日本語")},
      {QString::fromUtf8("한국"), ""},
  };
  // Characters Shift JIS cannot encode, such as the emoji and the Hangul, are removed and the rest
  // keep their order.
  for (const auto& c : cases) EXPECT_EQ(web::shiftJisCharactersOnly(c.text), c.kept) << c.text.toStdString();
}

TEST(UrlLists, BrowserFileHoldsTheName) {
  // The test expects no browser name stored before the first write, and a write followed by a read
  // returns the same string.
  EXPECT_EQ(web::readWebBrowser(), QString());
  ASSERT_TRUE(web::writeWebBrowser("firefox.desktop"));
  EXPECT_EQ(web::readWebBrowser(), "firefox.desktop");
}
