// Named pipes, sockets and devices inside what the application copies: a memo package saved by
// Ctrl+S, a folder duplicated or moved onto another disk by the finder, a package sent to a
// Trash on another disk. Each is made anew in the copy, never opened (a pipe's reader waits for
// a writer that never comes); one that cannot be made refuses the copy by name before anything
// is made, and the typed text stays in the memo.

#include <QCheckBox>
#include <QCoreApplication>
#include <QStatusBar>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "shared_documents_fixture.h"
#include "support/folder_panel.h"
#include "support/folder_snapshot.h"
#include "support/non_regular_files.h"
#include "support/private_mounts.h"
#include "support/test_files.h"
#include "support/unprivileged_run.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesTrue;
using pravella::test::fileBytes;
using pravella::test::FolderSnapshot;
using pravella::test::HangGuard;
using pravella::test::makeFifo;

// What kind of entry `path` is, never following a link: "pipe", "socket", "device 1,3",
// "file", "folder", "link" or "none".
std::string kindOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "none";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISCHR(st.st_mode))
    return "device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISLNK(st.st_mode)) return "link";
  return "file";
}

bool makeSocketNode(const QString& path) {
  return ::mknod(QFile::encodeName(path).constData(), S_IFSOCK | 0600, 0) == 0;
}

// /dev/null's numbers: a device any copy may make where devices can be made at all.
bool makeNullDevice(const QString& path) {
  return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// Entries beside the text of a package: a pipe and a socket always, a device where this
// process may make one. Their names, with the kind each must keep.
std::vector<std::pair<QString, std::string>> putSpecialEntries(const QString& folder) {
  std::vector<std::pair<QString, std::string>> made;
  if (makeFifo(folder + "/pipe")) made.emplace_back("pipe", "pipe");
  if (makeSocketNode(folder + "/socket")) made.emplace_back("socket", "socket");
  if (makeNullDevice(folder + "/null")) made.emplace_back("null", "device 1,3");
  return made;
}

using SpecialEntries = SharedDocuments;

TEST_F(SpecialEntries, CtrlSSavesAMemoPackageHoldingAPipeASocketAndADevice) {
  const QString doc = day() + "/Piped.rtfd";
  writeRtfd(doc, "first");
  const auto entries = putSpecialEntries(doc);
  ASSERT_GE(entries.size(), 2u);
  writeFile(doc + "/notes.txt", "the user's own note");
  const QString outside = pravella::test::home() + "/outside";
  writeFile(outside + "/kept.txt", "outside");
  ASSERT_TRUE(makeFifo(outside + "/pipe"));
  open();
  showInMemo("Piped.rtfd");
  const FolderSnapshot days = FolderSnapshot::of(day());
  const FolderSnapshot elsewhere = FolderSnapshot::of(outside);
  {
    HangGuard guard({doc + "/pipe"});
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo(), " typed");
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(becomesTrue([&] { return textOf(doc) == "first typed"; })) << s(textOf(doc));
  }
  EXPECT_FALSE(window->isWindowModified());
  for (const auto& [name, kind] : entries) EXPECT_EQ(kindOf(doc + "/" + name), kind) << s(name);
  EXPECT_EQ(fileBytes(doc + "/notes.txt"), "the user's own note");
  EXPECT_TRUE(days.changedOnly({"Piped.rtfd"}));
  EXPECT_TRUE(elsewhere.unchanged());
  EXPECT_TRUE(alerts.isEmpty()) << s(alerts.join(", "));
}

// The finder's Duplicate of a folder holding a pipe makes the pipe anew in the copy; Move
// Marked takes the copy onto another disk the same way, and nothing is left half-copied.
TEST_F(SpecialEntries, TheFindersDuplicateAndMoveMarkedMakeAPipeAnew) {
  pravella::test::PrivateMounts mounts;
  const QString far = pravella::test::home() + "/far";
  if (!mounts.tmpfs(far, 4 << 20)) GTEST_SKIP() << s(mounts.why());
  writeFile(day() + "/pack/photo.jpg", "photo");
  const auto entries = putSpecialEntries(day() + "/pack");
  writeRtfd(day() + "/Other.rtfd", "other");
  realPanels = true;
  open();
  showInMemo("Other.rtfd");
  HangGuard guard({day() + "/pack/pipe", day() + "/pack.cpy001/pipe", far + "/pack.cpy001/pipe"});

  const FolderSnapshot duplicated = FolderSnapshot::of(day());
  clickInFinder(day(), "pack");
  watchdog.answer(QStringLiteral("Duplicate"));
  QTest::mouseClick(finderButton("Duplicate"), Qt::LeftButton);
  ASSERT_EQ(watchdog.pending(), 0u);
  const QString copy = day() + "/pack.cpy001";
  EXPECT_EQ(fileBytes(copy + "/photo.jpg"), "photo");
  for (const auto& [name, kind] : entries) EXPECT_EQ(kindOf(copy + "/" + name), kind) << s(name);
  EXPECT_TRUE(duplicated.changedOnly({"pack.cpy001"}));

  const FolderSnapshot moved = FolderSnapshot::of(day());
  clickInFinder(day(), "pack.cpy001");
  QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
  ASSERT_TRUE(finder->markSwitch()->isChecked());
  pravella::test::chooseFolderInPanels(watchdog, far);
  QTest::mouseClick(finderButton("Move Marked"), Qt::LeftButton);
  EXPECT_EQ(watchdog.pending(), 0u);
  EXPECT_EQ(kindOf(copy), "none");
  EXPECT_EQ(fileBytes(far + "/pack.cpy001/photo.jpg"), "photo");
  for (const auto& [name, kind] : entries) EXPECT_EQ(kindOf(far + "/pack.cpy001/" + name), kind) << s(name);
  EXPECT_TRUE(moved.changedOnly({"pack.cpy001"}));
}

