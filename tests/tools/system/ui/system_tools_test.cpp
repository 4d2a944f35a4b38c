// The tool drawer's system tools on real widgets and real child programs: rsync both ways, a
// stopped and a failed synchronisation (a fake rsync first on PATH), bc answers in the memo,
// and the load monitor's modes.

#include <gtest/gtest.h>

#include <QDir>
#include <QStatusBar>
#include <QMainWindow>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/elided_label.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "support/folder_snapshot.h"
#include "tools/backup_settings.h"
#include "tools/system/diary_backup.h"
#include "tools/system/ui/cal_cal_bc.h"
#include "tools/system/ui/cal_pref_backup.h"
#include "tools/system/ui/cal_process.h"

namespace {

// Creates the parent folders before opening, so a file several levels below folders that do not
// exist yet is written in one call; the text replaces whatever the file held.
void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
}
// Gives "<missing>" when the file cannot be opened, so a comparison against expected text fails
// with a readable value rather than matching an empty file.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets a fresh CalPrefBackup whose host records, in order, every sound name it plays,
// and a usb folder under the test home as the backup target.
class Backup : public testing::Test {
 protected:
  void SetUp() override {
    pravella::DeskToolHost host;
    // Kept in order so a test can compare the whole list, e.g. exactly {"Basso"} for a refused
    // start.
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    tool = std::make_unique<CalPrefBackup>(host);
    tool->awakeFromNib();
    usb = pravella::test::home() + "/usb";
    QDir().mkpath(usb);
  }
  // manualBackupStatus is put back to 1, so a test that sets it to 0 does not carry that into the
  // next test.
  void TearDown() override { manualBackupStatus = 1; }
  // Blocks until the synchronisation ends, so the checks that follow see the finished folders and
  // the final message.
  void sync() {
    tool->syncRunButton()->click();
    tool->waitForSynchronisation();
  }
  // A stand-in rsync first on PATH that logs its arguments and then runs `body`.
  void fakeRsync(const QByteArray& body) {
    const QString bin = pravella::test::home() + "/bin";
    // The script appends its arguments as one line to rsync.log, so the line count tells how many
    // rsync runs started.
    write(bin + "/rsync",
          "#!/bin/sh\necho \"$@\" >> '" + (pravella::test::home() + "/rsync.log").toUtf8() + "'\n" + body);
    QFile::setPermissions(bin + "/rsync", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Each fakeRsync must be followed by restorePath before the next one; otherwise oldPath would
    // save the already prefixed PATH.
    oldPath = qgetenv("PATH");
    // The fake's folder goes first so the shell finds it before any rsync installed on the system.
    qputenv("PATH", (bin + ":").toUtf8() + oldPath);
  }
  void restorePath() { qputenv("PATH", oldPath); }

  std::unique_ptr<CalPrefBackup> tool;
  std::vector<std::string> sounds;
  QString usb;
  QByteArray oldPath;
};

TEST_F(Backup, CarriesChangesBothWaysAndLeavesTheWorkFolderOut) {
  const QString diary = pravella::paths::diary();
  write(diary + "/2026/12/09/memo.txt", "mine");
  write(diary + "/vkData/scratch", "work");
  write(diary + "/Manual/page.txt", "manual");
  write(usb + "/diary/2026/12/08/from-laptop.txt", "theirs");
  tool->syncFolderNameField()->setText(usb);
  // With manualBackupStatus at 0, Manual is left out of the copy; the second run sets it to 1 and
  // expects Manual there, while vkData stays out both times.
  manualBackupStatus = 0;
  sync();
  EXPECT_EQ(read(usb + "/diary/2026/12/09/memo.txt"), "mine");
  EXPECT_EQ(read(diary + "/2026/12/08/from-laptop.txt"), "theirs");
  EXPECT_FALSE(QFileInfo::exists(usb + "/diary/vkData"));
  EXPECT_FALSE(QFileInfo::exists(usb + "/diary/Manual"));
  manualBackupStatus = 1;
  sync();
  EXPECT_EQ(read(usb + "/diary/Manual/page.txt"), "manual");
  EXPECT_EQ(tool->syncRunButton()->text(), "Sync");
  EXPECT_FALSE(tool->backupRunning());

  // A backup folder inside the diary is refused before anything runs.
  sounds.clear();
  // A folder inside the diary is refused: no synchronisation starts and only Basso sounds.
  tool->syncFolderNameField()->setText(diary + "/2026");
  tool->syncRunButton()->click();
  EXPECT_FALSE(tool->synchronising());
  EXPECT_EQ(sounds, std::vector<std::string>{"Basso"});
}

TEST_F(Backup, AFolderTypedIntoTheFieldIsKeptForTheNextStart) {
  QLineEdit* field = tool->syncFolderNameField();
  QTest::keyClicks(field, usb);
  QTest::keyClick(field, Qt::Key_Return);
  // The next start shows it again.
  tool.reset();
  pravella::DeskToolHost host;
  tool = std::make_unique<CalPrefBackup>(host);
  tool->awakeFromNib();
  EXPECT_EQ(tool->syncFolderNameField()->text(), usb);
  EXPECT_EQ(read(pravella::backup::backupFolderFile()), usb.toUtf8());
}

TEST_F(Backup, AStopDuringTheFirstRunSkipsTheSecondAndAFailureIsReported) {
  QDir().mkpath(pravella::paths::diary());
  QDir().mkpath(usb + "/diary");
  // The fake sleeps 30 seconds, so only the stop can end this run in time.
  fakeRsync("sleep 30\n");
  tool->syncFolderNameField()->setText(usb);
  tool->syncRunButton()->click();
  // The stop comes while the first rsync runs: it has logged its arguments and sleeps.
  const QString log = pravella::test::home() + "/rsync.log";
  // Waits up to 20000 ms for one log line, which means the first rsync has started.
  EXPECT_TRUE(pravella::test::becomesTrue([&] { return read(log).count('\n') == 1; }, 20000));
  EXPECT_EQ(tool->syncRunButton()->text(), "Stop");
  pravella::NotificationCenter::defaultCenter().post("cal_killBackup");
  tool->waitForSynchronisation();
  // Still one line after the stop: the second pass never started.
  EXPECT_EQ(read(log).count('\n'), 1);
  EXPECT_EQ(tool->messageField()->text(), "--------< Terminate backup >--------");
  restorePath();

  // The log is removed so the count starts again; with usb/diary present both passes run despite
  // exit 23, giving two lines.
  QFile::remove(log);
  fakeRsync("exit 23\n");
  sounds.clear();
  sync();
  restorePath();
  EXPECT_EQ(read(log).count('\n'), 2);
  EXPECT_EQ(tool->messageField()->text(), "--------< rsync failed (status 23) >--------");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Basso"), sounds.end());
}

// The failure line stays after the synchronisation, however many seconds the count ticks on.
TEST_F(Backup, AFailureStaysShownWhenTheCountStops) {
  QDir().mkpath(pravella::paths::diary());
  QDir().mkpath(usb + "/diary");
  const QString go = pravella::test::home() + "/go";
  // The first run lasts until the count has shown itself.
  fakeRsync(("while [ ! -e '" + go + "' ]; do sleep 0.05; done\nexit 23\n").toUtf8());
  tool->syncFolderNameField()->setText(usb);
  // Spying on the count timer lets the test wait for real ticks, both during the run and after it.
  QSignalSpy seconds(&tool->countTimer(), &QTimer::timeout);
  tool->syncRunButton()->click();
  ASSERT_TRUE(seconds.wait(10000));
  EXPECT_TRUE(tool->messageField()->text().startsWith("rsync is running (diary --> backup) :"));
  write(go, "");
  tool->waitForSynchronisation();
  restorePath();
  const QString failure = "--------< rsync failed (status 23) >--------";
  EXPECT_EQ(tool->messageField()->text(), failure);
  // Two more ticks after the end must not replace the failure line with a running count.
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_TRUE(seconds.wait(10000));
    EXPECT_EQ(tool->messageField()->text(), failure);
  }
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Basso"), sounds.end());
}

