// A memo's tables and HTML pages move with it, or nothing moves; while another document of its
// name stays, they stay with that one.

#include "diary/document_companions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"

namespace {

using namespace pravella;

// Converts to std::string so that a QString error can be streamed into a gtest failure message.
std::string s(const QString& q) { return q.toStdString(); }

// The folder that every test here makes its entries in, under the test home.
QString dir() { return test::home() + "/day"; }

// Gives each folder a content file, so that a later check can tell by its bytes which folder ended
// up under which name; ASSERT_TRUE here leaves only this helper, not the calling test.
void makeFolder(const QString& name, const QByteArray& content) {
  QDir().mkpath(dir() + "/" + name);
  QFile f(dir() + "/" + name + "/content");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

QByteArray contentOf(const QString& name) {
  QFile f(dir() + "/" + name + "/content");
  // A missing folder reads as the marker text, which matches no content a test writes, so a
  // vanished entry fails the comparison instead of reading as empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sorted by name and without hidden entries, so leftovers whose names begin with a dot are not
// seen here; the test of several moves lists those separately.
QStringList entries() { return QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }

TEST(DocumentCompanions, AreTheFoldersOfTheSameNameAndHaveNoneOfTheirOwn) {
  // The companions are the .htmld and .tbld folders of the document's name with its last extension
  // dropped, htmld first; a name with no extension keeps its whole name.
  EXPECT_EQ(companionPathsFor("/d/Tables.rtfd"), QStringList({"/d/Tables.htmld", "/d/Tables.tbld"}));
  EXPECT_EQ(companionPathsFor("/d/plain.rtf"), QStringList({"/d/plain.htmld", "/d/plain.tbld"}));
  EXPECT_EQ(companionPathsFor("/d/notes"), QStringList({"/d/notes.htmld", "/d/notes.tbld"}));
  // A companion has no companions of its own, so moving one never drags others along.
  EXPECT_TRUE(companionPathsFor("/d/Tables.tbld").isEmpty());
  EXPECT_TRUE(isCompanionExtension(u"tbld"));
  // The extension check is case-sensitive.
  EXPECT_FALSE(isCompanionExtension(u"TBLD"));
}

TEST(DocumentCompanions, MoveWithTheDocumentOrNothingMoves) {
  makeFolder("Tables.rtfd", "memo");
  makeFolder("Tables.tbld", "prices");
  makeFolder("Tables.htmld", "page");
  // Tablesque.tbld begins with the same letters but belongs to another name, and it must not move.
  makeFolder("Tablesque.tbld", "another name's");
  // Taken before the move, so that changedOnly can prove no entry outside the three old and three
  // new names was touched.
  const auto before = test::FolderSnapshot::of(dir());
  DocumentMove moved = moveDocumentWithCompanions(dir() + "/Tables.rtfd", dir() + "/Tables2.rtfd");
  ASSERT_TRUE(moved.ok) << s(moved.error);
  EXPECT_EQ(entries(), QStringList({"Tables2.htmld", "Tables2.rtfd", "Tables2.tbld", "Tablesque.tbld"}));
  // The tables' content arrived under the new name, so the folder was renamed, not made anew.
  EXPECT_EQ(contentOf("Tables2.tbld"), "prices");
  EXPECT_TRUE(before.changedOnly(
      {"Tables.htmld", "Tables.rtfd", "Tables.tbld", "Tables2.htmld", "Tables2.rtfd", "Tables2.tbld"}));
  EXPECT_EQ(contentOf("Tablesque.tbld"), "another name's");

  // A companion's new name taken: nothing moves, and the sentence says which.
  makeFolder("Other.tbld", "someone else's");
  // Taken after Other.tbld is made, so that unchanged() judges only the refused move.
  const auto refused = test::FolderSnapshot::of(dir());
  // Other.htmld is free but Other.tbld is taken; the refusal covers the memo too, and unchanged()
  // proves no rename was left behind.
  moved = moveDocumentWithCompanions(dir() + "/Tables2.rtfd", dir() + "/Other.rtfd");
  EXPECT_FALSE(moved.ok);
  EXPECT_EQ(
      moved.error,
      "\"Tables2.rtfd\" is not moved: its tables cannot follow it, because \"Other.tbld\" already exists.");
  EXPECT_EQ(entries(),
            QStringList({"Other.tbld", "Tables2.htmld", "Tables2.rtfd", "Tables2.tbld", "Tablesque.tbld"}));
  EXPECT_EQ(contentOf("Other.tbld"), "someone else's");
  EXPECT_TRUE(refused.unchanged());
}

TEST(DocumentCompanions, ACompanionThatCannotFollowBringsTheRestBack) {
  makeFolder("Tables.rtfd", "memo");
  makeFolder("Tables.tbld", "prices");
  makeFolder("Tables.htmld", "page");
  // The tables refuse to move (as a read-only folder refuses to leave its parent).
  const EntryMover refuseTables = [](const QString& from, const QString& to) {
    if (from.endsWith(".tbld")) {
      errno = EACCES;
      return false;
    }
    return renameEntry(from, to);
  };
  // The htmld companion may be renamed before the tables fail; whatever moved is renamed back, so
  // all three end under their old names.
  const DocumentMove moved =
      moveDocumentWithCompanions(dir() + "/Tables.rtfd", dir() + "/B.rtfd", refuseTables);
  EXPECT_FALSE(moved.ok);
  EXPECT_EQ(
      moved.error,
      "\"Tables.rtfd\" is not moved: its tables (\"Tables.tbld\") could not follow it: Permission denied.");
  EXPECT_EQ(entries(), QStringList({"Tables.htmld", "Tables.rtfd", "Tables.tbld"}));
  // The page's content under its old name shows that the same folder came back.
  EXPECT_EQ(contentOf("Tables.htmld"), "page");
}

TEST(DocumentCompanions, AreSharedByEveryDocumentOfTheName) {
  makeFolder("plain.rtfd", "saved edit");
  // Empty files are enough, since only the names count when finding documents that share
  // companions.
  for (const char* name :
       {"plain.rtf", "plain", "plain.ROIData", "plain.tbld", "plainer.rtf", "plain.old.rtf"}) {
    QFile f(dir() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The extensionless plain and the package plain.rtfd share the companions; plain.rtf itself,
  // plain.ROIData, the companion plain.tbld, plainer.rtf and plain.old.rtf do not. The order is
  // not relied on, hence the sort.
  QStringList sharing = documentsSharingCompanions(dir() + "/plain.rtf");
  sharing.sort();
  EXPECT_EQ(sharing, QStringList({dir() + "/plain", dir() + "/plain.rtfd"}));
  // Documents passed as moving along with it no longer count as staying, which leaves none.
  EXPECT_EQ(documentsSharingCompanions(dir() + "/plain.rtf", {dir() + "/plain", dir() + "/plain.rtfd"}),
            QStringList());
  EXPECT_EQ(documentsSharingCompanions(dir() + "/plainer.rtf"), QStringList());
  EXPECT_EQ(documentsSharingCompanions(dir() + "/plain.tbld"), QStringList());
  // Asked from the companion's side, every document of the name uses it, plain.rtf included.
  QStringList users = documentsUsingCompanion(dir() + "/plain.tbld");
  users.sort();
  EXPECT_EQ(users, QStringList({dir() + "/plain", dir() + "/plain.rtf", dir() + "/plain.rtfd"}));
  // A document is no companion, so nothing uses it.
  EXPECT_EQ(documentsUsingCompanion(dir() + "/plain.rtf"), QStringList());
}

// "plain.rtf" and "plain.rtfd" (its edits saved) both use "plain.tbld": the one that goes
// leaves it to the one that stays, and a renamed or moved one takes a copy.
TEST(DocumentCompanions, StayWhileAnotherDocumentOfTheNameStays) {
  makeFolder("plain.rtfd", "saved edit");
  makeFolder("plain.tbld", "prices");
  makeFolder("plain.htmld", "page");
  QFile rtf(dir() + "/plain.rtf");
  ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
  rtf.write("{\\rtf1 words}");
  rtf.close();

  // plain.rtfd stays behind, so this move copies the companions to notes.* instead of taking them.
  auto before = test::FolderSnapshot::of(dir());
  DocumentMove moved = moveDocumentWithCompanions(dir() + "/plain.rtf", dir() + "/notes.rtf");
  ASSERT_TRUE(moved.ok) << s(moved.error);
  EXPECT_TRUE(before.changedOnly({"plain.rtf", "notes.rtf", "notes.tbld", "notes.htmld"}));
  EXPECT_EQ(contentOf("plain.tbld"), "prices");
  EXPECT_EQ(contentOf("notes.tbld"), "prices");
  EXPECT_EQ(contentOf("notes.htmld"), "page");
  // The copy is whole, and nothing of its making is left.
  EXPECT_EQ(entries(), QStringList({"notes.htmld", "notes.rtf", "notes.tbld", "plain.htmld", "plain.rtfd",
                                    "plain.tbld"}));

  // Back beside its package, then deleted: the tables stay with the package.
  ASSERT_TRUE(renameEntry(dir() + "/notes.rtf", dir() + "/plain.rtf"));
  before = test::FolderSnapshot::of(dir());
  // plain.rtfd still uses the companions, so only the document itself goes to the Trash.
  DocumentTrash trashed = trashDocumentWithCompanions(dir() + "/plain.rtf");
  ASSERT_TRUE(trashed.document.ok) << s(trashed.document.error);
  EXPECT_TRUE(before.changedOnly({"plain.rtf"}));
  // Only plain.rtf reached the Trash's files folder; no companion went with it.
  EXPECT_EQ(QDir(paths::trash() + "/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"plain.rtf"});

  // The last document of the name takes them.
  trashed = trashDocumentWithCompanions(dir() + "/plain.rtfd");
  ASSERT_TRUE(trashed.document.ok) << s(trashed.document.error);
  EXPECT_EQ(entries(), QStringList({"notes.htmld", "notes.tbld"}));
  // The tables arrive whole, their content file included.
  EXPECT_TRUE(QFileInfo(paths::trash() + "/files/plain.tbld/content").isFile());
}

// Documents of one name moved together: the companions stay while one of them stays (each
// moved one takes a copy) and go with the last, which takes the place of the copy; when the
// last cannot move, it keeps them.
TEST(DocumentCompanions, DocumentsOfTheNameMovedTogetherTakeThemWithTheLast) {
  // The destination, emptied and remade in each round so that the two rounds do not see each
  // other's entries.
  const QString into = test::home() + "/into";
  for (const bool lastMoves : {true, false}) {
    SCOPED_TRACE(lastMoves ? "the last moves" : "the last cannot move");
    makeFolder("plain.rtfd", "saved edit");
    makeFolder("plain.tbld", "prices");
    QFile rtf(dir() + "/plain.rtf");
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.close();
    QDir(into).removeRecursively();
    QDir().mkpath(into);
    const auto before = test::FolderSnapshot::of(dir());
    // One DocumentMoves serves both calls, so the second move knows the first already left a copy
    // of the companions in the destination; the mover refuses only the package, and only in the
    // round where the last cannot move.
    DocumentMoves moves([lastMoves](const QString& from, const QString& to) {
      return (lastMoves || !from.endsWith(".rtfd")) && renameEntry(from, to);
    });
    // plain.rtfd still stays, so this move copies plain.tbld and reports it in copied.
    DocumentMove moved = moves.move(dir() + "/plain.rtf", into + "/plain.rtf");
    ASSERT_TRUE(moved.ok) << s(moved.error);
    EXPECT_EQ(moved.copied, QStringList{into + "/plain.tbld"});
    // plain.rtfd is the last of the name; when it moves, it carries the original plain.tbld, which
    // takes the place of the copy.
    moved = moves.move(dir() + "/plain.rtfd", into + "/plain.rtfd");
    EXPECT_EQ(moved.ok, lastMoves) << s(moved.error);
    if (lastMoves) {
      EXPECT_EQ(moved.carried, QStringList{into + "/plain.tbld"});
      EXPECT_EQ(entries(), QStringList());
    } else {
      // The refused package keeps the original tables, and only plain.rtf has left.
      EXPECT_TRUE(before.changedOnly({"plain.rtf"}));
    }
    // Hidden entries too: the copy set aside is gone.
    EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              lastMoves ? QStringList({"plain.rtf", "plain.rtfd", "plain.tbld"})
                        : QStringList({"plain.rtf", "plain.tbld"}));
    // Either way the destination ends with whole tables: the originals carried in, or the copy
    // made by the first move.
    QFile prices(into + "/plain.tbld/content");
    ASSERT_TRUE(prices.open(QIODevice::ReadOnly));
    EXPECT_EQ(prices.readAll(), "prices");
    // Reset the day folder, so the second round starts from the same entries.
    QDir(dir()).removeRecursively();
    QDir().mkpath(dir());
  }
}

TEST(DocumentCompanions, GoToTheTrashWithTheDocumentButNeverWithoutIt) {
  makeFolder("Tables.rtfd", "memo");
  makeFolder("Tables.tbld", "prices");
  makeFolder("Tabled.tbld", "another name's");
  // Where the Trash belongs, a file: nothing can go there.
  QDir().mkpath(QFileInfo(paths::trash()).path());
  // An ordinary file at the Trash's path, so trashing cannot create the Trash there.
  QFile blocker(paths::trash());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  DocumentTrash trashed = trashDocumentWithCompanions(dir() + "/Tables.rtfd");
  EXPECT_FALSE(trashed.document.ok);
  EXPECT_FALSE(trashed.document.error.isEmpty());
  // Nothing moved, the companion included.
  EXPECT_EQ(entries(), QStringList({"Tabled.tbld", "Tables.rtfd", "Tables.tbld"}));

  // Remove the blocker, so that the second attempt can succeed.
  ASSERT_TRUE(QFile::remove(paths::trash()));
  trashed = trashDocumentWithCompanions(dir() + "/Tables.rtfd");
  ASSERT_TRUE(trashed.document.ok) << s(trashed.document.error);
  // Companion failures are gathered in errors, apart from the document's own result; an empty list
  // means the tables went too.
  EXPECT_TRUE(trashed.errors.isEmpty());
  // Tabled.tbld differs from Tables by one letter and stays.
  EXPECT_EQ(entries(), QStringList{"Tabled.tbld"});
  QFile kept(paths::trash() + "/files/Tables.tbld/content");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "prices");
}

}  // namespace
