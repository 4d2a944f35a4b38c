/*
 * Checks how search text is folded and split into words, how a month's day folders are walked into
 * rows, how found or database paths become rows, and how rows follow a moved document. A row pairs
 * a day text with a name. A document outside the dated folders gets the day text "0/0/0" and its
 * full path as the name. The search history, category filter, text export and leading-integer
 * reading are checked against worked lists.
 */
#include "diary/month_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "diary/memo_search_text.h"
#include "platform/paths.h"

namespace {

using namespace pravella;

// Creates the parent folders first, so a deep day folder path needs no separate mkpath.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(SearchText, FoldsWidthCaseAndAccentsButKeepsVoicing) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ＡＢＣ１２３", "abc123", true},
      {"Café", "CAFE", true},
      {"ÉCOLE", "école", true},
      {"ｶﾞｷﾞ", "ガギ", true},      // half-width katakana with its voicing mark
      {"が", "か", false},          // the voicing mark is part of the letter
      {"ぱ", "は", false},
      {"日本語", "日本語", true},
      {"€", "?", false},            // no lossy code-page bytes: unmappable characters stay apart
      {"㈱", "(株)", true},
  };
  // Only whether the two folded texts are equal is checked, never the folded form itself.
  for (const Case& c : cases)
    EXPECT_EQ(foldForSearch(QString::fromUtf8(c.a)) == foldForSearch(QString::fromUtf8(c.b)), c.same)
        << c.a << " / " << c.b;
}

TEST(SearchText, WordsAndNameFilter) {
  // Both ASCII spaces and the ideographic space U+3000 split words, and blanks at either end give
  // no empty words.
  EXPECT_EQ(searchWords(QStringLiteral("  sun\u3000moon  ")), (QStringList{"sun", "moon"}));
  EXPECT_TRUE(searchWords(QStringLiteral(" \u3000 ")).isEmpty());
  EXPECT_FALSE(hasSearchText(QStringLiteral("\u3000")));
  EXPECT_TRUE(containsAllWords(QStringLiteral("it's a sunny day"), {"it's", "sun"}));
  EXPECT_FALSE(containsAllWords(QStringLiteral("sunny"), {"sun", "moon"}));
  // An empty word list matches nothing, not everything.
  EXPECT_FALSE(containsAllWords(QStringLiteral("sunny"), {}));

  struct Case {
    const char* name;
    const char* text;
    bool taken;
  } cases[] = {
      {"Trip.rtfd", "trip", true},
      {"Trip.rtfd", "ｔｒｉｐ", true},
      {"Trip.rtfd", "zoo trip", true},  // any word
      {"Trip.rtfd", "zoo", false},
      {"Trip.rtfd", "zoo ", true},      // a trailing blank is an empty word: every name
      {"Trip.rtfd", "zoo  bar", true},
      {"Trip.rtfd", "zoo\u3000", true},
      {"\"quoted\".rtfd", "\"quoted\"", true},
  };
  // A name is taken when any word of the text is found in it after folding.
  for (const Case& c : cases)
    EXPECT_EQ(findCheckFileName(QString::fromUtf8(c.name), QString::fromUtf8(c.text)), c.taken)
        << c.name << " / " << c.text;
}

TEST(MonthList, WalkVisitsTheDaysOfTheMonthInNameOrder) {
  // February has no day 30, so that folder is never walked though it holds a document.
  for (int d : {1, 28, 29, 30}) touch(paths::dayFolder(2000, 2, d) + QStringLiteral("/a.rtfd/TXT.rtf"));
  touch(paths::dayFolder(2000, 2, 1) + QStringLiteral("/B.txt"));
  touch(paths::dayFolder(2000, 2, 1) + QStringLiteral("/.hidden.txt"));
  QDir().mkpath(paths::dayFolder(2000, 2, 1) + QStringLiteral("/pictd"));
  // Rows are ordered by day, then by byte order of names, where the dot and upper case come before
  // lower case; hidden names are listed.
  const MonthList all = walkMonthFolders(2000, 2, QString());
  const MonthList expected = {{"2000/02/01", ".hidden.txt"}, {"2000/02/01", "B.txt"}, {"2000/02/01", "a.rtfd"},
                              {"2000/02/28", "a.rtfd"},      {"2000/02/29", "a.rtfd"}};
  EXPECT_EQ(all, expected);

  // 1900 is a century year that is no leap year, so its folder for day 29 is skipped as well.
  for (int d : {28, 29}) touch(paths::dayFolder(1900, 2, d) + QStringLiteral("/x.txt"));
  EXPECT_EQ(walkMonthFolders(1900, 2, QString()), (MonthList{{"1900/02/28", "x.txt"}}));

  // The filter folds case, so b finds B.txt.
  EXPECT_EQ(walkMonthFolders(2000, 2, QStringLiteral("b")), (MonthList{{"2000/02/01", "B.txt"}}));
  EXPECT_EQ(walkMonthFolders(2000, 2, QStringLiteral("pict")), (MonthList{{"2000/02/01", "pictd"}}));
  EXPECT_EQ(walkMonthFolders(2000, 2, QStringLiteral("\u3000 ")), expected);  // blanks only: no filter
  // A month with no day folders gives an empty list.
  EXPECT_TRUE(walkMonthFolders(2000, 3, QString()).empty());
}

