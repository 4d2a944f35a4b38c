// Removal of the application's own entries never reaches through a symbolic link: a link goes
// as a link wherever it stands (the entry itself, inside a folder, deep down), and a folder
// that is a link is not emptied.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/entry_removal.h"
#include "support/folder_snapshot.h"
#include "support/test_files.h"
#include "support/test_home.h"

namespace {

using pravella::test::FolderSnapshot;
using pravella::test::writeFile;

// QFileInfo::exists follows a link, so a dangling link would read as absent; isSymLink catches it.
bool entryThere(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// Every link in these tests leads into `outside`, whose snapshot is taken before anything is
// removed; a test that ends with `before` unchanged shows that no removal reached through a link.
class EntryRemoval : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here stops the test body, so no test runs without its snapshot.
    ASSERT_TRUE(outside.isValid());
    writeFile(outside.path() + "/kept.txt", "kept");
    writeFile(outside.path() + "/inner/deeper.txt", "deeper");
    before = std::make_unique<FolderSnapshot>(FolderSnapshot::of(outside.path()));
  }
  QString own(const QString& name) { return pravella::test::home() + "/own/" + name; }
  // Makes the parent folders first, because a link cannot be made in a folder that does not exist
  // yet.
  void link(const QString& target, const QString& at) {
    QDir().mkpath(QFileInfo(at).absolutePath());
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
  }
  QTemporaryDir outside;  // what the links lead to
  std::unique_ptr<FolderSnapshot> before;
};

TEST_F(EntryRemoval, RemovesEachKindOfEntryAndNothingALinkLeadsTo) {
  writeFile(own("file.txt"), "file");
  link(outside.path(), own("folderLink"));
  link(outside.path() + "/kept.txt", own("fileLink"));
  // A dangling link: its target is never made, so only the link itself can go.
  link(own("nowhere"), own("danglingLink"));
  writeFile(own("tree/a/b/file.txt"), "deep");
  link(outside.path(), own("tree/a/b/link"));
  link(outside.path(), own("tree/link"));
  // A named pipe inside the tree, neither file nor folder, which removal of "tree" must take away
  // with the rest.
  ASSERT_EQ(::mkfifo(QFile::encodeName(own("tree/pipe")).constData(), 0600), 0);
  for (const char* name : {"file.txt", "folderLink", "fileLink", "danglingLink", "tree"}) {
    QString why;
    EXPECT_TRUE(pravella::removeOwnEntry(own(name), &why)) << name << " " << why.toStdString();
    EXPECT_FALSE(entryThere(own(name))) << name;
  }
  // A path that does not exist counts as removed, and the reason argument may be left out.
  EXPECT_TRUE(pravella::removeOwnEntry(own("never there")));
  EXPECT_TRUE(before->unchanged());
}

// Emptying removes the link inside as a link and keeps the folder itself, as the checks after it
// show.
TEST_F(EntryRemoval, EmptiesARealFolderAndRefusesOneThatIsALink) {
  writeFile(own("work/scratch.dat"), "scratch");
  link(outside.path(), own("work/elsewhere"));
  QString why;
  EXPECT_TRUE(pravella::emptyOwnFolder(own("work"), &why)) << why.toStdString();
  EXPECT_TRUE(
      QDir(own("work")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  EXPECT_TRUE(QFileInfo(own("work")).isDir());

  link(outside.path(), own("linkedWork"));
  // A folder that is itself a link is refused, the reason says it is a link, and the link stays
  // where it is.
  EXPECT_FALSE(pravella::emptyOwnFolder(own("linkedWork"), &why));
  EXPECT_TRUE(why.contains("is a link")) << why.toStdString();
  EXPECT_TRUE(QFileInfo(own("linkedWork")).isSymLink());
  // A folder that does not exist counts as emptied.
  EXPECT_TRUE(pravella::emptyOwnFolder(own("never there")));
  EXPECT_TRUE(before->unchanged());
}

}  // namespace
