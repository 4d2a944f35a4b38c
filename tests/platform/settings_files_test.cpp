// Settings files that are there but damaged: every reader of one reports it on the console,
// naming the file and what is wrong, moves it aside byte-exact as "name.damaged", and goes on
// with the defaults; nothing else in the folder changes, and the next read is silent.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <functional>
#include <mutex>

#include "diary/memo_database.h"
#include "diary/memo_database_search.h"
#include "diary/startup_files.h"
#include "editors/memo_format.h"
#include "graphics/color_table.h"
#include "net/edic/dictionary_table.h"
#include "net/edic/gaiji_table.h"
#include "net/ftp/ftp_host_list.h"
#include "net/mail/address_list.h"
#include "net/mail/mail_settings.h"
#include "net/web/url_lists.h"
#include "net/web/web_menus.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"
#include "platform/settings_files.h"
#include "support/console_capture.h"
#include "support/folder_snapshot.h"
#include "support/non_regular_files.h"
#include "tools/bookmarks/bookmark_store.h"
#include "tools/bookmarks/launcher_store.h"
#include "tools/system/diary_backup.h"
#include "tools/text/sheet_table.h"

namespace {

using pravella::test::ConsoleCapture;
using pravella::test::FolderSnapshot;
namespace paths = pravella::paths;

const QByteArray kCutList = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<array>\n<string>one";
const QByteArray kGoodList =
    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<array>\n<string>7</string>\n</array>\n</plist>\n";
const QByteArray kDictionary =
    "<?xml version=\"1.0\"?>\n<plist "
    "version=\"1.0\">\n<dict><key>a</key><string>b</string></dict>\n</plist>\n";

struct Reader {
  const char* name;
  std::function<QString()> folder;
  const char* file;
  QByteArray damaged;
  // What the application goes on with, and what that must be: the defaults.
  std::function<QString()> read;
  std::function<QString()> defaults;
  const char* companion = nullptr;  // a file of the same table, set aside with it
  bool remade = false;              // a missing file is made anew, holding the defaults
};

QString text(const QStringList& list) { return list.join(u'|'); }

QString shippedTemplate() {
  QTextDocument doc;
  pravella::readRichTextFile(paths::resource(QStringLiteral("template.rtf")), doc);
  return doc.toPlainText();
}

// As the application starts: the shipped list is copied in where none is, then read.
QString ghostWhite() {
  QDir().mkpath(paths::vkPreferences());
  pravella::copyMissingResource(QStringLiteral("rgbColor.dat"), paths::vkPreferences());
  ::initUnixColor();
  double rgb[3];
  ::DoGetUnixColor("GhostWhite", rgb);
  return QStringLiteral("%1 %2 %3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]);
}

QString bookmarkNames() {
  QStringList names;
  for (const auto& m :
       pravella::web::loadWebBookmarks(paths::preferences() + QStringLiteral("/webBookmark.plist")))
    names << m.name;
  return text(names);
}

QString tableFolder() { return paths::diary() + QStringLiteral("/2020/01/01/Memo.tbld"); }

// The column titles the table shows after a read: its own, or the empty table's.
QString tableTitles() {
  pravella::sheet::SheetTable table;
  table.load(tableFolder(), QStringLiteral("prices"));
  QStringList titles;
  for (const auto& c : table.columns()) titles << c.title;
  return text(titles);
}

QString downloadAddresses() { return text(pravella::web::loadUrlTable().urls); }
QString shippedAddresses() { return text(pravella::web::readUrlTable(paths::resources()).urls); }

QString mailAccount() {
  const pravella::mail::MailSettings s = pravella::mail::readMailSettings();
  return s.host + u'|' + s.sender + u'|' + s.user;
}

const Reader kReaders[] = {
    {"template", paths::preferences, "template.rtf", "plain words, no rich text\n",
     [] {
       QTextDocument doc;
       pravella::settings_files::readDocumentTemplate(doc);
       return doc.toPlainText();
     },
     shippedTemplate},
    {"colours", paths::vkPreferences, "rgbColor.dat", "snow 255 250 250\nGhostWhite 1 2\n", ghostWhite,
     [] { return QStringLiteral("248 248 255"); }},
    {"index marks", paths::preferences, "indexChar.dat", "\xE2\x96\xA0\xFF\xFE",
     [] { return pravella::memo_format::indexCharacters(); },
     [] { return QString::fromUtf8("■□◆◇●○◎▲△▼▽※"); }},
    {"web bookmarks", paths::preferences, "webBookmark.plist", kDictionary, bookmarkNames,
     [] { return QStringLiteral("Pravella|Links|Yahoo|Google|Wiki"); }},
    {"bookmark titles", paths::preferences, "BMTitle.dat", kCutList,
     [] {
       return text(pravella::settings_files::readStringArray(pravella::bookmarks::titlesFile())
                       .value_or(QStringList()));
     },
     [] { return QString(); }},
    {"launcher list", paths::preferences, "Launcher1.dat", kCutList,
     [] {
       pravella::launcher::LauncherStore store;
       store.load();
       return QString::number(store.size());
     },
     [] { return QStringLiteral("0"); }, "Launcher2.dat"},
    {"launcher titles", paths::preferences, "LauncherCategoryTitle.dat", kDictionary,
     [] { return text(pravella::launcher::LauncherStore::loadTitles()); }, [] { return QString(); }},
    {"bookmarks", paths::preferences, "BM2.dat", kCutList,
     [] {
       pravella::bookmarks::BookmarkStore store;
       store.load();
       return QString::number(store.size());
     },
     [] { return QStringLiteral("0"); }, "BM1.dat"},
    {"mail settings", paths::preferences, "mailSettings.plist", kGoodList, mailAccount,
     [] { return QStringLiteral("||"); }},
    {"recent memos", paths::preferences, "recentMemo.dat", "/home/me/Documents/diary/2020/01/01/a.rtfd\n",
     [] { return text(pravella::readRecentMemo()); }, [] { return QString(); }},
    {"remembered string", paths::vkPreferences, "rememberString.txt", "\xFF\xFEnote",
     pravella::loadRememberString, [] { return QStringLiteral(" \u267B "); }, nullptr, true},
    {"download table", paths::preferences, "url3.dat", kCutList, downloadAddresses, shippedAddresses, "url1.dat"},
    {"mail addresses", paths::preferences, "mailAddressList.dat", "", [] { return text(pravella::mail::readAddressList()); },
     [] { return QString(); }},
    {"memo table", tableFolder, "prices.col", kCutList, tableTitles, [] { return QStringLiteral("No.|1|2|3|4"); },
     "prices.dat"},
    {"window frame", paths::applicationSupport, "windowPositionAndSize.dat", "garbage",
     [] { return QString::number(pravella::readWindowFrameFile(pravella::windowFrameFilePath()).has_value()); },
     [] { return QStringLiteral("0"); }},
    {"side view widths", paths::applicationSupport, "sideViewWidths.dat", kGoodList,
     [] { return QString::number(pravella::readSideViewWidths(pravella::sideViewWidthsFilePath()).size()); },
     [] { return QStringLiteral("0"); }},
    {"web browser", paths::preferences, "webBrowser.string", "firefox\xC0.desktop", pravella::web::readWebBrowser,
     [] { return QString(); }},
    {"FTP host list", paths::preferences, "hostList.dat", "<plist><array><string>h\tu</string></array>",
     [] {
       pravella::ftp::HostList hosts(paths::preferences() + QStringLiteral("/hostList.dat"));
       hosts.reload();
       return text(hosts.records());
     },
     [] { return QString(); }},
};

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(SettingsFiles, EveryReaderReportsADamagedFileAndKeepsItAside) {
  for (const Reader& r : kReaders) {
    SCOPED_TRACE(r.name);
    const QString folder = r.folder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u'/' + QLatin1String(r.file);
    ASSERT_TRUE(pravella::writeFileAtomically(path, r.damaged));
    const QString companion = r.companion ? folder + u'/' + QLatin1String(r.companion) : QString();
    if (r.companion) {
      ASSERT_TRUE(pravella::writeFileAtomically(companion, kGoodList));
    }
    const auto before = FolderSnapshot::of(folder);
    QString used;
    std::string said;
    {
      ConsoleCapture console;
      used = r.read();
      said = console.text();
    }
    EXPECT_EQ(used, r.defaults());
    EXPECT_NE(said.find(path.toStdString() + "\" cannot be used ("), std::string::npos) << said;
    EXPECT_NE(said.find("kept as \"" + path.toStdString() + ".damaged\""), std::string::npos) << said;
    EXPECT_EQ(QFileInfo::exists(path), r.remade);
    EXPECT_EQ(contents(path + QStringLiteral(".damaged")), r.damaged);
    QStringList changed{QLatin1String(r.file), QLatin1String(r.file) + QStringLiteral(".damaged")};
    if (r.companion) {
      EXPECT_EQ(contents(companion + QStringLiteral(".damaged")), kGoodList);
      changed << QLatin1String(r.companion) << QLatin1String(r.companion) + QStringLiteral(".damaged");
    }
    EXPECT_TRUE(before.changedOnly(changed));
    // Set aside once: the next read goes on with the defaults without a word.
    ConsoleCapture again;
    EXPECT_EQ(r.read(), r.defaults());
    EXPECT_EQ(again.text(), "");
  }
}

// A second damaged copy does not take the place of the first one set aside.
TEST(SettingsFiles, ASecondDamagedFileTakesAFreeName) {
  const QString path = paths::preferences() + QStringLiteral("/hostList.dat");
  ASSERT_TRUE(QDir().mkpath(paths::preferences()));
  for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
    ASSERT_TRUE(pravella::writeFileAtomically(path, bytes));
    ConsoleCapture quiet;
    pravella::ftp::HostList(path).reload();
  }
  EXPECT_EQ(contents(path + QStringLiteral(".damaged")), "first");
  EXPECT_EQ(contents(paths::preferences() + QStringLiteral("/hostList.dat-2.damaged")), "second");
}

// What the reads said reaches the window: those said before it showed (at start) at once, in
// one text, and the later ones as they come; with the window gone they wait for the next.
TEST(SettingsFiles, ReportsReachTheWindowThatShowsThem) {
  ASSERT_TRUE(QDir().mkpath(paths::preferences()));
  const QString recent = paths::preferences() + QStringLiteral("/recentMemo.dat");
  const QString addresses = paths::preferences() + QStringLiteral("/mailAddressList.dat");
  ASSERT_TRUE(pravella::writeFileAtomically(recent, kCutList));
  ASSERT_TRUE(pravella::writeFileAtomically(addresses, kCutList));
  ConsoleCapture quiet;
  pravella::settings_files::showReportsThrough({});
  pravella::readRecentMemo();
  pravella::mail::readAddressList();
  QStringList shown;
  pravella::settings_files::showReportsThrough([&shown](const QString& said) { shown << said; });
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(recent + QStringLiteral("\" cannot be used ("))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(addresses + QStringLiteral(".damaged"))) << shown[0].toStdString();

