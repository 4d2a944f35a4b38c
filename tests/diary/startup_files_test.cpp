/*
 * Checks the files the application handles at start and the settings files it keeps: the diary
 * folder tree, copying shipped defaults without replacing the user's own, the remembered string
 * and recent memo list, emptying the work folder, and choosing module files to run at launch. It
 * also checks reading the window frame and side view widths with their fallbacks, parsing and
 * loading the function alias file into the installed table, and making, listing and reading back
 * day folders. Tests run under a test home, and ConsoleCapture catches the printed reports so
 * their text can be checked.
 */
#include "diary/startup_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <string>

#include "diary/day_folders.h"
#include "diary/func_alias_file.h"
#include "lang/values.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "support/console_capture.h"
#include "support/test_home.h"
#include "support/test_files.h"

namespace {

using pravella::test::writeFile;

namespace paths = pravella::paths;
using pravella::test::ConsoleCapture;

// A missing file reads as empty bytes, so a check for absence uses QFileInfo::exists instead.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A resources folder of the test's own, so that tests can leave files out of it.
QString useOwnResources() {
  const QString dir = pravella::test::home() + QStringLiteral("/resources");
  QDir().mkpath(dir);
  // Resources are then looked up in this folder, which stays empty; the variable stays set until
  // it is unset, so each test that calls this holds a ResourcesGuard.
  qputenv("PRAVELLA_RESOURCES", QFile::encodeName(dir));
  return dir;
}

// Unsets the variable in its destructor, so that later tests see the shipped resources again even
// when an assertion ends a test early.
struct ResourcesGuard {
  ~ResourcesGuard() { qunsetenv("PRAVELLA_RESOURCES"); }
};

TEST(StartupFiles, FirstStartBuildsTheFolderTreeAndCopiesTheDefaults) {
  // The tree is made first, since the defaults are copied into the preferences folder it holds.
  pravella::ensureDiaryFolderTree();
  ASSERT_TRUE(pravella::copyMissingResource(QStringLiteral("rgbColor.dat"), paths::vkPreferences()));
  ASSERT_TRUE(pravella::copyMissingResource(QStringLiteral("FuncAlias.rtf"), paths::vkPreferences()));
  pravella::ensureModulesAndSupportFolders();

  for (const QString& dir : {paths::documents(), paths::diary(), paths::vkData(), paths::vkPreferences(),
                             paths::modules(), paths::applicationSupport()})
    EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
  // The support folder lies under the home's .config folder.
  EXPECT_TRUE(paths::applicationSupport().startsWith(pravella::test::home() + QStringLiteral("/.config/")));

  // Copied, not moved: the shipped files stay, the copies are the user's to change.
  for (const char* name : {"rgbColor.dat", "FuncAlias.rtf"}) {
    const QString shipped = paths::resource(QString::fromLatin1(name));
    const QString copy = paths::vkPreferences() + QLatin1Char('/') + QString::fromLatin1(name);
    EXPECT_TRUE(QFileInfo::exists(shipped)) << name;
    EXPECT_EQ(readFile(copy), readFile(shipped)) << name;
    EXPECT_TRUE(QFileInfo(copy).isWritable()) << name;
  }
  EXPECT_TRUE(readFile(paths::vkPreferences() + "/rgbColor.dat").startsWith("snow 255 250 250\n"));
  // The shipped alias file reads as rich text and holds only comments.
  pravella::installFuncAliases({{"old", "table"}});
  EXPECT_TRUE(pravella::loadFuncAlias());
  EXPECT_TRUE(pravella::installedFuncAliases().empty());

  // Remembered string: created holding " ♻ " as UTF-8.
  EXPECT_EQ(pravella::loadRememberString(), QStringLiteral(" \u267B "));
  EXPECT_EQ(readFile(paths::vkPreferences() + "/rememberString.txt"), QByteArray(" \xE2\x99\xBB "));
}

TEST(StartupFiles, TheUsersOwnFilesAreNeverReplaced) {
  pravella::ensureDiaryFolderTree();
  writeFile(paths::vkPreferences() + "/rgbColor.dat", "mine 1 2 3\n");
  writeFile(paths::vkPreferences() + "/rememberString.txt", "kept");
  // An existing copy counts as success and is left as the user wrote it.
  EXPECT_TRUE(pravella::copyMissingResource(QStringLiteral("rgbColor.dat"), paths::vkPreferences()));
  EXPECT_EQ(readFile(paths::vkPreferences() + "/rgbColor.dat"), "mine 1 2 3\n");
  // An existing remembered-string file is read, not reset to the default.
  EXPECT_EQ(pravella::loadRememberString(), "kept");
  EXPECT_EQ(readFile(paths::vkPreferences() + "/rememberString.txt"), "kept");
}

TEST(StartupFiles, AMissingResourceIsReportedAndNothingIsWritten) {
  ResourcesGuard guard;
  // Called after the guard is made, so the variable is unset when the test ends.
  useOwnResources();
  pravella::ensureDiaryFolderTree();
  ConsoleCapture console;
  // With no shipped file to copy, the call fails, writes nothing into the preferences folder and
  // prints which file it could not copy.
  EXPECT_FALSE(pravella::copyMissingResource(QStringLiteral("rgbColor.dat"), paths::vkPreferences()));
  EXPECT_FALSE(QFileInfo::exists(paths::vkPreferences() + "/rgbColor.dat"));
  EXPECT_NE(console.text().find("Can not copy rgbColor.dat"), std::string::npos) << console.text();
}

TEST(StartupFiles, AFolderThatCannotBeMadeIsReportedAndStartUpGoesOn) {
  // A file where the work folder should be.
  writeFile(paths::vkData(), "in the way");
  ConsoleCapture console;
  pravella::ensureDiaryFolderTree();
  // The failure is printed and start-up goes on past it: the preferences folder is still made.
  EXPECT_NE(console.text().find("Can not Create vkData Folder folder(0)!\n"), std::string::npos);
  EXPECT_TRUE(QFileInfo(paths::vkPreferences()).isDir());
}

TEST(StartupFiles, RecentMemoListRoundTripsAndABadFileGivesAnEmptyList) {
  // A fresh home has no list file, which reads as an empty list.
  EXPECT_TRUE(pravella::readRecentMemo().isEmpty());
  const QStringList list = {"/h/Documents/diary/2008/03/05/a.rtfd", "/h/Documents/diary/2008/03/06/b.rtf"};
  ASSERT_TRUE(pravella::writeRecentMemo(list));  // the Preferences folder is made when missing
  EXPECT_EQ(pravella::readRecentMemo(), list);
  // The list is stored as a property list array.
  EXPECT_TRUE(readFile(paths::preferences() + "/recentMemo.dat").contains("<array>"));

  writeFile(paths::preferences() + "/recentMemo.dat", "not a property list");
  ConsoleCapture console;
  // A file that is no property list gives an empty list and a console message naming the file.
  EXPECT_TRUE(pravella::readRecentMemo().isEmpty());
  EXPECT_NE(console.text().find("recentMemo.dat"), std::string::npos);
}

TEST(StartupFiles, TheWorkFolderIsEmptiedWithoutFollowingLinks) {
  const QString outside = pravella::test::home() + "/outside";
  writeFile(outside + "/keep.txt", "keep");
  writeFile(paths::vkData() + "/plot.gp", "x");
  writeFile(paths::vkData() + "/.hidden", "x");
  writeFile(paths::vkData() + "/sub/deep/file.png", "x");
  // The link points at a folder outside vkData whose contents must survive.
  ASSERT_TRUE(QFile::link(outside, paths::vkData() + "/link"));

  // The link itself is removed without entering it, hidden files and nested folders go too, and
  // vkData itself is kept.
  pravella::deleteVkDataFiles();
  EXPECT_TRUE(
      QDir(paths::vkData()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  EXPECT_TRUE(QFileInfo(paths::vkData()).isDir());
  EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
}

TEST(StartupFiles, OnlyModuleFilesWithTheInnerVkExtensionRunAtLaunch) {
  for (const char* name :
       {"x.rtf", "x.vk.rtf", "matrix.vk.rtfd/TXT.rtf", "b.vk.txt", "vk.rtf", "c.VK.rtf", "a.vk.rtf"})
    writeFile(paths::modules() + "/" + name, "m");
  // Only names with .vk. before an rtf or rtfd extension are run: x.rtf lacks it, b.vk.txt has
  // another outer extension, vk.rtf has no name before it, and c.VK.rtf differs in case. The
  // package matrix.vk.rtfd is listed itself rather than its inner TXT.rtf, and the list is in name
  // order.
  EXPECT_EQ(pravella::moduleFilesToRun(paths::modules()),
            QStringList({paths::modules() + "/a.vk.rtf", paths::modules() + "/matrix.vk.rtfd",
                         paths::modules() + "/x.vk.rtf"}));
}

TEST(StartupFiles, WindowFrameFile) {
  const QString path = pravella::windowFrameFilePath();
  EXPECT_EQ(path, paths::applicationSupport() + "/windowPositionAndSize.dat");
  // readWindowFrameFile gives an empty optional when the file is missing.
  EXPECT_FALSE(pravella::readWindowFrameFile(path));  // no file: nothing changes

  // The frame's x, y, width and height, then five side view widths.
  pravella::WindowFrame frame{10, 20, 900, 700, {1, 2, 3, 4, 5.5}};
  ASSERT_TRUE(pravella::writeWindowFrameFile(path, frame));
  // Each number is written as a string with six decimals, as printf's %f gives.
  EXPECT_EQ(pravella::plist::readStringArray(path),
            QStringList({"10.000000", "20.000000", "900.000000", "700.000000", "1.000000", "2.000000",
                         "3.000000", "4.000000", "5.500000"}));
  std::optional<pravella::WindowFrame> back = pravella::readWindowFrameFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->x, 10);
  EXPECT_EQ(back->height, 700);
  EXPECT_EQ(back->sideWidths[4], 5.5);

  // Four items keep the frame; every side view gets the width 500.
  ConsoleCapture console;
  // Only the four frame values, with no side widths.
  ASSERT_TRUE(pravella::plist::writeStringArray(path, {"1", "2", "300", "400"}));
  back = pravella::readWindowFrameFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 300);
  for (double w : back->sideWidths) EXPECT_EQ(w, 500);
  EXPECT_NE(console.text().find("holds 4 items"), std::string::npos);

  // Too few items, an empty frame or no property list: the file is not used.
  ASSERT_TRUE(pravella::plist::writeStringArray(path, {"1", "2", "300"}));
  // Three items are too few for a frame.
  EXPECT_FALSE(pravella::readWindowFrameFile(path));
  // A frame value that is no number leaves the frame empty, and the file is not used.
  ASSERT_TRUE(pravella::plist::writeStringArray(path, {"1", "2", "abc", "400"}));
  EXPECT_FALSE(pravella::readWindowFrameFile(path));
  // Bytes that are no property list are not used either.
  writeFile(path, "garbage");
  EXPECT_FALSE(pravella::readWindowFrameFile(path));
}

TEST(StartupFiles, SideViewWidthsBesideTheWindowFrame) {
  const QString path = pravella::sideViewWidthsFilePath();
  EXPECT_EQ(path, paths::applicationSupport() + "/sideViewWidths.dat");
  // A missing file gives an empty map.
  EXPECT_TRUE(pravella::readSideViewWidths(path).empty());  // no file: none remembered

  const std::map<QString, int> widths{{"finderDrawer", 420}, {"toolDrawer", 615}};
  ASSERT_TRUE(pravella::writeSideViewWidths(path, widths));
  // A round trip gives the same map back.
  EXPECT_EQ(pravella::readSideViewWidths(path), widths);

  // Entries that are no positive width are left out; a file that is no dictionary gives none
  // and goes aside, so that the next save of the widths writes beside it.
  ConsoleCapture console;
  // 300.0 is kept as 300; a text, a negative number, zero and a list are dropped.
  ASSERT_TRUE(pravella::plist::writeFile(
      path, QVariantMap{{"a", 300.0}, {"b", "wide"}, {"c", -4.0}, {"d", 0.0}, {"e", QVariantList{1}}}));
  EXPECT_EQ(pravella::readSideViewWidths(path), (std::map<QString, int>{{"a", 300}}));
  // An array is a property list, but not a dictionary.
  ASSERT_TRUE(pravella::plist::writeStringArray(path, {"300"}));
  EXPECT_TRUE(pravella::readSideViewWidths(path).empty());
  // The file was set aside whole: its bytes are those of the array written.
  EXPECT_EQ(readFile(path + ".damaged"), pravella::plist::serialize(QStringList{"300"}));
  writeFile(path, "garbage");
  EXPECT_TRUE(pravella::readSideViewWidths(path).empty());
  // The name .damaged is already taken, so the second bad file goes to -2.damaged.
  EXPECT_EQ(readFile(path + "-2.damaged"), "garbage");
  EXPECT_NE(console.text().find("cannot be used"), std::string::npos);
}

TEST(FuncAliasFile, LinesOfTheAliasFile) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> aliases;
  };
  // Lengths on either side of the 255-byte limit on names.
  const std::string alias255(255, 'a');
  const std::string alias256(256, 'a');
  const Case cases[] = {
      {"#sin\tsine\n", {}},                       // a comment
      {"abs\tfabs\textra\n", {{"abs", "fabs"}}},  // fields after the second ignored
      {"", {}},                                   // an empty file empties the table
      {"\tsin\n", {}},                            // empty alias
      {"abs\t\n", {}},                            // empty target
      {"lonely\n", {}},                           // one field
      {"a\tb\nc\td\n#e\tf\ng\th", {{"a", "b"}, {"c", "d"}, {"g", "h"}}},
      {"x\ty\nx\tz\n", {{"x", "y"}, {"x", "z"}}},  // file order: the first wins at lookup
      {"\xE6\xAD\xA3\xE5\xBC\xA6\tsin\n", {{"\xE6\xAD\xA3\xE5\xBC\xA6", "sin"}}},  // UTF-8 names
  };
  for (const Case& c : cases) {
    // Each case's parsed pairs must match the expected ones in count and in order.
    std::vector<pravella::FuncAlias> parsed = pravella::parseFuncAliasText(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.size(), c.aliases.size()) << c.text;
    for (size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(parsed[i].alias, c.aliases[i].first) << c.text;
      EXPECT_EQ(parsed[i].target, c.aliases[i].second) << c.text;
    }
  }
  // Names must fit 255 bytes.
  const QString lengths =
      QString::fromStdString(alias256 + "\tf\n" + alias255 + "\tf\nf\t" + alias256 + "\n");
  // The 256-byte alias is dropped, the 255-byte one is kept with target f, and the 256-byte target
  // drops the third line, leaving one alias.
  std::vector<pravella::FuncAlias> parsed = pravella::parseFuncAliasText(lengths);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].alias, alias255);

  // The table holds 500; the rest is ignored.
  QString many;
  // 600 lines, a0 to a599; the table takes the first 500 in file order, ending with a499.
  for (int i = 0; i < 600; ++i) many += QStringLiteral("a%1\tb\n").arg(i);
  parsed = pravella::parseFuncAliasText(many);
  ASSERT_EQ(parsed.size(), 500u);
  EXPECT_EQ(parsed.back().alias, "a499");
}

