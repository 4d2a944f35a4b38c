// A document holding a folder its owner made read-only (an attached package copied with its
// modes): a save of it, whole or failed, leaves no ".saving-" temporary beside it. Modes bind
// only a user who is not the superuser: the test runs again as "nobody".

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/atomic_file.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "support/folder_snapshot.h"
#include "support/test_files.h"
#include "support/test_home.h"
#include "support/unprivileged_run.h"

namespace {

using pravella::test::fileBytes;

void makeReadOnly(const QString& folder) {
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
}

QTextDocument* memoWithPackage(const QString& text, const QString& package) {
  auto* doc = new QTextDocument;
  QTextCursor cursor(doc);
  cursor.insertText(text);
  pravella::rtf::insertAttachment(cursor, "att.pkg", {}, {}, package);
  return doc;
}

TEST(ReadOnlyInsideSave, LeavesNoTemporaryBehind) {
  if (pravella::test::runningAsRoot()) {
    EXPECT_EQ(pravella::test::rerunAsNobody("ReadOnlyInsideSave.LeavesNoTemporaryBehind"), 0);
    return;
  }
  const QString home = pravella::test::home();
  const QString day = home + "/day";
  const QString package = home + "/att.pkg";
  ASSERT_TRUE(QDir().mkpath(day) && QDir().mkpath(package));
  ASSERT_TRUE(pravella::writeFileAtomically(package + "/inside.txt", "inside"));
  makeReadOnly(package);
  ASSERT_TRUE(pravella::writeFileAtomically(day + "/other.txt", "other"));
  const QString memo = day + "/memo.rtfd";

  std::unique_ptr<QTextDocument> first(memoWithPackage("first", package));
  ASSERT_TRUE(pravella::writeRtfdFile(memo, *first));
  ASSERT_EQ(fileBytes(memo + "/att.pkg/inside.txt"), "inside");
  ASSERT_FALSE(QFileInfo(memo + "/att.pkg").isWritable());

  // Saved again: the old version, read-only folder and all, goes.
  auto before = pravella::test::FolderSnapshot::of(day);
  std::unique_ptr<QTextDocument> second(memoWithPackage("second", memo + "/att.pkg"));
  const pravella::WriteResult saved = pravella::writeRtfdFile(memo, *second);
  ASSERT_TRUE(saved) << saved.error.toStdString();
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(memo).startsWith("second"));
  EXPECT_EQ(fileBytes(memo + "/att.pkg/inside.txt"), "inside");
  EXPECT_TRUE(before.changedOnly({"memo.rtfd"}));
  EXPECT_EQ(QDir(day).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"memo.rtfd", "other.txt"}));

  // A save that fails once its new version holds such a folder: that version goes too, and the
  // document stays as it was.
  before = pravella::test::FolderSnapshot::of(day);
  const pravella::WriteResult failed = pravella::replaceFolderAtomically(memo, [](const QString& temp) {
    QDir().mkpath(temp + "/att.pkg");
    ::chmod(QFile::encodeName(temp + "/att.pkg").constData(), 0555);
    return pravella::WriteResult{false, "disk full"};
  });
  EXPECT_FALSE(failed);
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(QDir(day).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"memo.rtfd", "other.txt"}));
}

}  // namespace
