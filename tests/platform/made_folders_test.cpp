// Folders made for a piece of work go again while empty, deepest first; what is in one, or was
// there before, stays.

#include "platform/made_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/folder_snapshot.h"
#include "support/test_home.h"

namespace {

TEST(MadeFolders, OnlyTheEmptyFoldersItMadeGo) {
  const QString home = pravella::test::home();
  QDir().mkpath(home + "/top/there");
  const struct {
    const char* what;
    const char* folder;
    const char* putInto;  // a file put there while the work ran ("" for none)
    int removed;
  } cases[] = {
      {"three levels made, left empty", "top/there/a/b/c", "", 3},
      {"a file put into the deepest", "top/there/a/b/c", "top/there/a/b/c/x", 0},
      {"a file put into the middle", "top/there/a/b/c", "top/there/a/x", 2},
      {"a folder that was there", "top/there", "", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const auto before = pravella::test::FolderSnapshot::of(home + "/top");
    pravella::MadeFolders made(home + "/" + k.folder);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.madeAny(), k.removed > 0 || QString(k.putInto).size() > 0);
    EXPECT_TRUE(QFileInfo(home + "/" + k.folder).isDir());
    if (*k.putInto) {
      QFile f(home + "/" + k.putInto);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(made.removeEmpty(), k.removed);
    if (!*k.putInto) {
      EXPECT_TRUE(before.unchanged());
    }
    QDir(home + "/top/there/a").removeRecursively();
  }
  // A folder that cannot be made (a file stands in the way) leaves nothing of what it made.
  QFile blocker(home + "/top/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto before = pravella::test::FolderSnapshot::of(home + "/top");
  const pravella::MadeFolders refused(home + "/top/file/a/b");
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
