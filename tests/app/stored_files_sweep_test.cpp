// Every file the application reads at its start or on opening a view, damaged the same way at
// once (cut, garbage, empty, a named pipe, a folder, a link to /dev/zero, a link to a damaged
// file outside the home), and the application started for real in a child process: it comes
// up, the table of today's memo is opened by its key and the mail sheet from the Tools menu,
// its memo takes a key, the status line says what it could not use, and Quit ends it.
// Afterwards each file is as it was damaged (a pipe still a pipe, a link still leading where it
// led) or set aside beside itself as "name.damaged" holding exactly those bytes, with its name
// said in the window; nothing else of the stored files changed, and nothing outside the home.
//
// The backup date is damaged in a start of its own: a date that is none makes the start copy
// the preferences, which hold none of the other damaged entries then (a copy is not a read:
// how it meets a pipe is the copy's own matter).

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <unistd.h>

#include <QDockWidget>
#include <QMenuBar>
#include <QTextDocument>

#include "child_app.h"
#include "memo_table_keys.h"
#include "net/web/web_menus.h"
#include "platform/bounded_read.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/non_regular_files.h"

namespace {

using pravella::test::FolderSnapshot;
namespace paths = pravella::paths;

enum class Damage { Cut, Garbage, Empty, Pipe, Folder, DevZero, LinkOutside };

// A stored file and what it holds before it is damaged.
struct Stored {
  QString path;
  QByteArray bytes;
  // Read by no reader that tells the window (the function aliases, a browser's bookmarks):
  // it is only ever read, never written, and stays as it is.
  bool silent = false;
};

QByteArray list(const QStringList& strings) {
  return pravella::plist::serialize(QVariant(strings));
}

// Today's memo, which a start shows, and the table its text names.
QString todaysMemo() {
  const QDate today = app_test::testDay();
  return paths::dayFolder(today.year(), today.month(), today.day()) + "/Prices.rtfd";
}
QString tableFiles() { return QFileInfo(todaysMemo()).path() + "/Prices.tbld/prices"; }

QByteArray shipped(const QString& name) {
  QFile f(paths::resource(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files a start reads, and those the memo's table and the mail sheet read when they open,
// each holding what the application would have written there (the backup date aside).
QList<Stored> storedFiles() {
  const QString prefs = paths::preferences(), vk = paths::vkPreferences(), own = paths::applicationSupport();
  QVariantMap widths{{"finderDrawer", 420.0}};
  QVariantMap leaf{{"WebBookmarkType", "WebBookmarkTypeLeaf"},
                   {"URLString", "http://example.org/"},
                   {"URIDictionary", QVariantMap{{"title", "Example"}}}};
  QVariantMap browser{{"Children", QVariantList{leaf}}};
  QVariantMap account{{"host", "smtp.example.org"}, {"sender", "ann@example.org"}, {"port", 587},
                      {"security", "STARTTLS"}, {"user", "ann"}};
  QStringList cells;
  for (int i = 0; i < 40; ++i) cells << QString::number(i);
  return {
      {prefs + "/recentMemo.dat", list({paths::diary() + "/2020/01/01/a.rtfd"})},
      {prefs + "/url1.dat", list({"one", "two"})},
      {prefs + "/url2.dat", list({"daily", "weekly"})},
      {prefs + "/url3.dat", list({"http://example.org/1", "http://example.org/2"})},
      {prefs + "/mailAddressList.dat", list({"ann@example.org", "bob@example.org"})},
      {prefs + "/BM1.dat", list({"2020/01/01"})},
      {prefs + "/BM2.dat", list({paths::diary() + "/2020/01/01/a.rtfd"})},
      {prefs + "/BM3.dat", list({"0"})},
      {prefs + "/BM4.dat", list({"1"})},
      {prefs + "/BMTitle.dat", list({"Work", "Home"})},
      {prefs + "/Launcher1.dat", list({"/usr/bin/true"})},
      {prefs + "/Launcher2.dat", list({"0"})},
      {prefs + "/LauncherCategoryTitle.dat", list({"Tools"})},
      {prefs + "/hostList.dat", list({"ftp.example.org\tanonymous"})},
      {prefs + "/webBookmark.plist",
       pravella::plist::serialize(pravella::web::webBookmarksToVariant(pravella::web::defaultWebBookmarks()))},
      {prefs + "/template.rtf", shipped("template.rtf")},
      {prefs + "/indexChar.dat", "\xE2\x96\xA0\xE2\x96\xA1"},
      {prefs + "/webBrowser.string", "firefox.desktop"},
      {prefs + "/backupFolderPath.string", "/media/backup"},
      {prefs + "/eDicPathData.txt", (paths::home() + "/eDic/").toUtf8()},
      {prefs + "/translateSite.txt", "http://translate.example.org/?q=%@"},
      {vk + "/rememberString.txt", "remembered"},
      {vk + "/rgbColor.dat", shipped("rgbColor.dat")},
      {vk + "/FuncAlias.rtf", shipped("FuncAlias.rtf"), true},
      {paths::diary() + "/memoDatabase.dat", "<path>/a</path>\n<honbun></honbun>\n"},
      {own + "/windowPositionAndSize.dat", list({"10", "20", "900", "700", "500", "500", "500", "500", "500"})},
      {own + "/sideViewWidths.dat", pravella::plist::serialize(widths)},
      {own + "/Bookmarks.plist", pravella::plist::serialize(browser), true},
      {prefs + "/mailSettings.plist", pravella::plist::serialize(account)},
      {prefs + "/mailPassword", "secret"},
      {tableFiles() + ".col", list({"No.", "a", "b", "c", "d"})},
      {tableFiles() + ".dat", list(cells)},
  };
}

const QByteArray kGarbage("\x00\xFF\xFEgarbage <plist>\n", 22);

QByteArray damaged(Damage d, const QByteArray& bytes) {
  switch (d) {
    case Damage::Cut: return bytes.left(bytes.size() / 2);
    case Damage::Garbage:
    case Damage::LinkOutside: return kGarbage;
    case Damage::Empty: return {};
    default: return {};
  }
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

// A click on an entry of the Tools menu, the menu opened first.
void clickToolsEntry(QMainWindow& window, const QString& title) {
  QMenu* tools = nullptr;
  for (QAction* a : window.menuBar()->actions())
    if (a->text() == "&Tools") tools = a->menu();
  if (!tools) std::_Exit(6);
  QAction* entry = nullptr;
  for (QAction* a : tools->actions())
    if (a->text() == title) entry = a;
  if (!entry) std::_Exit(6);
  tools->popup(window.mapToGlobal(QPoint(10, 10)));
  if (!QTest::qWaitForWindowExposed(tools)) std::_Exit(6);
  QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier, tools->actionGeometry(entry).center());
  tools->hide();
  QApplication::processEvents();
}

// In the home the child takes from its parent.
QString saidFile() { return paths::home() + "/status-said.txt"; }

// The child: the application started as main() starts it, what its status line says
// recorded from its first frame, a key typed into its memo, then Quit by its key.
[[noreturn]] void startAndQuit() {
  app_test::takeParentsHome();
  ::alarm(600);  // a start or an end that hangs fails the case
  if (vkStartUp() != 1) std::_Exit(2);
  auto application = std::make_unique<pravella::Application>(true);
  app_test::onTheTestsDay(*application);
  QStringList said;
  QObject::connect(application->window().statusBar(), &QStatusBar::messageChanged,
                   [&said](const QString& message) {
                     if (!message.isEmpty()) said << message;
                   });
  application->endOnSignalsAndSessionEnd();
  application->showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application->window())) std::_Exit(3);
  if (!pravella::test::becomesTrue([&] { return application->madeWhole(); }, 120000)) std::_Exit(3);
  // What the start's reads reported is gathered in the turn after them and said in the next.
  if (!pravella::test::queuedWorkDone() || !pravella::test::queuedWorkDone()) std::_Exit(3);
  pravella::MainWindow& window = application->window();
  mainTextView* memo = window.documentView();
  if (!pravella::test::becomesTrue([&] { return application->calendar().nowDisplayedDocument() == todaysMemo(); }, 60000))
    std::_Exit(4);
  // The memo's table, by its key.
  app_test::openTableOfMemo(memo);
  auto* tableDrawer = window.findChild<QDockWidget*>("sheetTableDrawer");
  if (!tableDrawer || !pravella::test::becomesTrue([&] { return tableDrawer->isVisible(); }, 60000)) std::_Exit(4);
  // The mail sheet, from the Tools menu. An account that cannot be used opens the settings
  // instead, which Escape leaves as they are.
  QTimer escape;
  QObject::connect(&escape, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, Qt::Key_Escape);
  });
  escape.start(20);
  clickToolsEntry(window, "M&ail");
  escape.stop();
  if (!pravella::test::queuedWorkDone() || !pravella::test::queuedWorkDone()) std::_Exit(3);
  // The window active again once the settings closed, as a user's click makes it.
  window.activateWindow();
  if (!pravella::test::becomesTrue([&] { return QApplication::activeWindow() == &window; }, 60000)) std::_Exit(7);
  memo->setFocus();
  QTest::keyClicks(memo, "answers");
  if (!memo->toPlainText().contains("answers")) std::_Exit(4);
  QFile out(saidFile());
  if (!out.open(QIODevice::WriteOnly)) std::_Exit(5);
  out.write(said.join('\n').toUtf8());
  out.close();
  app_test::endBy(std::move(application), 0);
}

