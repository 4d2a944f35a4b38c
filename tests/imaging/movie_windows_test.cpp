// The movie window list and what the "ma" operations do with a registered window.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <memory>

#include "imaging/movie/movie_document.h"
#include "imaging/movie_windows.h"
#include "platform/notification_center.h"
#include "support/console_capture.h"
#include "support/fake_movie_window.h"
#include "support/test_home.h"
#include "support/test_movie.h"

namespace {

using namespace pravella::motion;
using pravella::test::FakeMovieWindow;

// Each test starts from an emptied window list holding one fake window under the title "clip", and
// TearDown empties it again, because the list returned by movieWindowList() is kept between tests.
class MovieWindows : public testing::Test {
 protected:
  void SetUp() override {
    movieWindowList().clear();
    addWindowToMovieWindowList("clip", window);
  }
  void TearDown() override { movieWindowList().clear(); }
  std::shared_ptr<FakeMovieWindow> window = std::make_shared<FakeMovieWindow>();
};

TEST(FrameTime, FromTheProgramsPair) {
  const MovieTime current{1200, 600, 7};
  const double seconds[] = {2.5, 0};
  const double units[] = {1500, 600};
  const double truncated[] = {1500.9, 600.7};
  EXPECT_EQ(frameTime(nullptr, current), current);
  EXPECT_EQ(frameTime(seconds, current), (MovieTime{1500, 600, 7}));
  EXPECT_EQ(frameTime(units, current), (MovieTime{1500, 600, 0}));
  EXPECT_EQ(frameTime(truncated, current), (MovieTime{1500, 600, 0}));
}

// Each refused pair gives a result that tests false. Seconds also need a current time with a scale
// above 0 to scale by.
TEST(FrameTime, NoTimeWithoutAPositiveScale) {
  const MovieTime current{1200, 600, 0};
  const double refused[][2] = {
      {-1, 0},       // negative seconds
      {100, -600},   // negative scale
      {100, 0.5},    // a scale that truncates to 0
      {1e300, 600},  // no 64-bit value
      {NAN, 600},
      {5, 1e12},                                     // no 32-bit scale
      {std::numeric_limits<double>::infinity(), 0},  // infinite seconds
  };
  // The streamed pair names the failing case in the test output.
  for (const auto& pair : refused) EXPECT_FALSE(frameTime(pair, current)) << pair[0] << ", " << pair[1];
  const double seconds[] = {1, 0};
  // One second cannot be scaled when the current scale is 0.
  EXPECT_FALSE(frameTime(seconds, MovieTime{0, 0, 0}));  // a movie without a scale
}

// Titles are matched exactly, so "Clip" finds nothing. A missing title returns 0 and leaves the
// output as it was.
TEST_F(MovieWindows, QueriesOfAMissingTitleLeaveTheOutput) {
  double out[2] = {9, 9};
  EXPECT_EQ(domaGetMovieDuration("Clip", out), 0);
  EXPECT_EQ(domaGetMovieCurrentTime("other", out), 0);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(domaGetMovieDuration("clip", out), 1);
  EXPECT_EQ(out[0], 3000);
  EXPECT_EQ(out[1], 600);
  EXPECT_EQ(domaGetMovieCurretSize("clip", out), 1);
  EXPECT_EQ(out[0], 240);  // 282 less the bars
  EXPECT_EQ(out[1], 320);
  EXPECT_EQ(domaGetMovieOriginalSize("clip", out), 1);
  EXPECT_EQ(out[0], 240);
  EXPECT_EQ(out[1], 320);
}

// The pair goes through frameTime before the window is asked: 2.5 seconds reaches it as {1500,
// 600, 0}.
TEST_F(MovieWindows, CaptureAsksForTheFormedTime) {
  window->frame = pravella::test::smallFrame();
  double matrix[6];
  int h = 0, w = 0;
  const double seconds[] = {2.5, 0};
  ASSERT_EQ(doCaptureMovieImageAtTimeAndConvert("clip", seconds, matrix, 6, &h, &w), 1);
  EXPECT_EQ(window->asked.back(), (MovieTime{1500, 600, 0}));
  EXPECT_EQ(h, 2);
  EXPECT_EQ(w, 3);
  // The row-major values of the 3 x 2 test frame, h rows by w columns.
  const double expected[] = {765, 0, 255, 3, 6, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(matrix[i], expected[i]) << i;

  // More pixels than the buffer holds: no matrix, and the size is the reason given (not "No
  // Image Data."). A refused time or no frame: no matrix.
  {
    pravella::test::ConsoleCapture console;
    // A 3 x 2 frame needs 6 elements, so a buffer of 5 returns -1 and names both sizes on the
    // console.
    EXPECT_EQ(doCaptureMovieImageAtTimeAndConvert("clip", nullptr, matrix, 5, &h, &w), -1);
    EXPECT_NE(console.text().find("Too big data: a frame of 3 x 2 is more than 5 elements."),
              std::string::npos);
  }
  const double negative[] = {-1, 0};
  // The list is emptied first so the next check can show that a refused time never reaches the
  // window.
  window->asked.clear();
  EXPECT_EQ(doCaptureMovieImageAtTimeAndConvert("clip", negative, matrix, 6, &h, &w), 0);
  EXPECT_TRUE(window->asked.empty());
  window->frame = QImage();
  // An empty frame returns 0 rather than -1.
  EXPECT_EQ(doCaptureMovieImageAtTimeAndConvert("clip", nullptr, matrix, 6, &h, &w), 0);
}

// The frame comes back through the picture with full alpha, so the pixels match opaque qRgb
// colours.
TEST_F(MovieWindows, PictureOfAFrameIsOpaque) {
  window->frame = pravella::test::smallFrame();
  pravella::Picture picture;
  ASSERT_EQ(domaCaptureMovieImageToPICT("clip", nullptr, &picture), 1);
  const QImage back = picture.toImage();
  ASSERT_EQ(back.size(), QSize(3, 2));
  EXPECT_EQ(back.pixel(2, 0), qRgb(255, 0, 0));
  EXPECT_EQ(back.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(domaCaptureMovieImageToPICT("none", nullptr, &picture), 0);
}

// The list is emptied whatever titles share a window. A window registered under two titles is
// closed once for each title, so the second window is closed twice.
TEST_F(MovieWindows, CloseAllEmptiesTheList) {
  auto second = std::make_shared<FakeMovieWindow>();
  addWindowToMovieWindowList("second", second);
  addWindowToMovieWindowList("clip", second);  // the same window under a second title
  doCloseAllMovieWindow();
  EXPECT_EQ(movieWindowList().size(), 0);
  EXPECT_EQ(window->closed, 1);
  EXPECT_EQ(second->closed, 2);
  doCloseAllMovieWindow();  // an empty list returns at once
}

// An unknown title closes nothing. A known one closes its window and drops the title from the
// list.
TEST_F(MovieWindows, CloseOneTitle) {
  doCloseMovieWindow("other");
  EXPECT_EQ(window->closed, 0);
  doCloseMovieWindow("clip");
  EXPECT_EQ(window->closed, 1);
  EXPECT_EQ(findWindowFromMovieWindowList("clip"), nullptr);
}

// With no observer of the notification, a readable movie still reports NoReceiver.
TEST(OpenMovieWindow, ReadsTheMovieAndPostsItWithTheTitle) {
  const QString dir = pravella::test::home();
  const QString movie = dir + "/clip.avi";
  ASSERT_TRUE(pravella::test::writeGreyMovie(movie, 3));
  QFile text(dir + "/a.txt");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("no movie") > 0);
  text.close();
  EXPECT_EQ(openMovieWindowWithMovie(movie, "t"), OpenMovieResult::NoReceiver);
  auto& center = pravella::NotificationCenter::defaultCenter();
  QStringList titles;
  int frames = -1;
  // The observer runs on the posting thread and sets reply to true, which makes the open report
  // Opened. It records each title and the frame count of the document it receives.
  const auto id = center.addObserver(
      kOpenMovieWindowNotification, nullptr,
      [&](pravella::Notification& n) {
        titles << n.text;
        const auto opened = n.payload.value<std::shared_ptr<pravella::movie::MovieDocument>>();
        frames = opened ? opened->frameCount() : -1;
        n.reply = true;
      },
      pravella::Delivery::PostingThread);
  EXPECT_EQ(openMovieWindowWithMovie(movie, "t"), OpenMovieResult::Opened);
  EXPECT_EQ(frames, 3);
  // What does not read as a movie never reaches the window.
  EXPECT_EQ(openMovieWindowWithMovie(dir + "/a.txt", "u"), OpenMovieResult::NotAMovie);
  EXPECT_EQ(openMovieWindowWithMovie(dir + "/none.mov", "v"), OpenMovieResult::NotAMovie);
  EXPECT_EQ(titles, QStringList{"t"});
  center.removeObserver(id);
}

}  // namespace
