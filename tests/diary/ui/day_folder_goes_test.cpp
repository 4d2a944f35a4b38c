// The folder of the shown day moved or deleted (by the finder, or by another program), and
// documents that left their place while the history and the recent memos named them: the day
// list shows what is there at once, no listing, click or save makes an empty day folder again,
// and the recent memos name a document where it went, drop one that went to the Trash, and say
// so of one that is gone without opening or making anything.

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "platform/property_list.h"
#include "shared_documents_fixture.h"
#include "support/folder_panel.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesEqual;
using pravella::test::FolderSnapshot;

class DayFolderGoes : public SharedDocuments {
 protected:
  QString documents() { return QFileInfo(pravella::paths::diary()).absolutePath(); }
  QString elsewhere() { return documents() + "/Elsewhere"; }
  QString month() { return pravella::paths::diary() + "/2008/02"; }
  static void writeRtf(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTextDocument doc;
    doc.setPlainText(text);
    ASSERT_TRUE(pravella::writeRtfFile(path, doc).ok) << s(path);
  }
  void backInTheWindow() {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 2000);
  }
  void typeIntoTheMemo(const QString& text) {
    backInTheWindow();
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo(), text);
  }
  void pressSave() {
    backInTheWindow();
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  }
  void clickDay(int d) {
    backInTheWindow();
    QTest::mouseClick(window->dayCell(d + calendar->startOffset() - 1), Qt::LeftButton);
  }
  // The Recent Memo menu opened from the menu bar, and its entry of that title clicked.
  void clickRecentMemo(const QString& title) {
    backInTheWindow();
    QMenu* menu = calendar->recentMemoMenu();
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == title) entry = a;
    ASSERT_NE(entry, nullptr) << s(title);
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(pravella::test::becomesTrue([menu] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    ASSERT_TRUE(pravella::test::becomesTrue([menu] { return !menu->isVisible(); }));
  }
  QStringList recentMenuTitles() {
    QStringList titles;
    for (QAction* a : calendar->recentMemoMenu()->actions())
      if (!a->isSeparator()) titles << a->text();
    return titles;
  }
  void markAndMoveTo(const QString& folder) {
    QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
    ASSERT_TRUE(finder->markSwitch()->isChecked());
    pravella::test::chooseFolderInPanels(watchdog, folder);
    QTest::mouseClick(finderButton("Move Marked"), Qt::LeftButton);
    EXPECT_EQ(watchdog.pending(), 0u);
  }
  void deleteInFinder() {
    watchdog.answer(QStringLiteral("Delete"));
    QTest::mouseClick(finderButton("Delete"), Qt::LeftButton);
    EXPECT_EQ(watchdog.pending(), 0u);
  }
};

// The memo shows A.rtf of day 28 with an edit; the finder moves the day's folder out of the
// diary. The list shows the day without documents at once; the memo's save goes into the
// folder where it is now; clicking days afterwards makes no folder.
TEST_F(DayFolderGoes, MovedAwayByTheFinderTheDayListsNothingAndNothingMakesItAgain) {
  writeRtf(day() + "/A.rtf", "first");
  writeRtfd(day() + "/Other.rtfd", "other");
  QDir().mkpath(elsewhere());
  open();
  showInMemo("A.rtf");
  typeIntoTheMemo("one ");
  clickInFinder(month(), "28");
  markAndMoveTo(elsewhere());
  ASSERT_TRUE(QFileInfo(elsewhere() + "/28/A.rtf").isFile());
  ASSERT_FALSE(QFileInfo::exists(day()));
  EXPECT_TRUE(becomesEqual([this] { return rows(); }, QStringList{}));
  EXPECT_EQ(header(), "2008/02/28 (0)");
  EXPECT_EQ(calendar->nowDisplayedDocument(), elsewhere() + "/28/A.rtf");

  const FolderSnapshot before = FolderSnapshot::of(documents());
  pressSave();
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(before.changedOnly({"Elsewhere/28/A.rtfd"}));
  EXPECT_EQ(textOf(elsewhere() + "/28/A.rtfd"), "one first");
  EXPECT_EQ(rows(), QStringList{});

  const FolderSnapshot saved = FolderSnapshot::of(documents());
  clickDay(29);
  EXPECT_EQ(header(), "2008/02/29 (0)");
  clickDay(28);
  EXPECT_EQ(header(), "2008/02/28 (0)");
  EXPECT_TRUE(saved.changedOnly());
  EXPECT_FALSE(QFileInfo::exists(day()));
  EXPECT_FALSE(QFileInfo::exists(day(29)));
}

