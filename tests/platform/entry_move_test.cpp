// One move for every view and the finder: a rename, else onto another disk a copy and the
// original removed, one whole copy kept whatever fails, and the system's reason said.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

#include "platform/entry_move.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/test_files.h"

namespace {

using pravella::test::fileBytes;
using pravella::test::linkText;
using pravella::test::writeFile;

using pravella::test::FolderSnapshot;

// Sets the error that renames fail with for as long as the object lives, and sets it back to 0
// when it goes, so renames in later cases and tests run as the system would; with 0 the cases
// below get the system's own reasons.
struct RenamesFail {
  explicit RenamesFail(int error) { pravella::failRenamesWith(error); }
  ~RenamesFail() { pravella::failRenamesWith(0); }
};

TEST(EntryMove, OntoAnotherDiskAFileAFolderAndALinkAreCopiedAndTheOriginalsGo) {
  const QString from = pravella::test::home() + "/from", to = pravella::test::home() + "/to";
  writeFile(from + "/file.txt", "file");
  writeFile(from + "/Doc.rtfd/TXT.rtf", "{\\rtf1 doc}");
  writeFile(from + "/Doc.rtfd/notes.txt", "notes");
  ASSERT_TRUE(QFile::link("file.txt", from + "/link"));
  QDir().mkpath(to);
  // Every rename now fails as if source and target were on different disks, so each move must take
  // the copy-then-remove way.
  const RenamesFail onto(EXDEV);
  for (const char* name : {"file.txt", "Doc.rtfd", "link"}) {
    const pravella::EntryMove moved = pravella::moveEntry(from + "/" + name, to + "/" + name);
    EXPECT_TRUE(moved.ok) << name << " " << moved.reason.toStdString();
    // QFileInfo::exists follows a link, and the moved link's target is gone too, so a link left
    // behind would read as absent without the isSymLink check.
    EXPECT_FALSE(QFileInfo::exists(from + "/" + name) || QFileInfo(from + "/" + name).isSymLink()) << name;
  }
  EXPECT_EQ(fileBytes(to + "/file.txt"), "file");
  EXPECT_EQ(fileBytes(to + "/Doc.rtfd/notes.txt"), "notes");
  // The link arrives as a link holding its relative text, not as a copy of the file it names.
  EXPECT_EQ(linkText(to + "/link"), "file.txt");
}

TEST(EntryMove, AFailureSaysTheSystemsReasonAndChangesNothing) {
  const QString home = pravella::test::home();
  writeFile(home + "/from/file.txt", "file");
  writeFile(home + "/to/file.txt", "taken");
  // Snapshot of the whole home, so a half-made copy or a lost original in any case below shows up
  // at the end.
  const FolderSnapshot before = FolderSnapshot::of(home);
  struct Case {
    int injected;
    QString to;
    const char* reason;
  } cases[] = {
      {0, home + "/to/file.txt", "File exists"},
      {0, home + "/nowhere/file.txt", "No such file or directory"},
      {EXDEV, home + "/to/file.txt", "File exists"},
      {EACCES, home + "/to/other.txt", "Permission denied"},
  };
  // With EXDEV and a taken target the copy way still refuses with "File exists" rather than
  // writing over it; with EACCES the reason is the injected error's own text.
  for (const Case& c : cases) {
    const RenamesFail failing(c.injected);
    const pravella::EntryMove moved = pravella::moveEntry(home + "/from/file.txt", c.to);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(moved.reason.toStdString(), c.reason);
  }
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