  ASSERT_TRUE(pravella::writeFileAtomically(recent, "cut"));
  pravella::readRecentMemo();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].contains(recent + QStringLiteral("-2.damaged"))) << shown[1].toStdString();
  pravella::settings_files::showReportsThrough({});
}

// A file the application reads, replaced by a named pipe, a folder or a link to /dev/zero: the
// read neither waits nor fills the memory; the entry is refused by its kind and left where it
// is (only an intact list of the same table goes aside, the next save of the table would write
// over it), the defaults are used, and the report names it.
TEST(SettingsFiles, APipeAFolderOrADeviceIsRefusedAndLeftWhereItIs) {
  struct Stored {
    const char* name;
    std::function<QString()> folder;
    const char* file;
    std::function<QString()> read;
    std::function<QString()> defaults;
    const char* companion = nullptr;
  };
  std::vector<Stored> stored;
  for (const Reader& r : kReaders) stored.push_back({r.name, r.folder, r.file, r.read, r.defaults, r.companion});
  stored.push_back({"memo database", paths::diary, "memoDatabase.dat",
                    [] {
                      pravella::memoDataBaseString = QStringLiteral("before");
                      pravella::loadMemoDatabase();
                      return pravella::memoDataBaseString;
                    },
                    [] { return QString(); }});
  stored.push_back({"dictionary folder", paths::preferences, "eDicPathData.txt",
                    [] { return QString::fromStdString(pravella::edic::storedEDicFolder()); },
                    [] { return paths::home() + QStringLiteral("/Documents/eDicFile/"); }});
  stored.push_back({"outside characters", [] { return paths::diary() + QStringLiteral("/MODULE"); }, "gaijiTable.dat",
                    [] { return QString::number(::DoLoadGaijiTable()); }, [] { return QStringLiteral("0"); }});
  stored.push_back({"preferences backup date", paths::diary, "prefCheck.dat",
                    [] { return QString::number(pravella::backup::checkPrefBackupDate(QDate::currentDate())); },
                    [] { return QStringLiteral("0"); }});

  struct Kind {
    const char* name;
    std::function<bool(const QString&)> make;
    const char* said;
  };
  const Kind kinds[] = {
      {"pipe", pravella::test::makeFifo, "it is a named pipe"},
      {"folder", [](const QString& path) { return QDir().mkpath(path); }, "it is a folder"},
      {"link to /dev/zero", [](const QString& path) { return pravella::test::makeLink("/dev/zero", path); },
       "it is a character device"},
  };
  std::mutex mutex;
  QStringList shown;
  pravella::settings_files::showReportsThrough([&](const QString& said) {
    std::lock_guard lock(mutex);
    shown << said;
  });
  for (const Kind& kind : kinds) {
    for (const Stored& r : stored) {
      SCOPED_TRACE(std::string(kind.name) + ": " + r.name);
      const QString folder = r.folder();
      ASSERT_TRUE(QDir().mkpath(folder));
      const QString path = folder + u'/' + QLatin1String(r.file);
      ASSERT_TRUE(kind.make(path));
      QStringList changed;
      if (r.companion) {
        ASSERT_TRUE(pravella::writeFileAtomically(folder + u'/' + QLatin1String(r.companion), kGoodList));
        changed << QLatin1String(r.companion) << QLatin1String(r.companion) + QStringLiteral(".damaged");
      }
      const auto before = FolderSnapshot::of(folder);
      {
        std::lock_guard lock(mutex);
        shown.clear();
      }
      QString used;
      {
        pravella::test::HangGuard guard({path});
        ConsoleCapture quiet;
        used = r.read();
      }
      EXPECT_EQ(used, r.defaults());
      EXPECT_TRUE(before.changedOnly(changed));
      {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown[0].contains(QStringLiteral("\"%1\" cannot be used (%2); it is left as it is.")
                                          .arg(path, QLatin1String(kind.said))))
            << shown.join(u'\n').toStdString();
      }
      // Taken away again for the next kind.
      if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
      else
        QFile::remove(path);
      for (const QString& name : changed) QFile::remove(folder + u'/' + name);
    }
  }
  pravella::settings_files::showReportsThrough({});
}

