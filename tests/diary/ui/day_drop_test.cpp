// Files dropped on the day's document list become links in the day's folder; the finder
// sheet's text takes the menu commands while it has the focus.

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QStatusBar>
#include <QTextEdit>
#include <QUrl>

#include "day_documents_fixture.h"
#include "support/folder_snapshot.h"

namespace day_documents_test {
namespace {

// Fixture that adds one helper to the day-documents fixture: it builds the drag payload that the
// table's drag and drop handlers read.
class DayDrop : public DayDocuments {
 protected:
  QMimeData* files(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    return mime;
  }
};

// Three new names and one name that already exists as a plain file in the day: the drop links the
// three, skips the fourth, relists once and sounds once for each link made.
TEST_F(DayDrop, DroppedFilesBecomeLinksAndAnExistingNameIsSkipped) {
  start();
  const QString from = pravella::test::home() + "/elsewhere";
  // Each source file holds its own name as text, so a link can be told apart from the day's own
  // "kept" copy.
  for (const char* name : {"a.txt", "b.pdf", "c.png", "mine.txt"}) writeFile(from + "/" + name, name);
  writeFile(day() + "/mine.txt", "kept");
  // The observer is tied to this local object, and the counter counts how many times the day's
  // list is asked to refresh.
  QObject context;
  int relisted = 0;
  pravella::NotificationCenter::defaultCenter().addObserver("showDiaryFiles", &context,
                                                            [&](auto&) { ++relisted; });

  // The cast relies on the fixture's table being a getKeyOnTable, which exposes nowDrag().
  auto* table = static_cast<getKeyOnTable*>(this->table());
  std::unique_ptr<QMimeData> mime(
      files({from + "/a.txt", from + "/b.pdf", from + "/c.png", from + "/mine.txt"}));
  const QPoint at = table->viewport()->rect().center();
  // The drop is sent only after an accepted drag-enter, in the same order a real drag delivers
  // them.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(table->nowDrag());  // the red frame is up
  // Cleared after the enter, so the check at the end counts only the sounds the drop itself makes.
  sounds.clear();
  QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &drop);
  // The drop takes down the frame the enter put up.
  EXPECT_FALSE(table->nowDrag());

  for (const char* name : {"a.txt", "b.pdf", "c.png"}) {
    EXPECT_EQ(QFileInfo(day() + "/" + name).symLinkTarget(), from + "/" + name) << name;
    EXPECT_TRUE(rows().contains(name)) << name;
  }
  // The name taken in the day stays a regular file with its own contents: the drop neither
  // replaces nor overwrites it.
  EXPECT_FALSE(QFileInfo(day() + "/mine.txt").isSymLink());
  QFile mine(day() + "/mine.txt");
  ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
  EXPECT_EQ(mine.readAll(), "kept");
  // Three links, yet only one refresh notice.
  EXPECT_EQ(relisted, 1);
  // Each Tink stands for one link made; the skipped name adds no sound.
  EXPECT_EQ(sounds, QStringList({"Tink", "Tink", "Tink"}));
}

// A day without a folder gets one from the first link dropped on its list; a drop that links
// nothing (the root folder has no name to link under) leaves no folder behind.
TEST_F(DayDrop, ADayWithoutAFolderGetsOneOnlyFromALinkMade) {
  // The source is written before start() so it is there when the window opens.
  const QString from = pravella::test::home() + "/elsewhere";
  writeFile(from + "/a.txt", "a");
  start();
  // Day cells are indexed from the first cell of the grid, so day 27 sits at 27 + startOffset - 1.
  QTest::mouseClick(window->dayCell(27 + calendar->startOffset() - 1), Qt::LeftButton);
  ASSERT_FALSE(QFileInfo::exists(day(27)));
  // The whole diary tree is snapshotted, so any folder made anywhere under it shows up in the
  // checks.
  const auto before = pravella::test::FolderSnapshot::of(paths::diary());
  auto* table = static_cast<getKeyOnTable*>(this->table());
  const QPoint at = table->viewport()->rect().center();
  // Each call does enter, then drop on the table's centre. An ASSERT failing inside the lambda
  // leaves only the lambda, not the test.
  auto dropOn = [&](const QStringList& paths) {
    std::unique_ptr<QMimeData> mime(files(paths));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &drop);
  };
  // A drop of only "/" makes no link, so the diary tree must end up unchanged and day 27 still
  // without a folder.
  dropOn({"/"});
  EXPECT_TRUE(before.changedOnly());
  EXPECT_FALSE(QFileInfo::exists(day(27)));

