// The backup's arguments, refusals, generations and restore; the load monitor's parsing and
// picture; bc's answers. No widgets, no child programs.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "platform/paths.h"
#include "support/non_regular_files.h"
#include "support/test_home.h"
#include "tools/system/bc_answer.h"
#include "tools/system/diary_backup.h"
#include "tools/system/load_monitor.h"

namespace {

namespace backup = pravella::backup;

// Makes missing parent folders first. The ASSERT inside this void helper only returns from the
// helper when the file cannot be opened.
void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}
// A missing file reads as "<missing>", so it never equals any expected content, even an empty one.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(DiaryBackup, ArgumentsAndRefusals) {
  // The last argument switches the exclusions: 0 adds --exclude=Manual, 1 does not. The source and
  // destination always come last, in the order given.
  EXPECT_EQ(backup::rsyncArguments("/d/diary", "/b", 1),
            (QStringList{"-rlptuz", "--exclude=PrefBackup", "--exclude=vkData", "/d/diary", "/b"}));
  EXPECT_EQ(backup::rsyncArguments("/b/diary", "/d", 0),
            (QStringList{"-rlptuz", "--exclude=PrefBackup", "--exclude=vkData", "--exclude=Manual", "/b/diary", "/d"}));
  const QString diary = pravella::paths::diary();
  QDir().mkpath(diary + "/inner");
  QDir().mkpath(pravella::test::home() + "/usb");
  struct Case {
    QString backup;
    bool refused;
  } cases[] = {{"", true}, {"/no/such/folder", true}, {diary + "/inner", true}, {diary, true},
               {pravella::test::home(), true}, {pravella::test::home() + "/usb", false}};
  for (const Case& c : cases)
    EXPECT_EQ(!backup::refusalFor(diary, c.backup).isEmpty(), c.refused) << c.backup.toStdString();
  // The first flag picks the "Terminate backup" line. A nonzero status puts the rsync status into
  // the line.
  EXPECT_EQ(backup::endingLine(false, 0), "--------< Finished >--------\n");
  EXPECT_EQ(backup::endingLine(true, 0), "--------< Terminate backup >--------\n");
  EXPECT_EQ(backup::endingLine(false, 23), "--------< rsync failed (status 23) >--------\n");
}

TEST(DiaryBackup, SevenGenerationsRotateDailyAndAFailedCopyChangesNothing) {
  const QDate first(2026, 12, 1);
  // Eight days in a row: each day the date check is false before the rotation and true after it,
  // and each day's state value is stored.
  for (int day = 0; day < 8; ++day) {
    write(pravella::paths::preferences() + "/state.txt", QByteArray::number(day));
    EXPECT_FALSE(backup::checkPrefBackupDate(first.addDays(day)));
    ASSERT_EQ(backup::backupPreferencesToPrefBackup(first.addDays(day)), backup::Rotation::Done);
    EXPECT_TRUE(backup::checkPrefBackupDate(first.addDays(day)));
  }
  // 001 is the newest (day 7), 007 the oldest kept (day 1); day 0 is gone, no 000 is left.
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(read(backup::generation(n) + "/state.txt"), QByteArray::number(8 - n)) << n;
  EXPECT_FALSE(QFileInfo::exists(backup::generation(0)));
  EXPECT_FALSE(QFileInfo::exists(backup::generation(8)));
  // The date file records the last rotated day, the seventh day after the first, in year/month/day
  // form.
  EXPECT_EQ(read(backup::prefCheckFile()), "2026/12/08");

  // A copy that cannot be made (a file where it goes) leaves generations and date alone.
  write(backup::generation(0), "in the way");
  EXPECT_EQ(backup::backupPreferencesToPrefBackup(first.addDays(8)), backup::Rotation::CopyFailed);
  EXPECT_EQ(read(backup::generation(7) + "/state.txt"), "1");
  EXPECT_EQ(read(backup::prefCheckFile()), "2026/12/08");
}

// A date that cannot be noted would make every start a new day: nothing moves, and it says so.
TEST(DiaryBackup, ADateThatCannotBeNotedLeavesTheGenerationsAsTheyWere) {
  const QDate first(2026, 12, 1);
  for (int day = 0; day < 7; ++day) {
    write(pravella::paths::preferences() + "/state.txt", QByteArray::number(day));
    ASSERT_EQ(backup::backupPreferencesToPrefBackup(first.addDays(day)), backup::Rotation::Done);
  }
  // A folder where the date file goes: it cannot be written.
  ASSERT_TRUE(QFile::remove(backup::prefCheckFile()));
  // After removing the date file, a folder put in its place makes the date impossible to write.
  ASSERT_TRUE(QDir().mkpath(backup::prefCheckFile() + "/in the way"));
  // Three starts on the same day all report DateNotWritten, and the date check stays false each
  // time.
  for (int start = 0; start < 3; ++start) {
    write(pravella::paths::preferences() + "/state.txt", "start " + QByteArray::number(start));
    EXPECT_FALSE(backup::checkPrefBackupDate(first.addDays(7)));
    EXPECT_EQ(backup::backupPreferencesToPrefBackup(first.addDays(7)), backup::Rotation::DateNotWritten);
  }
  // The generations still hold the first seven days unchanged. Generation n holds 7−n, so
  // generation 1 holds "6" and generation 7 holds "0".
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(read(backup::generation(n) + "/state.txt"), QByteArray::number(7 - n)) << n;
  EXPECT_FALSE(QFileInfo::exists(backup::generation(0)));
  EXPECT_FALSE(QFileInfo::exists(backup::generation(8)));
}

