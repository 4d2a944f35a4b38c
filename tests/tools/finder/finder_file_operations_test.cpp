/*
 * Tests the finder's file operations in a per-test home folder: duplicating an item under the
 * first free copy name, moving or trashing the marked items, and making a new folder. Each test
 * builds files under test::home() through at, runs one operation, and then checks both the disk
 * and the FinderMarks left behind. An item that moves or goes to the Trash leaves the marks, while
 * one that fails stays marked and is listed in the outcome with an error. Moves number a clashing
 * name before its extension and call a callback with the count still waiting.
 */
#include "tools/finder/finder_file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/paths.h"
#include "support/test_home.h"
#include "support/test_files.h"
#include "tools/finder/finder_history.h"

namespace {

using pravella::test::fileBytes;
using pravella::test::writeFile;

using namespace pravella;

// Joins a relative path onto the test home: "one/name.ext" gives home + "/one/name.ext".
QString at(const QString& relative) { return test::home() + QLatin1Char('/') + relative; }

TEST(FinderFileOperations, DuplicatesTakeTheFirstFreeCopyName) {
  // Each case gives the item, whether it is a folder, and the copy names expected from the first
  // and the second duplicate.
  struct Case {
    const char* item;
    bool folder;
    const char* first;
    const char* second;
  };
  // The copy number goes before the last extension ("notes.txt" gives "notes.cpy001.txt"); a name
  // with no extension, file or folder, gets it at the end ("README.cpy001").
  const Case cases[] = {
      {"notes.txt", false, "notes.cpy001.txt", "notes.cpy002.txt"},
      {"README", false, "README.cpy001", "README.cpy002"},
      {"Photos", true, "Photos.cpy001", "Photos.cpy002"},
  };
  for (const Case& c : cases) {
    const QString item = at(QString::fromLatin1(c.item));
    if (c.folder)
      writeFile(item + "/inner/deep.txt", "deep");
    else
      writeFile(item, "text");
    QString copy;
    ASSERT_TRUE(duplicateItem(item, &copy)) << c.item;
    EXPECT_EQ(copy, at(QString::fromLatin1(c.first)));
    // The second duplicate of the same original finds cpy001 taken and takes cpy002.
    ASSERT_TRUE(duplicateItem(item, &copy)) << c.item;
    EXPECT_EQ(copy, at(QString::fromLatin1(c.second)));
    // A folder's copy holds its nested contents too.
    const QString inCopy = c.folder ? copy + "/inner/deep.txt" : copy;
    EXPECT_EQ(fileBytes(inCopy), c.folder ? "deep" : "text") << c.item;
  }
  // An absent item cannot be duplicated; the copy-name argument can be left out.
  EXPECT_FALSE(duplicateItem(at("absent.txt")));
}

TEST(FinderFileOperations, MovedItemsOfOneNameAreNumberedAndLeaveTheMarks) {
  writeFile(at("one/name.ext"), "first");
  writeFile(at("two/name.ext"), "second");
  writeFile(at("three/plain"), "third");
  writeFile(at("target/plain"), "there before");
  FinderMarks marks;
  for (const char* p : {"one/name.ext", "two/name.ext", "three/plain"}) marks.add(at(QString::fromLatin1(p)));
  marks.add(at("one/name.ext"));  // marked twice: moved once, then gone from the marks
  QList<int> waiting;
  // The callback gets the count still waiting before each item. The duplicate mark makes four
  // entries, so it gets 4, 3, 2, 1 while only 3 items move.
  const MarkedItemsOutcome outcome = moveMarkedItems(marks, at("target"), [&](int n) { waiting << n; });
  EXPECT_EQ(outcome.done, 3);
  EXPECT_TRUE(outcome.failed.isEmpty());
  EXPECT_TRUE(marks.isEmpty());
  EXPECT_EQ(waiting, (QList<int>{4, 3, 2, 1}));
  EXPECT_EQ(fileBytes(at("target/name.ext")), "first");
  // A clash gets ".001" before the extension. "plain" has no extension and becomes "plain.001.",
  // with a trailing dot, and the file already there stays as it was.
  EXPECT_EQ(fileBytes(at("target/name.001.ext")), "second");
  EXPECT_EQ(fileBytes(at("target/plain.001.")), "third");
  EXPECT_EQ(fileBytes(at("target/plain")), "there before");
  EXPECT_FALSE(QFileInfo::exists(at("one/name.ext")));
}

TEST(FinderFileOperations, AnItemThatCannotMoveStaysMarked) {
  writeFile(at("box/inner.txt"));
  writeFile(at("loose.txt"), "loose");
  QDir().mkpath(at("box/sub"));
  FinderMarks marks;
  marks.add(at("box"));  // into itself: refused by the file system, even for root
  marks.add(at("loose.txt"));
  // Moving box into its own subfolder fails, while loose.txt still moves. The failed item stays
  // the only mark, with one error, and its contents stay where they were.
  const MarkedItemsOutcome outcome = moveMarkedItems(marks, at("box/sub"));
  EXPECT_EQ(outcome.done, 1);
  EXPECT_EQ(outcome.failed, QStringList{at("box")});
  EXPECT_EQ(outcome.errors.size(), 1);
  EXPECT_EQ(marks.entries(), QStringList{at("box")});
  EXPECT_TRUE(QFileInfo::exists(at("box/inner.txt")));
  EXPECT_EQ(fileBytes(at("box/sub/loose.txt")), "loose");

  if (geteuid() != 0) {  // root moves out of read-only folders
    writeFile(at("locked/held.txt"));
    // A folder with no write permission cannot lose an entry, so the move fails. The permissions
    // are restored before the checks so the folder can be cleaned up afterwards.
    QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::ExeOwner);
    FinderMarks held;
    held.add(at("locked/held.txt"));
    const MarkedItemsOutcome refused = moveMarkedItems(held, at("box/sub"));
    QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(refused.failed.size(), 1);
    EXPECT_EQ(held.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(at("locked/held.txt")));
  }
}