TEST(MonthList, RowsOfFoundPaths) {
  struct Case {
    const char* path;
    std::optional<MonthListEntry> row;
  } cases[] = {
      {"/h/Documents/diary/2009/03/04/memo.rtfd", MonthListEntry{"2009/03/04", "memo.rtfd"}},
      {"/h/Documents/diary/Manual/cal/page.rtfd", MonthListEntry{"0/0/0", "/h/Documents/diary/Manual/cal/page.rtfd"}},
      {"/h/Documents/diary/2009/03/00/memo.rtfd", std::nullopt},
      {"/h/Documents/diary/2009/x/04/memo.rtfd", std::nullopt},
      {"/h/Documents/diary/Other/a/memo.rtfd", std::nullopt},
      {"a/b.rtfd", std::nullopt},
  };
  // Day rows come only from year/month/day paths under the diary with numeric levels and a nonzero
  // day; the Manual folder gives a 0/0/0 row with the full path, and any other path gives no row.
  for (const Case& c : cases) EXPECT_EQ(entryForFoundPath(QString::fromUtf8(c.path)), c.row) << c.path;
}

// The rows follow a document moved or renamed, or a folder it lies in; the others stay.
TEST(MonthList, RowsFollowAMove) {
  const QString diary = paths::diary();
  const QString manual = diary + "/Manual/cal/page.rtfd";
  const MonthList rows = {{"2009/03/04", "memo.rtfd"},
                          {"2009/03/04", "memo.rtfd.old"},
                          {"2009/03/05", "memo.rtfd"},
                          {"0/0/0", manual}};
  struct Case {
    const char* name;
    QString from, to;
    MonthList after;
  } cases[] = {
      {"renamed",
       diary + "/2009/03/04/memo.rtfd",
       diary + "/2009/03/04/plan.rtfd",
       {{"2009/03/04", "plan.rtfd"}, rows[1], rows[2], rows[3]}},
      {"to another day",
       diary + "/2009/03/05/memo.rtfd",
       diary + "/2009/03/09/memo.001.rtfd",
       {rows[0], rows[1], {"2009/03/09", "memo.001.rtfd"}, rows[3]}},
      {"its day folder moved",
       diary + "/2009/03/04",
       diary + "/2010/01/02",
       {{"2010/01/02", "memo.rtfd"}, {"2010/01/02", "memo.rtfd.old"}, rows[2], rows[3]}},
      {"out of the diary",
       diary + "/2009/03/04/memo.rtfd",
       "/elsewhere/2009/03/04/memo.rtfd",
       {{"0/0/0", "/elsewhere/2009/03/04/memo.rtfd"}, rows[1], rows[2], rows[3]}},
      {"a manual document",
       manual,
       diary + "/2009/03/06/page.rtfd",
       {rows[0], rows[1], rows[2], {"2009/03/06", "page.rtfd"}}},
      {"another document", diary + "/2009/03/04/memo", diary + "/2009/03/04/x", rows},
  };
  // Each case starts from a fresh copy of rows. A row follows when from is its own path or a
  // folder above it; memo.rtfd.old shows that a name merely beginning with from stays, and a move
  // out of the diary turns the row into 0/0/0 with the full path.
  for (const Case& c : cases) {
    MonthList moved = rows;
    followMovedEntries(moved, c.from, c.to);
    EXPECT_EQ(moved, c.after) << c.name;
  }
}

TEST(MonthList, ScopesOfAllMemos) {
  for (const char* name : {"1899", "1900", "2009", "vkData", "Manual"}) QDir().mkpath(paths::diary() + "/" + name);
  const QString d = paths::diary() + "/";
  // Only year folders from 1900 up count; 1899 and vkData are left out, and Manual joins only when
  // asked for.
  EXPECT_EQ(allMemoScopes(false), (QStringList{d + "1900", d + "2009"}));
  EXPECT_EQ(allMemoScopes(true), (QStringList{d + "1900", d + "2009", d + "Manual"}));
}

TEST(MonthList, DatabaseHitsCategoriesHistoryAndAnswer) {
  const MonthList rows = entriesFromDatabaseHits(
      {"/h/Documents/diary/2009/03/04/Diet day.rtfd", "/h/Documents/diary/2009/3/5/Work.txt"});
  // The day text is kept as the path writes it, the unpadded 3/5 included.
  EXPECT_EQ(rows, (MonthList{{"2009/03/04", "Diet day.rtfd"}, {"2009/3/5", "Work.txt"}}));
  EXPECT_EQ(filterByCategory(rows, QStringLiteral("Diet")), (MonthList{rows[0]}));
  EXPECT_EQ(filterByCategory(rows, QString()), rows);
  // Category matching is case-sensitive, and an empty category keeps every row.
  EXPECT_TRUE(filterByCategory(rows, QStringLiteral("diet")).empty());

  QStringList history;
  // Each string goes to the front and an earlier copy of it is dropped: a, then b a, a b, c a b, b
  // c a.
  for (const char* s : {"a", "b", "a", "c", "b"}) addStringToSearchList(history, QString::fromLatin1(s));
  EXPECT_EQ(history, (QStringList{"b", "c", "a"}));

  // Each row is one line: a blank, the day and name joined by a slash inside brackets, then a
  // blank; no rows give an empty text.
  EXPECT_EQ(monthListText(rows), QStringLiteral(" [2009/03/04/Diet day.rtfd] \n [2009/3/5/Work.txt] \n"));
  EXPECT_EQ(monthListText({}), QString());
}

TEST(MonthList, LeadingIntegerReadsLikeIntValue) {
  EXPECT_EQ(leadingInteger(QStringLiteral("2009")), 2009);
  EXPECT_EQ(leadingInteger(QStringLiteral("2009.bak")), 2009);
  EXPECT_EQ(leadingInteger(QStringLiteral("vkData")), 0);
  EXPECT_EQ(leadingInteger(QStringLiteral("-5")), -5);
  // Too many digits must still give a large number; only a lower bound is checked.
  EXPECT_GT(leadingInteger(QStringLiteral("99999999999999999999999999")), 9999);
}

}  // namespace
