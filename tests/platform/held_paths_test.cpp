// What the held registry says of its records: a record is held while its owner lives (this
// process's own too), however the owner dies; a dead owner's record is dropped by the look,
// and what it named is left where it is.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <memory>

#include "platform/held_paths.h"
#include "support/test_home.h"

namespace {

QString records() { return pravella::test::home() + "/records"; }

int recordCount() { return static_cast<int>(QDir(records()).entryList(QDir::Files | QDir::Hidden).size()); }

TEST(HeldByTheLiving, ThisProcessAndALivingChildHoldTheirsADeadOnesRecordGoes) {
  const QString mine = pravella::test::home() + "/mine";
  const QString childs = pravella::test::home() + "/childs";
  QFile(childs).open(QIODevice::WriteOnly);
  auto held = std::make_unique<pravella::HeldPath>(records(), mine);
  ASSERT_TRUE(held->ok());

  // The child records its path, says so through the pipe and waits to be killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    pravella::HeldPath record(records(), childs);
    const char byte = record.ok() ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');

  QStringList living = pravella::heldByTheLiving(records());
  living.sort();
  EXPECT_EQ(living, (QStringList{childs, mine}));

  // A kill no handler sees: the system drops the lock, the record stays until looked at.
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(recordCount(), 2);
  EXPECT_EQ(pravella::heldByTheLiving(records()), QStringList{mine});
  EXPECT_EQ(recordCount(), 1);
  EXPECT_TRUE(QFile::exists(childs));  // what it named is no leftover to remove

  held.reset();
  EXPECT_TRUE(pravella::heldByTheLiving(records()).isEmpty());
  EXPECT_EQ(recordCount(), 0);
}

}  // namespace