TEST(FuncAliasFile, LoadingKeepsTheTableWhenTheFileCannotBeHad) {
  ResourcesGuard guard;
  pravella::ensureDiaryFolderTree();
  pravella::installFuncAliases({{"old", "table"}});

  // No user file and nothing to copy: the table stays.
  useOwnResources();
  // With no user file and no shipped one to copy, loading fails and the installed table is not
  // touched.
  EXPECT_FALSE(pravella::loadFuncAlias());
  ASSERT_EQ(pravella::installedFuncAliases().size(), 1u);

  // The user's file, as the old text system wrote it: lines are paragraphs, fields TABs.
  writeFile(paths::vkPreferences() + "/FuncAlias.rtf",
            "{\\rtf1\\ansi\\ansicpg1252\\cocoartf949\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
            "\\pard\\tx560\\tx1120\\ql\\qnatural\n\n\\f0\\fs24 \\cf0 #sin\tsine\\\n"
            "abs\tfabs\textra\\\n\\u27491 \\'3f\\u24358 \\'3f\tsin}");
  EXPECT_TRUE(pravella::loadFuncAlias());
  const std::vector<pravella::FuncAlias> loaded = pravella::installedFuncAliases();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].alias, "abs");
  EXPECT_EQ(loaded[0].target, "fabs");
  EXPECT_EQ(loaded[1].alias, "\xE6\xAD\xA3\xE5\xBC\xA6");
  EXPECT_EQ(loaded[1].target, "sin");
  // fncAliasTable entries past the loaded ones are empty, so no line of the old table survives.
  EXPECT_EQ(fncAliasTable[2].alias, "");  // the rest of the table is cleared

  // A file that is no rich text leaves the table; an empty document empties it.
  writeFile(paths::vkPreferences() + "/FuncAlias.rtf", "not rich text");
  // A file that is not rich text makes loading fail and keeps the two aliases.
  EXPECT_FALSE(pravella::loadFuncAlias());
  EXPECT_EQ(pravella::installedFuncAliases().size(), 2u);
  writeFile(paths::vkPreferences() + "/FuncAlias.rtf", "{\\rtf1\\ansi }");
  // A rich text document with no lines loads and leaves the table empty.
  EXPECT_TRUE(pravella::loadFuncAlias());
  EXPECT_TRUE(pravella::installedFuncAliases().empty());
}

