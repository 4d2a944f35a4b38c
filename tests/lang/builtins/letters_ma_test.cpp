// The "ma" built-ins whose effect is a setting read elsewhere, and the movie rows with a
// window registered under the title (the golden cases cover a title without a window).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>
#include <string>

#include "diary/diary_globals.h"
#include "diary/memo_database.h"
#include "diary/program_settings.h"
#include "imaging/movie_windows.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "platform/notification_center.h"
#include "support/fake_movie_window.h"
#include "support/test_home.h"
#include "support/test_movie.h"
#include "tools/backup_settings.h"

namespace {

using namespace pravella::motion;
using pravella::test::FakeMovieWindow;

// Each test starts from a fresh interpreter and a movie window list that holds only the fake
// window under the title "clip". TearDown puts back a limit of 1000, an empty reject string and
// the backup switch at 1, so settings one test changes do not carry into the next.
class LettersMA : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    // Cleared before adding, so a window left by another test cannot answer for "clip".
    movieWindowList().clear();
    addWindowToMovieWindowList("clip", window);
  }
  void TearDown() override {
    movieWindowList().clear();
    maxRecentMemo = 1000;
    setRenentMemoRejectString("");
    manualBackupStatus = 1;
  }
  static std::string run(const std::string& program) { return pravella::runVkProgram(program).output(); }
  // One fake window shared by every title a test registers; tests read its recorded fields after a
  // run to see what the built-ins asked of it.
  std::shared_ptr<FakeMovieWindow> window = std::make_shared<FakeMovieWindow>();
};

TEST_F(LettersMA, MaxRecentMemoSetsTheLimitAndRejectCharacters) {
  // The count 30.9 is stored as 30, so its fraction is dropped rather than refused.
  ASSERT_EQ(run("maxRecentMemo(30.9, \"_.\");"), ".OK.\n");
  EXPECT_EQ(maxRecentMemo.load(), 30);
  EXPECT_EQ(recentMemoRejectString(), "_.");
  // A refused count changes neither.
  EXPECT_EQ(run("maxRecentMemo(0.5, \"#\");"), "...<Error>...Invalid arguments: the count is 0.5, outside 1 to 100.\n.NO.\n");
  EXPECT_EQ(maxRecentMemo.load(), 30);
  EXPECT_EQ(recentMemoRejectString(), "_.");
  // The top of the accepted range, 100, is taken as it stands.
  ASSERT_EQ(run("maxRecentMemo(100);"), ".OK.\n");
  EXPECT_EQ(maxRecentMemo.load(), 100);
}

TEST_F(LettersMA, ManualBackupStatusIsTheBackupsSwitch) {
  ASSERT_EQ(run("manualBackupStatus(0);"), ".OK.\n");
  EXPECT_EQ(manualBackupStatus.load(), 0);
  // Unlike the count above, 0.2 is not cut down to 0; it sets the switch to 1.
  ASSERT_EQ(run("manualBackupStatus(0.2);"), ".OK.\n");
  EXPECT_EQ(manualBackupStatus.load(), 1);
}

TEST_F(LettersMA, MovieRowsReachTheWindowOfTheTitle) {
  // The row is the time value, then the scale: 3000 units at 600 a second is 5 seconds.
  EXPECT_EQ(run("maGetMovieDuration(\"clip\");"), " 3000.0000   600.0000\n.OK.\n");
  EXPECT_EQ(run("maGetMovieCurretSize(\"clip\");"), "  240.0000   320.0000\n.OK.\n");
  // The fraction of 1800.7 is dropped before the window gets it, as the next check shows.
  ASSERT_EQ(run("maSetMovieCurrentTime(\"clip\", |1800.7, 600|); maGetMovieCurrentTime(\"clip\");"),
            " 1800.0000   600.0000\n.OK.\n");
  EXPECT_EQ(window->current, (MovieTime{1800, 600, 0}));
  // Pause reaches the window as a Stop transport, and copy and select-all are kept as edits in
  // call order.
  ASSERT_EQ(run("maCopyMovie(\"clip\"); maSelectAllMovie(\"clip\"); maPlayMovie(\"clip\"); "
                "maPauseMovie(\"clip\");"),
            ".OK.\n");
  EXPECT_EQ(window->edits, (std::vector<MovieEdit>{MovieEdit::Copy, MovieEdit::SelectAll}));
  EXPECT_EQ(window->transports, (std::vector<MovieTransport>{MovieTransport::Play, MovieTransport::Stop}));
}