// A Duplicate that fails halfway (the disk fills) leaves nothing under the copy's name, and the
// window says why, not only the console.
TEST_F(SpecialEntries, AFailedDuplicateLeavesNothingAndSaysWhyInTheWindow) {
  pravella::test::PrivateMounts mounts;
  if (!mounts.tmpfs(day(), 512 << 10)) GTEST_SKIP() << s(mounts.why());
  writeFile(day() + "/pack/small.txt", "small");
  writeFile(day() + "/pack/large.bin", QByteArray(320 << 10, 'x'));
  writeRtfd(day() + "/Other.rtfd", "other");
  const QString outside = pravella::test::home() + "/outside";
  writeFile(outside + "/kept.txt", "outside");
  realPanels = true;
  open();
  showInMemo("Other.rtfd");
  const FolderSnapshot days = FolderSnapshot::of(day());
  const FolderSnapshot elsewhere = FolderSnapshot::of(outside);
  clickInFinder(day(), "pack");
  watchdog.answer(QStringLiteral("Duplicate"));
  watchdog.answer(QStringLiteral("OK"));
  QTest::mouseClick(finderButton("Duplicate"), Qt::LeftButton);
  ASSERT_TRUE(becomesTrue([&] { return watchdog.pending() == 0u; }));
  ASSERT_EQ(watchdog.answered().size(), 2);
  EXPECT_EQ(s(watchdog.answered().at(1)), "Duplicate : pack");
  EXPECT_TRUE(watchdog.answeredTexts().at(1).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
      << s(watchdog.answeredTexts().at(1));
  EXPECT_TRUE(watchdog.answeredTexts().at(1).contains("large.bin")) << s(watchdog.answeredTexts().at(1));
  EXPECT_TRUE(days.unchanged());
  EXPECT_TRUE(elsewhere.unchanged());
}

// The day's folder on a disk of its own: the day list's Delete sends a package holding a pipe
// to the Trash by a copy, the pipe made anew there.
TEST_F(SpecialEntries, TheTrashOnAnotherDiskTakesAPackageHoldingAPipe) {
  pravella::test::PrivateMounts mounts;
  if (!mounts.tmpfs(day(), 4 << 20)) GTEST_SKIP() << s(mounts.why());
  writeRtfd(day() + "/Far.rtfd", "far away");
  ASSERT_TRUE(makeFifo(day() + "/Far.rtfd/pipe"));
  writeRtfd(day() + "/Other.rtfd", "other");
  realPanels = true;
  open();
  showInMemo("Other.rtfd");
  const FolderSnapshot days = FolderSnapshot::of(day());
  HangGuard guard({day() + "/Far.rtfd/pipe", trashed("Far.rtfd") + "/pipe"});
  const qsizetype row = calendar->diaryFiles().indexOf("Far.rtfd");
  ASSERT_GE(row, 0);
  table()->selectRow(static_cast<int>(row));
  table()->setFocus();
  watchdog.answer(QStringLiteral("Delete"));
  QTest::keyClick(table(), Qt::Key_Delete);
  ASSERT_EQ(watchdog.pending(), 0u);
  EXPECT_EQ(textOf(trashed("Far.rtfd")), "far away");
  EXPECT_EQ(kindOf(trashed("Far.rtfd") + "/pipe"), "pipe");
  EXPECT_TRUE(days.changedOnly({"Far.rtfd"}));
  EXPECT_FALSE(watchdog.answered().contains("Can't delete the document !"));
}

// Where devices cannot be made (no superuser), a package holding one cannot be saved whole: the
// save says which entry stops it before anything is written, and the typed text stays in the
// memo, still to be saved. Run as "nobody"; the device comes from the superuser's part.
TEST_F(SpecialEntries, ADeviceThatCannotBeMadeAnewStopsTheSaveByName) {
  if (pravella::test::runningAsRoot()) {
    const int status =
        pravella::test::rerunAsNobodyWithDevice("SpecialEntries.ADeviceThatCannotBeMadeAnewStopsTheSaveByName");
    if (status == -2) GTEST_SKIP() << "no device can be made here";
    EXPECT_EQ(status, 0);
    return;
  }
  const QString doc = day() + "/Device.rtfd";
  writeRtfd(doc, "first");
  if (!pravella::test::takeDevice(doc + "/null")) GTEST_SKIP() << "needs a device from the superuser's run";
  open();
  showInMemo("Device.rtfd");
  const FolderSnapshot days = FolderSnapshot::of(day());
  alertAnswer = 0;
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo(), " typed");
  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(alerts, QStringList{"Can't save the document !"});
  EXPECT_EQ(
      s(alertMessages.first()),
      s(QStringLiteral(
            "Cannot save \"%1\": \"%1/null\" is a character device, which cannot be made anew here (%2).")
            .arg(doc, QString::fromLocal8Bit(std::strerror(EPERM)))));
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_EQ(memo()->toPlainText(), "first typed");
  EXPECT_TRUE(days.unchanged());
  EXPECT_EQ(kindOf(doc + "/null"), "device 1,3");
}

}  // namespace