  // The first real link makes the missing day folder along with its parents.
  dropOn({from + "/a.txt"});
  EXPECT_TRUE(before.changedOnly({"2008"}));  // the year and month had no folder either
  EXPECT_EQ(QFileInfo(day(27) + "/a.txt").symLinkTarget(), from + "/a.txt");
  EXPECT_EQ(rows(), QStringList{"a.txt"});
}

// A memo dragged to another day brings its tables along, or stays where it is with the reason.
TEST_F(DayDrop, AMemoDroppedOnAnotherDayBringsItsTablesOrIsRefused) {
  // Day 27's memo "Tables" has a companion Tables.tbld. "Two" has Two.tbld too, but the target day
  // already holds a Two.tbld of its own, so Two's tables have nowhere to go.
  writeRtfd(day(27) + "/Tables.rtfd", "see <prices>");
  writeFile(day(27) + "/Tables.tbld/prices.dat", "the prices");
  writeRtfd(day(27) + "/Two.rtfd", "two");
  writeFile(day(27) + "/Two.tbld/t.dat", "its own");
  writeFile(day() + "/Two.tbld/other.dat", "another memo's");
  // Another document of the name keeps the tables where they are: a link takes nothing away.
  writeFile(day(27) + "/Tables.rtf", "{\\rtf1 the first words}");
  start();
  const auto source = pravella::test::FolderSnapshot::of(day(27));
  const auto target = pravella::test::FolderSnapshot::of(day());
  auto* table = static_cast<getKeyOnTable*>(this->table());
  std::unique_ptr<QMimeData> mime(files({day(27) + "/Tables.rtfd", day(27) + "/Two.rtfd"}));
  const QPoint at = table->viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &enter);
  sounds.clear();
  QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &drop);

  // Only the memo whose tables could follow is listed in the target day.
  EXPECT_EQ(rows(), QStringList{"Tables"});
  // The tables folder is linked, not copied: it points back at day 27's folder, yet its file is
  // still reachable through the link.
  EXPECT_EQ(QFileInfo(day() + "/Tables.tbld").symLinkTarget(), day(27) + "/Tables.tbld");
  EXPECT_TRUE(QFileInfo(day() + "/Tables.tbld/prices.dat").isFile());
  EXPECT_FALSE(QFileInfo(day() + "/Two.rtfd").exists());
  EXPECT_EQ(window->statusBar()->currentMessage(),
            "\"Two.rtfd\" is not linked: its tables cannot follow it, because \"Two.tbld\" already exists.");
  // One Tink for the linked memo, then Basso for the refused one, in the order the paths were
  // dropped.
  EXPECT_EQ(sounds, QStringList({"Tink", "Basso"}));
  // The source day is untouched, so neither memo nor table left its place.
  EXPECT_TRUE(source.unchanged());
  // The target gains exactly the memo link and its tables link; its own Two.tbld stays as it was.
  EXPECT_TRUE(target.changedOnly({"Tables.rtfd", "Tables.tbld"}));
}

TEST_F(DayDrop, TheFinderTextTakesTheMenuCommandsWhileFocused) {
  start();
  // Parented to the window so that focusing it makes it the window's focus widget, which the
  // routing of menu commands checks.
  QTextEdit finderText(window.get());
  finderText.show();
  calendar->setFinderTextView(&finderText);
  QObject context;
  QStringList posted;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // Each observed name is recorded in the order it is posted, so the check below tests both which
  // commands are routed and their order.
  for (const char* name : {"saveTextOnFinderSheet", "newTextOnFinderSheet", "pasteDateInFinderText",
                           "pasteDateTimeInFinderText", "deletetOnFinderSheet", "openWithDocumentOfBrowser"})
    center.addObserver(name, &context, [&](auto& n) { posted << n.name; });

  finderText.setFocus();
  ASSERT_EQ(window->focusWidget(), &finderText);
  // Four commands are called directly on the calendar; the last two are triggered as the window's
  // actions, found by object name.
  calendar->saveDocAction();
  calendar->newFileAction();
  calendar->pasteDateAction();
  calendar->pasteDateTimeAction();
  for (const char* item : {"deleteFileAction", "openWithAction"})
    window->findChild<QAction*>(item)->trigger();
  EXPECT_EQ(posted,
            QStringList({"saveTextOnFinderSheet", "newTextOnFinderSheet", "pasteDateInFinderText",
                         "pasteDateTimeInFinderText", "deletetOnFinderSheet", "openWithDocumentOfBrowser"}));

  // Once the focus moves to the memo, the same command posts nothing meant for the finder sheet.
  posted.clear();
  memo()->setFocus();
  calendar->pasteDateAction();
  EXPECT_TRUE(posted.isEmpty());
}

}  // namespace
}  // namespace day_documents_test