TEST(DayFolders, MakingADayFolderLevelByLevel) {
  // On a fresh home every level is created and none entered.
  ASSERT_TRUE(pravella::makeDayFolder(2007, 1, 2));
  // On a fresh home the year, month and day folders are all made.
  EXPECT_TRUE(QFileInfo(paths::dayFolder(2007, 1, 2)).isDir());

  // The month already exists, so only the day level is missing.
  QDir().mkpath(paths::diary() + "/2008/03");
  ASSERT_TRUE(pravella::makeDayFolder(2008, 3, 5));
  EXPECT_TRUE(QFileInfo(pravella::test::home() + "/Documents/diary/2008/03/05").isDir());
  // Created, not entered: the process stays in the month folder.
  EXPECT_EQ(QDir::currentPath().toStdString(),
            QFileInfo(pravella::test::home() + "/Documents/diary/2008/03").canonicalFilePath().toStdString());
  // Called again, it finds the day folder and enters it.
  ASSERT_TRUE(pravella::makeDayFolder(2008, 3, 5));
  // Compared as canonical paths, since the current path is resolved through any link in the home's
  // path.
  EXPECT_EQ(
      QDir::currentPath().toStdString(),
      QFileInfo(pravella::test::home() + "/Documents/diary/2008/03/05").canonicalFilePath().toStdString());

  // A level that cannot be made ends the walk with its message.
  writeFile(paths::diary() + "/2009", "a file in the way");
  ConsoleCapture console;
  // A file at the year's place makes the year level fail.
  EXPECT_FALSE(pravella::makeDayFolder(2009, 1, 1));
  EXPECT_NE(console.text().find("\tCan not Create year folder!\n"), std::string::npos) << console.text();
  // The walk stopped at the year, so no month message follows.
  EXPECT_EQ(console.text().find("month folder"), std::string::npos);
}