TEST(FinderFileOperations, ItemsMovedOntoAnotherDiskAreCopiedThenRemoved) {
  // /dev/shm is tried as a second file system; when it cannot be used, or shares the home's device
  // number, the test is skipped.
  QTemporaryDir other(QStringLiteral("/dev/shm/pravella-finder-XXXXXX"));
  struct stat here {};
  struct stat there {};
  if (!other.isValid() || ::stat(QFile::encodeName(test::home()).constData(), &here) != 0 ||
      ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system to move onto";
  writeFile(at("far/notes.txt"), "far");
  writeFile(at("far/folder/inner.txt"), "inner");
  FinderMarks marks;
  marks.add(at("far/notes.txt"));
  marks.add(at("far/folder"));
  // Across devices a rename cannot work, so each item, folder contents included, is copied and the
  // original removed.
  const MarkedItemsOutcome outcome = moveMarkedItems(marks, other.path());
  EXPECT_EQ(outcome.done, 2);
  EXPECT_TRUE(marks.isEmpty());
  EXPECT_EQ(fileBytes(other.path() + "/notes.txt"), "far");
  EXPECT_EQ(fileBytes(other.path() + "/folder/inner.txt"), "inner");
  EXPECT_FALSE(QFileInfo::exists(at("far/notes.txt")));
  EXPECT_FALSE(QFileInfo::exists(at("far/folder")));
}

TEST(FinderFileOperations, MarkedItemsGoToTheTrashNumberedAndFailuresStayMarked) {
  writeFile(at("x/a.txt"), "1");
  writeFile(at("y/a.txt"), "2");
  FinderMarks marks;
  marks.add(at("x/a.txt"));
  marks.add(at("y/a.txt"));
  // (none needed beyond the existing note)
  marks.add(at("never-there.txt"));  // nothing to trash: it just leaves the marks
  const MarkedItemsOutcome outcome = trashMarkedItems(marks);
  EXPECT_EQ(outcome.done, 2);
  EXPECT_TRUE(marks.isEmpty());
  // Both go to the Trash's files folder; the second a.txt clashes there and becomes a.001.txt.
  EXPECT_EQ(fileBytes(paths::trash() + "/files/a.txt"), "1");
  EXPECT_EQ(fileBytes(paths::trash() + "/files/a.001.txt"), "2");

  // A Trash that cannot be made (a file stands where its folder belongs).
  writeFile(at("z/b.txt"), "3");
  // With a plain file standing where the Trash folder goes, the Trash cannot be made.
  QDir(paths::trash()).removeRecursively();
  writeFile(paths::trash(), "in the way");
  marks.add(at("z/b.txt"));
  const MarkedItemsOutcome failed = trashMarkedItems(marks);
  EXPECT_EQ(failed.done, 0);
  EXPECT_EQ(failed.failed, QStringList{at("z/b.txt")});
  // value(0) gives an empty string when errors is empty, so this also fails when no error is
  // reported.
  EXPECT_FALSE(failed.errors.value(0).isEmpty());
  EXPECT_EQ(marks.entries(), QStringList{at("z/b.txt")});
  EXPECT_EQ(fileBytes(at("z/b.txt")), "3");
}

TEST(FinderFileOperations, NewFolderIsMadeOnlyWhenAbsent) {
  QDir().mkpath(at("parent"));
  QString folder;
  // The first call makes "NewFolder" in the parent and reports its path. The second finds it there
  // and leaves its contents alone. A missing parent gives Failed.
  EXPECT_EQ(makeNewFolderIn(at("parent"), &folder), NewFolderOutcome::Created);
  EXPECT_EQ(folder, at("parent/NewFolder"));
  writeFile(folder + "/kept.txt", "kept");
  EXPECT_EQ(makeNewFolderIn(at("parent")), NewFolderOutcome::Exists);
  EXPECT_EQ(fileBytes(folder + "/kept.txt"), "kept");
  EXPECT_EQ(makeNewFolderIn(at("no/such/parent")), NewFolderOutcome::Failed);
}

}  // namespace
