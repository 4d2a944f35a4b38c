// Copies of trees that hold entries other than files and folders: each is made anew and never
// opened, a copy that cannot be whole leaves nothing, and what is at the target is never
// touched.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_copy.h"
#include "support/folder_snapshot.h"
#include "support/non_regular_files.h"
#include "support/private_mounts.h"
#include "support/test_files.h"
#include "support/test_home.h"
#include "support/unprivileged_run.h"

namespace {

using pravella::test::fileBytes;
using pravella::test::FolderSnapshot;

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

mode_t kindOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(FileCopy, MakesPipesSocketsAndDevicesAnewAndKeepsModesAndTimes) {
  const QString from = pravella::test::home() + "/pack";
  write(from + "/sub/note.txt", "note");
  ASSERT_EQ(::chmod(QFile::encodeName(from + "/sub/note.txt").constData(), 0640), 0);
  ASSERT_TRUE(pravella::test::makeFifo(from + "/pipe"));
  ASSERT_EQ(::mknod(QFile::encodeName(from + "/socket").constData(), S_IFSOCK | 0600, 0), 0);
  ASSERT_TRUE(pravella::test::makeLink("sub/note.txt", from + "/link"));
  const bool devices =
      ::mknod(QFile::encodeName(from + "/null").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const auto original = FolderSnapshot::of(from);
  const QString to = pravella::test::home() + "/copy";
  pravella::test::HangGuard guard({from + "/pipe", to + "/pipe"});
  const pravella::EntryCopy copied = pravella::copyRecursively(from, to);
  ASSERT_TRUE(copied.ok) << copied.reason.toStdString();
  EXPECT_EQ(kindOf(to + "/pipe"), S_IFIFO);
  EXPECT_EQ(kindOf(to + "/socket"), S_IFSOCK);
  EXPECT_EQ(kindOf(to + "/link"), S_IFLNK);
  EXPECT_EQ(QFileInfo(to + "/link").symLinkTarget(), to + "/sub/note.txt");
  if (devices) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(to + "/null").constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
  }
  EXPECT_EQ(fileBytes(to + "/sub/note.txt"), "note");
  EXPECT_EQ(QFileInfo(to + "/sub/note.txt").permissions(), QFileInfo(from + "/sub/note.txt").permissions());
  EXPECT_EQ(QFileInfo(to + "/sub/note.txt").lastModified(), QFileInfo(from + "/sub/note.txt").lastModified());
  EXPECT_TRUE(original.unchanged());
}

// Where something is at the target, nothing is copied and it is left as it was.
TEST(FileCopy, NeverTouchesWhatIsAtTheTarget) {
  const QString home = pravella::test::home();
  write(home + "/pack/a.txt", "a");
  write(home + "/taken/mine.txt", "mine");
  write(home + "/file", "file");
  const auto before = FolderSnapshot::of(home);
  for (const QString& target : {home + "/taken", home + "/file"}) {
    const pravella::EntryCopy copied = pravella::copyRecursively(home + "/pack", target);
    EXPECT_FALSE(copied.ok);
    EXPECT_TRUE(copied.reason.contains(QString::fromLocal8Bit(std::strerror(EEXIST))))
        << copied.reason.toStdString();
  }
  EXPECT_TRUE(before.unchanged());
}

// A disk that fills halfway: what was made goes again, and the reason names the file.
TEST(FileCopy, ACopyThatFailsHalfwayLeavesNothing) {
  pravella::test::PrivateMounts mounts;
  const QString far = pravella::test::home() + "/far";
  if (!mounts.tmpfs(far, 256 << 10)) GTEST_SKIP() << mounts.why().toStdString();
  const QString from = pravella::test::home() + "/pack";
  write(from + "/a/small.txt", "small");
  write(from + "/b/large.bin", QByteArray(512 << 10, 'x'));
  const auto before = FolderSnapshot::of(far);
  const pravella::EntryCopy copied = pravella::copyRecursively(from, far + "/pack");
  EXPECT_FALSE(copied.ok);
  EXPECT_EQ(copied.reason, QStringLiteral("\"%1/b/large.bin\" cannot be copied: %2")
                               .arg(from, QString::fromLocal8Bit(std::strerror(ENOSPC))));
  EXPECT_TRUE(before.unchanged());
}

// A user who may make no device: a tree holding one is refused by its name before anything is
// made. Run as "nobody"; the device comes from the superuser's part.
TEST(FileCopy, ADeviceThatCannotBeMadeIsRefusedBeforeAnythingIsMade) {
  if (pravella::test::runningAsRoot()) {
    const int status =
        pravella::test::rerunAsNobodyWithDevice("FileCopy.ADeviceThatCannotBeMadeIsRefusedBeforeAnythingIsMade");
    if (status == -2) GTEST_SKIP() << "no device can be made here";
    EXPECT_EQ(status, 0);
    return;
  }
  const QString from = pravella::test::home() + "/pack";
  write(from + "/a.txt", "a");
  QDir().mkpath(from + "/sub");
  if (!pravella::test::takeDevice(from + "/sub/null")) GTEST_SKIP() << "needs a device from the superuser's run";
  const auto before = FolderSnapshot::of(pravella::test::home());
  const pravella::EntryCopy copied = pravella::copyRecursively(from, pravella::test::home() + "/copy");
  EXPECT_FALSE(copied.ok);
  EXPECT_EQ(copied.reason, QStringLiteral("\"%1/sub/null\" is a character device, which cannot be made anew here (%2)")
                               .arg(from, QString::fromLocal8Bit(std::strerror(EPERM))));
  EXPECT_EQ(pravella::uncopyableEntry(from), copied.reason);
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
