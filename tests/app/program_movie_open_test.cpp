// A program run from the memo (Escape, as the user runs it) that opens a movie window or the
// tracking window: the movie's packet index is read off the window's thread, the window answers
// while it is read, and the program's result and window are what they were.

#include "app_fixture.h"
#include "imaging/movie/movie_open_away.h"
#include "imaging/movie_windows.h"
#include "imaging/ui/cal_motion_analyser_image_window.h"
#include "imaging/ui/cal_motion_analyzer.h"
#include "imaging/ui/movie_view.h"
#include "support/answer_watch.h"
#include "support/test_movie.h"

namespace {

using namespace app_test;

struct Opener {
  const char* name;
  const char* program;  // %1 is the movie's path
  // The movie shown by it, or none.
  pravella::movie::MovieDocument* (*shown)();
};

pravella::movie::MovieDocument* movieWindowsMovie() {
  pravella::imaging::CalMotionAnalyzer* c =
      pravella::imaging::controllerOf(pravella::motion::findWindowFromMovieWindowList("T"));
  return c ? c->movieView()->movie() : nullptr;
}

pravella::movie::MovieDocument* trackingWindowsMovie() {
  pravella::imaging::CalMotionAnalyserImageWindow* w = pravella::imaging::movieImageWindowID().data();
  return w ? w->movieView()->movie() : nullptr;
}

const Opener kOpeners[] = {
    {"openMovieWindow", "openMovieWindow(\"%1\", \"T\");", movieWindowsMovie},
    {"maOpenMovie", "maOpenMovie(\"%1\", \"T\");", movieWindowsMovie},
    {"openMovieImageWindow", "openMovieImageWindow(\"%1\");", trackingWindowsMovie},
};

void PrintTo(const Opener& o, std::ostream* out) { *out << o.name; }

class ProgramMovieOpen : public App, public testing::WithParamInterface<Opener> {
 protected:
  void TearDown() override {
    pravella::movie::setMovieOpenHookForTests({});
    App::TearDown();
  }
};

TEST_P(ProgramMovieOpen, TheWindowAnswersWhileTheMovieIsReadAndTheResultIsTheSame) {
  const Opener& opener = GetParam();
  const QString movie = pravella::test::home() + "/long.mov";
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(movie, 2000));
  // The open waits, wherever it runs, until the window's thread has answered.
  pravella::test::AnswerWatch watch;
  pravella::movie::setMovieOpenHookForTests([&] { watch.hold(); });
  memo()->setPlainText(QString::fromLatin1(opener.program).arg(movie));
  select(0, 0);
  QTest::keyClick(memo(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return watch.began.load(); }, 30000));
  ASSERT_TRUE(waitFor([this] { return memo()->toPlainText().contains(".OK."); }, 60000))
      << s(memo()->toPlainText());
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(watch.answeredWhileHeld);
  pravella::movie::MovieDocument* shown = opener.shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->frameCount(), 2000);
  EXPECT_EQ(shown->naturalSize(), QSize(16, 16));
}

TEST_P(ProgramMovieOpen, AFileThatIsNoMovieIsRefusedAsBefore) {
  const Opener& opener = GetParam();
  const QString notes = pravella::test::home() + "/notes.mov";
  QFile file(notes);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no movie here\n");
  file.close();
  // Windows a test before left stay as they were.
  pravella::movie::MovieDocument* before = opener.shown();
  memo()->setPlainText(QString::fromLatin1(opener.program).arg(notes));
  select(0, 0);
  QTest::keyClick(memo(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([this] { return memo()->toPlainText().contains(".NO."); }, 60000))
      << s(memo()->toPlainText());
  ASSERT_TRUE(waitIdle());
  // The movie windows name the file and why; the tracking window's built-in calls its argument
  // invalid.
  const QString expected = opener.shown == movieWindowsMovie
                               ? "Cannot open \"" + notes + "\" as a movie: it does not read as a movie."
                               : QString("Invalid arguments.");
  EXPECT_TRUE(memo()->toPlainText().contains(expected)) << s(memo()->toPlainText());
  EXPECT_EQ(opener.shown(), before);
}

INSTANTIATE_TEST_SUITE_P(Openers, ProgramMovieOpen, testing::ValuesIn(kOpeners),
                         [](const testing::TestParamInfo<Opener>& info) { return std::string(info.param.name); });

}  // namespace