// A first pass that fails before the backup holds its diary folder leaves the second nothing to
// start in: the failure shown is the first one's, not that of a program that could not start.
TEST_F(Backup, TheFirstFailureIsTheOneShown) {
  QDir().mkpath(pravella::paths::diary());
  // Only usb is made, not usb/diary, so the second pass has no folder to start in.
  QDir().mkpath(usb);
  fakeRsync("exit 23\n");
  tool->syncFolderNameField()->setText(usb);
  sync();
  restorePath();
  EXPECT_EQ(tool->messageField()->text(), "--------< rsync failed (status 23) >--------");
}

// A message too long for the drawer is cut in its path, with an ellipsis there, and keeps the
// words that say what happened whole.
TEST_F(Backup, ALongMessageLosesThePathsMiddleNotItsOutcome) {
  // The scripted handler answers file panels with the paths set in it, one per panel in order, as
  // the restore test below shows with two paths and two clicks.
  auto panels = std::make_shared<pravella::dialogs::Scripted>();
  pravella::dialogs::setHandler(panels);
  QString deep = pravella::test::home();
  // Twelve 26-character segments add 312 characters, far wider than the 420-pixel drawer.
  for (int i = 0; i < 12; ++i) deep += "/a-rather-long-folder-name";
  const QString missing = deep + "/Missing";
  const QString other = deep + "/Other";
  const QString copy = deep + "/Preferences.004";
  QDir().mkpath(other);
  write(copy + "/kept.txt", "kept");
  QWidget* drawer = tool->controls();
  drawer->resize(420, drawer->sizeHint().height());
  drawer->show();
  // The drawer must be shown and exposed so the label has a real width to elide against.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(drawer));
  pravella::ElidedLabel* field = tool->messageField();
  QPushButton* restore = nullptr;
  for (QPushButton* b : drawer->findChildren<QPushButton*>())
    if (b->text() == "Restore...") restore = b;
  ASSERT_TRUE(restore);

  // Each case gives the action, the full text expected, and the head and tail the elided text must
  // keep whole.
  const struct {
    const char* what;
    std::function<void()> act;
    QString whole, head, tail;
  } cases[] = {
      {"a backup folder that is not there",
       [&] {
         tool->syncFolderNameField()->setText(missing);
         QTest::mouseClick(tool->syncRunButton(), Qt::LeftButton);
       },
       "The backup folder " + missing + " is not there.", "The backup folder /", " is not there."},
      {"a folder that is no copy",
       [&] {
         panels->paths = {other};
         QTest::mouseClick(restore, Qt::LeftButton);
       },
       other + " is no copy of the preferences.", "/", " is no copy of the preferences."},
      {"a restored copy",
       [&] {
         panels->paths = {copy};
         QTest::mouseClick(restore, Qt::LeftButton);
       },
       "The preferences were restored from " + copy + ".", "The preferences were restored from /", "."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    k.act();
    EXPECT_EQ(field->text(), k.whole);
    // Without the whole text being wider than the label nothing would be elided and the checks
    // below would prove nothing.
    ASSERT_GT(field->fontMetrics().horizontalAdvance(k.whole), field->contentsRect().width());
    const QString shown = field->shownText();
    // U+2026 is the horizontal ellipsis character.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(k.head)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(k.tail)) << shown.toStdString();
    EXPECT_LE(field->fontMetrics().horizontalAdvance(shown), field->contentsRect().width());
  }
  // Clears the scripted handler so its answers do not outlast this test.
  pravella::dialogs::setHandler(nullptr);
}

// Restore... with a folder that holds no copy of the preferences says so in the drawer; a
// copy from the rotation is restored and says so too.
// The start's generation of the preferences, where the date file cannot be written: no start
// pushes a generation out, and the drawer and the main window's status line say why.
TEST_F(Backup, ADateFileThatCannotBeWrittenIsSaidAndNoGenerationIsLost) {
  QMainWindow main;
  pravella::DeskToolHost host;
  host.playSound = [this](const char* name) { sounds.emplace_back(name); };
  // The main window is given so the tool can put its message in that window's status bar.
  host.mainWindow = &main;
  tool = std::make_unique<CalPrefBackup>(host);
  tool->awakeFromNib();
  write(pravella::paths::preferences() + "/state.txt", "today");
  // Generations 1 to 7 each hold their own number, so any shift between them would show in the
  // snapshot.
  for (int n = 1; n <= 7; ++n) write(pravella::backup::generation(n) + "/state.txt", QByteArray::number(n));
  // A folder with something in it sits where the date file goes, so that file cannot be written.
  QDir().mkpath(pravella::backup::prefCheckFile() + "/in the way");
  const auto before = pravella::test::FolderSnapshot::of(pravella::paths::diary());
  for (int start = 0; start < 2; ++start) {
    sounds.clear();
    // Each posted request is one start; each must play Basso exactly once and move no generation.
    pravella::NotificationCenter::defaultCenter().post("backupDiaryPrefernce");
    EXPECT_EQ(sounds, std::vector<std::string>{"Basso"});
  }
  EXPECT_TRUE(before.unchanged());
  const QString said = main.statusBar()->currentMessage();
  EXPECT_TRUE(said.contains(pravella::backup::prefCheckFile() + " cannot be written")) << said.toStdString();
  EXPECT_TRUE(said.contains("the older copies were kept")) << said.toStdString();
  EXPECT_EQ(tool->messageField()->text(), said);
}

TEST_F(Backup, ARestoreSaysInTheDrawerWhatBecameOfIt) {
  auto panels = std::make_shared<pravella::dialogs::Scripted>();
  pravella::dialogs::setHandler(panels);
  const QString other = pravella::test::home() + "/Other";
  QDir().mkpath(other);
  write(pravella::backup::generation(2) + "/kept.txt", "kept");
  // The two panels answer in turn: first a folder that is no copy, then generation 2.
  panels->paths = {other, pravella::backup::generation(2)};
  QPushButton* restore = nullptr;
  for (QPushButton* b : tool->controls()->findChildren<QPushButton*>())
    if (b->text() == "Restore...") restore = b;
  ASSERT_TRUE(restore);
  QTest::mouseClick(restore, Qt::LeftButton);
  EXPECT_EQ(tool->messageField()->text(), other + " is no copy of the preferences.");
  EXPECT_EQ(sounds, std::vector<std::string>{"Basso"});
  QTest::mouseClick(restore, Qt::LeftButton);
  EXPECT_EQ(tool->messageField()->text(),
            "The preferences were restored from " + pravella::backup::generation(2) + ".");
  EXPECT_EQ(read(pravella::paths::preferences() + "/kept.txt"), "kept");
  pravella::dialogs::setHandler(nullptr);
}

TEST(BcButton, AnswersAppearSelectedBehindTheSelection) {
  QTextEdit memo;
  CalCalBC bc(&memo);
  // Puts the text before " tail", selects only the text, runs bc, and returns the answer that was
  // inserted behind the selection and left selected.
  auto ask = [&](const QString& text) {
    memo.setPlainText(text + " tail");
    QTextCursor c(memo.document());
    c.setPosition(static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    QSignalSpy answered(&bc, &CalCalBC::answered);
    // Sentinel strings make a start that failed, or an answer that never came within 15 seconds,
    // show up plainly in the comparison.
    if (!bc.CalBCMemoAction()) return QString("<not started>");
    if (!answered.wait(15000)) return QString("<no answer>");
    // Qt's selectedText marks line breaks with U+2029, changed here to '\n' so the expected text
    // can be written plainly.
    return memo.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
  };
  // Three lines give three answers: the first follows " = " on the same line, the others each on
  // their own line, e.g. 5/2 as 2.5000.
  EXPECT_EQ(ask("1+2\n2*3\n5/2"), " = 3\n6\n2.5000");
  EXPECT_TRUE(memo.toPlainText().startsWith("1+2\n2*3\n5/2 = 3\n6\n2.5000 tail"));
  const QString error = ask("1+");
  EXPECT_TRUE(error.startsWith('\n')) << error.toStdString();
  EXPECT_GT(error.size(), 1);
  // An endless loop is stopped; the window never waited for it.
  bc.setTimeLimitForTests(300);
  EXPECT_TRUE(ask("while (1) { }").contains("stopped"));
  // Nothing selected, nothing runs.
  memo.setPlainText("x");
  EXPECT_FALSE(bc.CalBCMemoAction());
}

TEST(LoadBars, ModesFollowTheShowRequestAndAFrozenPictureKeepsStill) {
  CalProcess monitor(nullptr);
  monitor.awakeFromNib();
  auto& center = pravella::NotificationCenter::defaultCenter();
  // A mode chosen before the show request leaves dispStatus at -1; only the show request makes it
  // 0 and starts sampling.
  center.post("cal_changeCPUMonitor", "1");
  EXPECT_EQ(monitor.dispStatus(), -1);
  center.post("cal_showCPUStatusBar");
  EXPECT_EQ(monitor.dispStatus(), 0);
  EXPECT_TRUE(monitor.sampling());
  // The sample's first number goes to the CPU bar and the second to the memory bar, as 90 and 50
  // below show.
  monitor.takeSample("10 20\n");
  EXPECT_EQ(monitor.cpuBar()->value(), 10);
  center.post("cal_changeCPUMonitor", "2");
  // In mode 2 the bars still follow new samples, but the status picture stays exactly as it was.
  const QImage frozen = monitor.statusImage();
  monitor.takeSample("90 50\n");
  EXPECT_EQ(monitor.cpuBar()->value(), 90);
  EXPECT_EQ(monitor.memoryBar()->value(), 50);
  EXPECT_EQ(monitor.statusImage(), frozen);
  center.post("cal_changeCPUMonitor", "-1");
  EXPECT_EQ(monitor.dispStatus(), 2);
}

}  // namespace