struct Case {
  Damage damage;
  bool backupDate;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
  static const char* const names[] = {"Cut", "Garbage", "Empty", "Pipe", "Folder", "DevZero", "LinkOutside"};
  return std::string(info.param.backupDate ? "BackupDate" : "Stored") + names[int(info.param.damage)];
}

class StoredFilesSweep : public testing::TestWithParam<Case> {};

TEST_P(StoredFilesSweep, EachIsKeptOrSetAsideAndTheWindowAnswers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Damage damage = GetParam().damage;
  QTemporaryDir outside;  // beside the home, not in it
  ASSERT_TRUE(outside.isValid());
  // Each as the application keeps it, backed up today (a date that is none is damaged alone).
  const QList<Stored> all = storedFiles();
  for (const Stored& f : all) ASSERT_TRUE(writeBytes(f.path, f.bytes));
  QTextDocument text;
  text.setPlainText("see <prices>");
  ASSERT_TRUE(pravella::writeRtfdFile(todaysMemo(), text).ok);
  const QString date = paths::diary() + "/prefCheck.dat";
  ASSERT_TRUE(writeBytes(date, QDate::currentDate().toString("yyyy/MM/dd").toUtf8()));
  const QList<Stored> files = GetParam().backupDate ? QList<Stored>{{date, "2020/01/01"}} : all;
  QStringList names;
  for (const Stored& f : files) {
    names << QDir(paths::home()).relativeFilePath(f.path);
    const QByteArray bytes = damaged(damage, f.bytes);
    ASSERT_TRUE(QFile::remove(f.path));
    switch (damage) {
      case Damage::Cut:
      case Damage::Garbage:
      case Damage::Empty: ASSERT_TRUE(writeBytes(f.path, bytes)); break;
      case Damage::Pipe: ASSERT_TRUE(pravella::test::makeFifo(f.path)); break;
      case Damage::Folder: ASSERT_TRUE(writeBytes(f.path + "/inside.txt", "kept")); break;
      case Damage::DevZero: ASSERT_TRUE(pravella::test::makeLink("/dev/zero", f.path)); break;
      case Damage::LinkOutside: {
        const QString target = outside.path() + "/" + QFileInfo(f.path).fileName();
        ASSERT_TRUE(writeBytes(target, bytes));
        ASSERT_TRUE(pravella::test::makeLink(target, f.path));
        break;
      }
    }
  }
  // The stored files' folders, and what a start and a Quit write there of their own.
  const QStringList folders{paths::preferences(), paths::vkPreferences(), paths::applicationSupport(),
                            QFileInfo(todaysMemo()).path()};
  QList<FolderSnapshot> before;
  for (const QString& folder : folders) before << FolderSnapshot::of(folder);
  const auto outsideBefore = FolderSnapshot::of(outside.path());

  app_test::passHomeToChild();
  EXPECT_EXIT(startAndQuit(), testing::ExitedWithCode(0), "");
  app_test::forgetChildHome();
  const QString said = QString::fromUtf8(bytesOf(saidFile()));

  const bool special = damage == Damage::Pipe || damage == Damage::Folder || damage == Damage::DevZero;
  for (const Stored& f : files) {
    SCOPED_TRACE(f.path.toStdString());
    const QFileInfo now(f.path);
    const QString aside = f.path + ".damaged";
    const bool setAside = QFileInfo::exists(aside) || QFileInfo(aside).isSymLink();
    if (special) {
      // Refused by its kind and left where it is; no save replaced it.
      EXPECT_FALSE(setAside);
      if (damage == Damage::Pipe) {
        EXPECT_EQ(pravella::specialFileKind(f.path), "named pipe");
      }
      if (damage == Damage::Folder) {
        EXPECT_TRUE(now.isDir() && !now.isSymLink());
        EXPECT_EQ(bytesOf(f.path + "/inside.txt"), "kept");
      }
      if (damage == Damage::DevZero) {
        EXPECT_EQ(now.symLinkTarget(), "/dev/zero");
      }
      if (!f.silent) {
        EXPECT_TRUE(said.contains("\"" + f.path + "\" cannot be used (")) << said.toStdString();
      }
      continue;
    }
    if (!setAside) {
      // Kept byte-exact: what it holds could be used, or its reader only ever reads it.
      if (damage == Damage::LinkOutside) {
        EXPECT_TRUE(now.isSymLink());
        EXPECT_EQ(bytesOf(f.path), kGarbage);
      } else {
        EXPECT_EQ(bytesOf(f.path), damaged(damage, f.bytes));
      }
      continue;
    }
    // Set aside whole (a link as the link), with its reason said in the window.
    if (damage == Damage::LinkOutside) {
      EXPECT_TRUE(QFileInfo(aside).isSymLink());
    }
    EXPECT_EQ(bytesOf(aside), damaged(damage, f.bytes));
    EXPECT_TRUE(said.contains("\"" + f.path + "\" cannot be used (")) << said.toStdString();
    EXPECT_TRUE(said.contains("kept as \"" + aside + "\"")) << said.toStdString();
  }
  // Nothing else changed among the stored files but what a start and a Quit write anyway (the
  // window's frame, the recent memos, a first backup's date).
  QStringList changed = names;
  for (const QString& name : names) changed << name + ".damaged" << name + "-2.damaged";
  for (int i = 0; i < folders.size(); ++i) {
    QStringList here;
    for (const QString& name : changed) here << QDir(folders[i]).relativeFilePath(paths::home() + "/" + name);
    // and what a start makes where it is missing: the folders of the launcher's memos and of
    // the modules, the search sites' list.
    here << "windowPositionAndSize.dat" << "sideViewWidths.dat" << "recentMemo.dat" << "launcherMemo"
         << "webSearchItemList.rtfd" << "Modules"
         // and the memo that took the key
         << "Prices.rtfd";
    EXPECT_TRUE(before[i].changedOnly(here)) << folders[i].toStdString();
  }
  EXPECT_TRUE(outsideBefore.unchanged()) << outsideBefore.changesSince().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, StoredFilesSweep,
    testing::Values(Case{Damage::Cut, false}, Case{Damage::Garbage, false}, Case{Damage::Empty, false},
                    Case{Damage::Pipe, false}, Case{Damage::Folder, false}, Case{Damage::DevZero, false},
                    Case{Damage::LinkOutside, false}, Case{Damage::Cut, true}, Case{Damage::Garbage, true},
                    Case{Damage::Empty, true}, Case{Damage::Pipe, true}, Case{Damage::Folder, true},
                    Case{Damage::DevZero, true}, Case{Damage::LinkOutside, true}),
    caseName);

}  // namespace