TEST(DayFolders, MarksListingAndDaysOfPaths) {
  const QString day5 = paths::dayFolder(2008, 3, 5);
  // A missing folder holds no rich text.
  EXPECT_FALSE(pravella::folderHoldsRichText(day5));  // missing folder: empty
  writeFile(day5 + "/notes.txt", "x");
  EXPECT_FALSE(pravella::folderHoldsRichText(day5));
  QDir().mkpath(day5 + "/a.rtfd");
  EXPECT_TRUE(pravella::folderHoldsRichText(day5));
  const QString day6 = paths::dayFolder(2008, 3, 6);
  writeFile(day6 + "/.x.rtf", "x");  // hidden ones count for the mark
  EXPECT_TRUE(pravella::folderHoldsRichText(day6));
  // Hidden names count for the mark but are not listed.
  EXPECT_TRUE(pravella::listDiaryFiles(day6).isEmpty());

  // ROIData, htmld and tbld names are left out of the list. e.TBLD is kept because the extension
  // check is case-sensitive, and link is a plain file that happens to have that name.
  for (const char* name : {"b.ROIData", "c.htmld", "d.tbld", "e.TBLD", "f.rtf", "link"})
    writeFile(day6 + "/" + name, "x");
  QStringList listed = pravella::listDiaryFiles(day6);
  listed.sort();
  EXPECT_EQ(listed, QStringList({"e.TBLD", "f.rtf", "link"}));

  // The list is in name order, numbers within names by their value, whatever order the
  // folder gives (a rename must not move the others around).
  const QString day7 = paths::dayFolder(2008, 3, 7);
  for (const char* name : {"note 10.rtfd", "Beta.rtf", "note 2.rtfd", "alpha.txt", "note 02b.rtf", "2.png",
                           "10.png", "Alpha.txt"})
    writeFile(day7 + "/" + name, "x");
  // After the rename, zeta.txt is placed at the end by its name, not where the folder lists it.
  QDir(day7).rename("alpha.txt", "zeta.txt");
  // 2 before 10, and note 2 before note 10, show that numbers are compared by value; note 02b,
  // whose number is also 2, falls between them.
  EXPECT_EQ(pravella::listDiaryFiles(day7),
            QStringList({"2.png", "10.png", "Alpha.txt", "Beta.rtf", "note 2.rtfd", "note 02b.rtf",
                         "note 10.rtfd", "zeta.txt"}));
  EXPECT_TRUE(pravella::naturalNameLess("a9", "a10"));
  EXPECT_FALSE(pravella::naturalNameLess("a10", "a9"));
  // A name that is a prefix of another comes first, and equal names are not less, as a strict
  // order needs.
  EXPECT_TRUE(pravella::naturalNameLess("a", "a1"));
  EXPECT_FALSE(pravella::naturalNameLess("x", "x"));

  const std::optional<pravella::DayOfPath> d =
      pravella::dayOfDocumentPath("/h/Documents/diary/2008/03/05/a.rtfd");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->year, 2008);
  EXPECT_EQ(d->month, 3);
  EXPECT_EQ(d->day, 5);
  EXPECT_FALSE(pravella::dayOfDocumentPath("a/b.rtfd"));
  // The last three folders are read as numbers, so levels without digits give year 0 instead of no
  // day.
  EXPECT_EQ(pravella::dayOfDocumentPath("x/y/z/w.rtf")->year, 0);

  // A later first day gives -1 and an earlier one gives 1, so compareDayKeys puts later days
  // first.
  EXPECT_EQ(pravella::compareDayKeys(pravella::dayKey(2008, 3, 5), pravella::dayKey(2008, 3, 4)), -1);
  EXPECT_EQ(pravella::compareDayKeys(pravella::dayKey(2008, 3, 5), pravella::dayKey(2008, 3, 5)), 0);
  EXPECT_EQ(pravella::compareDayKeys(pravella::dayKey(2008, 3, 5), pravella::dayKey(2009, 1, 1)), 1);
  EXPECT_EQ(paths::dayFolder(2008, 3, 5), pravella::test::home() + "/Documents/diary/2008/03/05");
}

TEST(DayFolders, ADiaryDocumentIsANameInADayFolderWhateverTheHomesDepth) {
  const QString d = paths::diary();
  const std::optional<pravella::DayOfPath> day = pravella::dayOfDiaryDocument(d + "/2008/03/05/a.rtfd");
  ASSERT_TRUE(day);
  // The three parts are packed into one number, 2008, 3 and 5 giving 20080305, and checked in one
  // comparison.
  EXPECT_EQ(day->year * 10000 + day->month * 100 + day->day, 20080305);
  // Each path breaks one rule: a document at the diary's top, one missing its day level, a day
  // folder without a name, an unpadded month, a day February does not have, a name one folder too
  // deep, and a path outside the diary.
  for (const QString& path :
       QStringList{d + "/top.rtfd", d + "/2008/03/a.rtfd", d + "/2008/03/05/", d + "/2008/3/05/a.rtfd",
                   d + "/2008/02/30/a.rtfd", d + "/2008/03/05/x/a.rtfd",
                   QStringLiteral("/elsewhere/2008/03/05/a.rtfd")})
    EXPECT_FALSE(pravella::dayOfDiaryDocument(path)) << path.toStdString();
}

}  // namespace