TEST(DiaryBackup, RestoreSwapsInOnlyACompleteCopyOfAPreferencesFolder) {
  write(pravella::paths::preferences() + "/state.txt", "now");
  write(backup::generation(3) + "/state.txt", "three days ago");
  write(pravella::test::home() + "/Other/state.txt", "other");
  QString why;
  // A folder that is not a generation is refused with a reason, and the live preferences stay
  // "now".
  EXPECT_FALSE(backup::restorePreferences(pravella::test::home() + "/Other", &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(read(pravella::paths::preferences() + "/state.txt"), "now");
  EXPECT_TRUE(backup::restorePreferences(backup::generation(3), &why));
  EXPECT_EQ(read(pravella::paths::preferences() + "/state.txt"), "three days ago");
  // A restore must leave no .restoring or .replaced working folder beside the preferences.
  const QStringList beside = QDir(pravella::paths::diary()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_FALSE(beside.contains("Preferences.restoring") || beside.contains("Preferences.replaced"));
}

// A named pipe in the preferences folder is made anew in each generation and in a restore,
// never opened: the rotation at start and the restore would wait for a writer that never comes.
TEST(DiaryBackup, APipeInThePreferencesIsMadeAnewInEachGenerationAndInARestore) {
  const QString prefs = pravella::paths::preferences();
  write(prefs + "/state.txt", "now");
  ASSERT_TRUE(pravella::test::makeFifo(prefs + "/pipe"));
  const auto isPipe = [](const QString& path) {
    struct stat st {};
    // lstat looks at the entry itself without following links, so only a real named pipe passes.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
  };
  // The guard is given every path where a pipe can appear: the live folder, generations 0 to 2,
  // and the restore's working folder.
  pravella::test::HangGuard guard({prefs + "/pipe", backup::generation(0) + "/pipe", backup::generation(1) + "/pipe",
                                   backup::generation(2) + "/pipe", prefs + ".restoring/pipe"});
  const QDate first(2026, 12, 1);
  for (int day = 0; day < 2; ++day)
    ASSERT_EQ(backup::backupPreferencesToPrefBackup(first.addDays(day)), backup::Rotation::Done) << day;
  for (int n = 1; n <= 2; ++n) {
    EXPECT_TRUE(isPipe(backup::generation(n) + "/pipe")) << n;
    EXPECT_EQ(read(backup::generation(n) + "/state.txt"), "now") << n;
  }
  write(prefs + "/state.txt", "later");
  QString why;
  ASSERT_TRUE(backup::restorePreferences(backup::generation(2), &why)) << why.toStdString();
  // The restore brings back generation 2's "now" and a pipe in the live folder, while generation 2
  // keeps its own pipe.
  EXPECT_EQ(read(prefs + "/state.txt"), "now");
  EXPECT_TRUE(isPipe(prefs + "/pipe"));
  EXPECT_TRUE(isPipe(backup::generation(2) + "/pipe"));
}

TEST(LoadMonitor, SumsTheListingAndDrawsTheStatusPicture) {
  // The first two columns of each well-formed line are summed: CPU 0.5+12.0=12.5 and memory
  // 1.0+3.5=4.5. "bad line", the empty line and "7 x" add nothing.
  const pravella::monitor::Load load = pravella::monitor::parsePsOutput(" 0.5  1.0\n12.0 3.5\nbad line\n\n 7 x\n");
  EXPECT_DOUBLE_EQ(load.cpu, 12.5);
  EXPECT_DOUBLE_EQ(load.memory, 4.5);

  pravella::monitor::History history;
  // Mode 0 draws the history graph on a 102×18 picture. With an empty history, the CPU line lies
  // at 0 %.
  const QImage flat = pravella::monitor::statusPicture(0, history, {});
  ASSERT_EQ(flat.size(), QSize(102, 18));
  const QColor cpu = QColor::fromRgbF(0.8, 0.57, 0.46);
  // 0 % lies at height 1 (row 17 from the top), 100 % at height 17 (row 1).
  EXPECT_EQ(flat.pixelColor(50, 17).rgb(), cpu.rgb());
  // A hundred samples at 100 % CPU fill the history, so the line at column 50 rises to row 1 and
  // leaves row 17.
  for (int i = 0; i < 100; ++i) history.push({100, 0});
  const QImage full = pravella::monitor::statusPicture(0, history, {100, 0});
  EXPECT_EQ(full.pixelColor(50, 1).rgb(), cpu.rgb());
  EXPECT_NE(full.pixelColor(50, 17).rgb(), cpu.rgb());
  // Bars: CPU at heights 10-16, memory at 2-8, as wide as their sums.
  const QImage bars = pravella::monitor::statusPicture(1, history, {50, 100});
  EXPECT_EQ(bars.pixelColor(40, 18 - 13).rgb(), cpu.rgb());
  EXPECT_NE(bars.pixelColor(60, 18 - 13).rgb(), cpu.rgb());
  EXPECT_EQ(bars.pixelColor(95, 18 - 5).rgb(), QColor::fromRgbF(0.24, 0.45, 0.56).rgb());
  // Any mode other than 0 or 1, shown here with 2, gives a null picture.
  EXPECT_TRUE(pravella::monitor::statusPicture(2, history, {}).isNull());
}

TEST(BcAnswer, ResultsOrComplaints) {
  // The expressions are wrapped with "scale = 4" in front and "quit" after, each on its own line.
  EXPECT_EQ(pravella::bc::script("1+2\n3*2"), "scale = 4\n1+2\n3*2\nquit\n");
  // The first result line gets " = " in front and the final newline is dropped. With empty output,
  // the error text follows a newline instead.
  EXPECT_EQ(pravella::bc::answer("3\n6\n2.5000\n", ""), " = 3\n6\n2.5000");
  EXPECT_EQ(pravella::bc::answer("", "(standard_in) 2: syntax error\n"), "\n(standard_in) 2: syntax error\n");
}

}  // namespace