// The finder deletes the shown day's folder while the memo holds an edit: the list shows the
// day without documents; the text typed afterwards goes only where the save panel says, and a
// panel cancelled leaves no folder made for it.
TEST_F(DayFolderGoes, DeletedByTheFinderTheDayListsNothingAndACancelledPanelLeavesNoFolder) {
  writeRtf(day() + "/A.rtf", "first");
  writeRtfd(day() + "/Other.rtfd", "other");
  open();
  showInMemo("A.rtf");
  typeIntoTheMemo("one ");
  clickInFinder(month(), "28");
  deleteInFinder();
  ASSERT_FALSE(QFileInfo::exists(day()));
  EXPECT_TRUE(becomesEqual([this] { return rows(); }, QStringList{}));
  EXPECT_EQ(header(), "2008/02/28 (0)");
  EXPECT_TRUE(calendar->nowDisplayedDocument().isEmpty());

  const FolderSnapshot before = FolderSnapshot::of(documents());
  typeIntoTheMemo("more ");
  pressSave();  // the save panel, cancelled
  EXPECT_EQ(panels, QStringList{"Diary New Document Save:A"});
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_TRUE(before.changedOnly());
  EXPECT_FALSE(QFileInfo::exists(day()));

  // Given a name there, the text is a document of the day, which has its folder again.
  panelAnswer = "Kept";
  pressSave();
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(before.changedOnly({"diary/2008/02/28"}));
  EXPECT_EQ(QDir(day()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"Kept.rtfd"});
  EXPECT_EQ(rows(), QStringList{"Kept"});
}

// Another program adds to the shown day, takes its folder away and makes it again: the list
// follows each change; clicks in between make no folder.
TEST_F(DayFolderGoes, TheDayListFollowsWhatAnotherProgramDoesToTheFolder) {
  writeRtfd(day() + "/A.rtfd", "first");
  writeRtfd(day() + "/Other.rtfd", "other");
  QDir().mkpath(elsewhere());
  open();
  showInMemo("A.rtfd");

  writeRtf(day() + "/New.rtf", "new");
  EXPECT_TRUE(becomesEqual([this] { return rows(); }, QStringList{"A", "New.rtf", "Other"}));
  EXPECT_EQ(header(), "2008/02/28 (3)");

  ASSERT_TRUE(QDir().rename(day(), elsewhere() + "/28"));
  EXPECT_TRUE(becomesEqual([this] { return rows(); }, QStringList{}));
  EXPECT_EQ(header(), "2008/02/28 (0)");

  const FolderSnapshot before = FolderSnapshot::of(documents());
  clickDay(29);
  clickDay(28);
  EXPECT_TRUE(before.changedOnly());
  EXPECT_FALSE(QFileInfo::exists(day()));

  writeRtfd(day() + "/B.rtfd", "back");
  EXPECT_TRUE(becomesEqual([this] { return rows(); }, QStringList{"B"}));
  EXPECT_EQ(header(), "2008/02/28 (1)");
}