TEST_F(LettersMA, CapturesGiveTheIntensityMatrixAndAPicture) {
  window->frame = pravella::test::smallFrame();
  // A plain number is seconds: 2.5 at the movie's scale of 600 asks for time 1500.
  EXPECT_EQ(run("maCaptureMovieImage(\"clip\", 2.5);"),
            "  765.0000     0.0000   255.0000\n    3.0000     6.0000     9.0000\n.OK.\n");
  EXPECT_EQ(window->asked.back(), (MovieTime{1500, 600, 0}));
  EXPECT_EQ(
      run("p# = maCaptureMovieImageToPICT(\"clip\", |600, 600|); getPictSize(p#); m = p#; m;"),
      "    3.0000     2.0000\n  765.0000     0.0000   255.0000\n    3.0000     6.0000     9.0000\n.OK.\n");
  EXPECT_EQ(window->asked.back(), (MovieTime{600, 600, 0}));
  // A time without a positive scale, or before the start, asks the movie for nothing and is
  // refused naming it.
  window->asked.clear();
  const std::string scale = ", not a time scale of 1 to 2147483647 units a second.\n.NO.\n";
  EXPECT_EQ(run("maCaptureMovieImageAtTime(\"clip\", |10, 0.5|);"),
            "...<Error>...Invalid arguments: element 2 of argument 2 is 0.5" + scale);
  EXPECT_EQ(run("maCaptureMovieImage(\"clip\", -2);"),
            "...<Error>...Invalid arguments: argument 2 is -2, a time before the movie's start.\n.NO.\n");
  EXPECT_EQ(run("maCaptureMovieImageToPICT(\"clip\", |10, -600|);"),
            "...<Error>...Invalid arguments: element 2 of argument 2 is -600" + scale);
  EXPECT_TRUE(window->asked.empty());
}

TEST_F(LettersMA, CloseRowsEmptyTheList) {
  ASSERT_EQ(run("maCloseMovie(\"clip\");"), ".OK.\n");
  EXPECT_EQ(window->closed, 1);
  // Once closed, the title finds no window and the duration row is zeros.
  EXPECT_EQ(run("maGetMovieDuration(\"clip\");"), "    0.0000     0.0000\n.OK.\n");
  // The same window is registered under two titles, and close-all removes both whatever its
  // argument says.
  addWindowToMovieWindowList("a", window);
  addWindowToMovieWindowList("b", window);
  ASSERT_EQ(run("maCloseAllMovieWindow(\"anything\");"), ".OK.\n");
  EXPECT_EQ(movieWindowList().size(), 0);
}

TEST_F(LettersMA, MakeMemoFileDataBaseWritesTheDatabase) {
  const QString day = pravella::test::home() + "/Documents/diary/2020/03/04";
  ASSERT_TRUE(QDir().mkpath(day + "/note.rtfd"));
  // The pair 2020, 2020 limits the scan to the 2020 year folder that holds the day made above.
  ASSERT_EQ(run("makeMemoFileDataBase(|2020, 2020|);"), ".OK.\n");
  QFile file(pravella::memoDatabasePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains((day + "/note.rtfd</path>").toUtf8()));
  file.close();
  // The database is removed, so the second run must write it again for the check below to pass.
  ASSERT_TRUE(QFile::remove(pravella::memoDatabasePath()));
  ASSERT_EQ(run("makeMemoFileDataBase(1);"), ".OK.\n");  // every year folder
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains((day + "/note.rtfd</path>").toUtf8()));
}

TEST_F(LettersMA, OpeningSucceedsOnlyWhereTheMovieWindowsOpenTheFile) {
  const QString movie = pravella::test::home() + "/a.avi";
  ASSERT_TRUE(pravella::test::writeGreyMovie(movie, 2));
  auto& center = pravella::NotificationCenter::defaultCenter();
  QStringList asked;
  // The observer stands in for the movie windows. It records each title it is asked for and
  // answers that the file opened.
  const auto id = center.addObserver(
      kOpenMovieWindowNotification, nullptr,
      [&asked](pravella::Notification& n) {
        asked << n.text;
        n.reply = true;
      },
      pravella::Delivery::PostingThread);
  EXPECT_EQ(run(("maOpenMovieWindow(\"" + movie + "\", \"clip 1\");").toStdString()), ".OK.\n");
  // A file that does not open as a movie is refused with the reason, not passed as done.
  EXPECT_EQ(run("maOpenMovieWindow(\"/films/a.txt\", \"clip 2\");"),
            "...<Error>...Cannot open \"/films/a.txt\" as a movie: No such file or directory.\n.NO.\n");
  // Removed before the check, because the observer holds a reference to the local list.
  center.removeObserver(id);
  // Only "clip 1" is here: the missing file is refused before the windows are ever asked.
  EXPECT_EQ(asked, QStringList{"clip 1"});
}

}  // namespace
