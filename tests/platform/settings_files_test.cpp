// Settings files that are there but damaged: every reader of one reports it on the console,
// naming the file and what is wrong, moves it aside byte-exact as "name.damaged", and goes on
// with the defaults; nothing else in the folder changes, and the next read is silent.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <functional>

#include "diary/startup_files.h"
#include "editors/memo_format.h"
#include "graphics/color_table.h"
#include "net/ftp/ftp_host_list.h"
#include "net/mail/mail_settings.h"
#include "net/web/web_menus.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"
#include "platform/settings_files.h"
#include "support/console_capture.h"
#include "support/folder_snapshot.h"
#include "tools/bookmarks/bookmark_store.h"
#include "tools/bookmarks/launcher_store.h"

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
    EXPECT_FALSE(QFileInfo::exists(path));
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

// Missing files are read without a word and without anything set aside.
TEST(SettingsFiles, AMissingFileIsSilent) {
  ConsoleCapture console;
  for (const Reader& r : kReaders) r.read();
  EXPECT_EQ(console.text(), "");
  EXPECT_TRUE(QDir(paths::preferences()).entryList({QStringLiteral("*.damaged")}).isEmpty());
}

}  // namespace