// A new memo that asks for its name ("\u25A0 " as its first line) on a day without a folder: the
// save panel opens on the day, and cancelled it leaves no folder made for it.
TEST_F(DayFolderGoes, ANewMemosCancelledPanelLeavesNoFolder) {
  open();
  clickDay(27);
  ASSERT_FALSE(QFileInfo::exists(day(27)));
  const FolderSnapshot before = FolderSnapshot::of(documents());
  backInTheWindow();
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  // A key that types the square, as an input method gives it (it is no key of its own).
  QKeyEvent square(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u25A0"));
  QApplication::sendEvent(memo(), &square);
  QTest::keyClick(memo(), Qt::Key_Space);
  ASSERT_EQ(memo()->toPlainText(), QStringLiteral("\u25A0 "));
  pressSave();
  EXPECT_EQ(panels, QStringList{"Diary New Document Save:"});
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_TRUE(before.changedOnly());

  panelAnswer = "Named";
  pressSave();
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(before.changedOnly({"diary/2008"}));  // the year and month had no folder either
  EXPECT_TRUE(QFileInfo(day(27) + "/Named.rtfd").isDir());
}

// The recent memos follow the finder's Move Marked, drop what its Delete sent to the Trash, and
// Quit writes them so.
TEST_F(DayFolderGoes, RecentMemosFollowAMoveAndDropADocumentSentToTheTrash) {
  writeRtf(day() + "/A.rtf", "first");
  writeRtfd(day() + "/Other.rtfd", "other");
  QDir().mkpath(day(29));
  open();
  showInMemo("A.rtf");
  showInMemo("Other.rtfd");
  ASSERT_EQ(calendar->recentMemo(), (QStringList{day() + "/A.rtf", day() + "/Other.rtfd"}));

  clickInFinder(day(), "A.rtf");
  markAndMoveTo(day(29));
  ASSERT_TRUE(QFileInfo(day(29) + "/A.rtf").isFile());
  EXPECT_EQ(calendar->recentMemo(), (QStringList{day(29) + "/A.rtf", day() + "/Other.rtfd"}));
  EXPECT_EQ(recentMenuTitles(), (QStringList{"02/28/Other", "02/29/A", "list_up all"}));

  clickInFinder(day(), "Other.rtfd");
  deleteInFinder();
  EXPECT_EQ(calendar->recentMemo(), QStringList{day(29) + "/A.rtf"});
  EXPECT_EQ(recentMenuTitles(), (QStringList{"02/29/A", "list_up all"}));

  clickRecentMemo("02/29/A");
  EXPECT_EQ(calendar->nowDisplayedDocument(), day(29) + "/A.rtf");
  EXPECT_EQ(header(), "2008/02/29 (1)");
  EXPECT_EQ(memo()->toPlainText(), "first");

  const FolderSnapshot before = FolderSnapshot::of(documents());
  window->quitAction()->trigger();
  EXPECT_TRUE(before.changedOnly({"diary/Preferences/recentMemo.dat"}));
  EXPECT_EQ(pravella::plist::readStringArray(pravella::paths::preferences() + "/recentMemo.dat"),
            QStringList{day(29) + "/A.rtf"});
}

// A recent memo gone since it was listed (by another program, in a run before this one): its
// entry says so, goes off the menu, and opens and makes nothing.
TEST_F(DayFolderGoes, ARecentMemoThatIsGoneSaysSoAndOpensNothing) {
  writeRtfd(day() + "/A.rtfd", "first");
  writeRtfd(day(27) + "/Gone.rtfd", "gone");
  QDir().mkpath(pravella::paths::preferences());
  ASSERT_TRUE(pravella::plist::writeStringArray(pravella::paths::preferences() + "/recentMemo.dat",
                                                {day(27) + "/Gone.rtfd", day() + "/A.rtfd"}));
  open();
  showInMemo("A.rtfd");
  ASSERT_EQ(recentMenuTitles(), (QStringList{"02/28/A", "02/27/Gone", "list_up all"}));
  ASSERT_TRUE(QDir(day(27)).removeRecursively());  // by another program

  const FolderSnapshot before = FolderSnapshot::of(documents());
  clickRecentMemo("02/27/Gone");
  EXPECT_EQ(window->statusBar()->currentMessage(),
            "\"" + day(27) + "/Gone.rtfd\" is no longer there; it was taken off the recent memos.");
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/A.rtfd");
  EXPECT_EQ(header(), "2008/02/28 (1)");
  EXPECT_EQ(recentMenuTitles(), (QStringList{"02/28/A", "list_up all"}));
  EXPECT_TRUE(before.changedOnly());
  EXPECT_FALSE(QFileInfo::exists(day(27)));
  EXPECT_EQ(sounds.last(), "Basso");
}

}  // namespace