// The lists of a table copied into the recovery folder are read as they are: one that cannot
// be used makes the whole table unreadable, without a word and without moving anything, for
// the copies' keeper offers them as they are (a pipe among them is still never waited on).
// The same damage in a memo's table folder sets the lists aside together and says so.
TEST(SettingsFiles, ATableLeftAloneIsNotReadButNothingMoves) {
  struct Case {
    const char* name;
    std::function<bool(const QString&)> damage;
  };
  const Case cases[] = {
      {"cut", [](const QString& path) { return pravella::writeFileAtomically(path, kCutList).ok; }},
      {"dictionary", [](const QString& path) { return pravella::writeFileAtomically(path, kDictionary).ok; }},
      {"pipe", pravella::test::makeFifo},
      {"link to /dev/zero", [](const QString& path) { return pravella::test::makeLink("/dev/zero", path); }},
  };
  const QString folder = paths::home() + QStringLiteral("/copies");
  const QString col = folder + QStringLiteral("/t.col"), dat = folder + QStringLiteral("/t.dat");
  std::mutex mutex;
  QStringList shown;
  pravella::settings_files::showReportsThrough([&](const QString& said) {
    std::lock_guard lock(mutex);
    shown << said;
  });
  for (const Case& c : cases) {
    for (const bool leftAlone : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (leftAlone ? ", left alone" : ", set aside"));
      ASSERT_TRUE(QDir(folder).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(folder));
      ASSERT_TRUE(pravella::writeFileAtomically(col, kGoodList).ok);
      ASSERT_TRUE(c.damage(dat));
      const auto before = FolderSnapshot::of(folder);
      {
        std::lock_guard lock(mutex);
        shown.clear();
      }
      QString report;
      std::vector<std::optional<QStringList>> lists;
      {
        pravella::test::HangGuard guard({dat});
        ConsoleCapture console;
        lists = pravella::settings_files::readListsOfOneTable(
            {col, dat}, &report,
            leftAlone ? pravella::settings_files::WhenUnusable::LeaveAlone
                      : pravella::settings_files::WhenUnusable::SetAside);
        if (leftAlone) {
          EXPECT_EQ(console.text(), "");
        }
      }
      ASSERT_EQ(lists.size(), 2u);
      EXPECT_FALSE(lists[0]);
      EXPECT_FALSE(lists[1]);
      std::lock_guard lock(mutex);
      if (leftAlone) {
        EXPECT_TRUE(before.unchanged()) << before.changesSince().join(u", ").toStdString();
        EXPECT_EQ(report, "");
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
        continue;
      }
      // The intact list goes aside with the damaged one, whose kind may keep it in place.
      EXPECT_TRUE(before.changedOnly({QStringLiteral("t.*")}));
      EXPECT_FALSE(QFileInfo::exists(col));
      EXPECT_TRUE(QFileInfo::exists(col + QStringLiteral(".damaged")));
      EXPECT_TRUE(report.contains(QStringLiteral("\"%1\" cannot be used (").arg(dat))) << report.toStdString();
      EXPECT_TRUE(report.contains(QStringLiteral("a file of the same table cannot be used"))) << report.toStdString();
      EXPECT_FALSE(shown.isEmpty());
    }
  }
  pravella::settings_files::showReportsThrough({});
  QDir(folder).removeRecursively();
}

// Missing files are read without a word and without anything set aside.
TEST(SettingsFiles, AMissingFileIsSilent) {
  ConsoleCapture console;
  for (const Reader& r : kReaders) r.read();
  EXPECT_EQ(console.text(), "");
  EXPECT_TRUE(QDir(paths::preferences()).entryList({QStringLiteral("*.damaged")}).isEmpty());
}

}  // namespace
