// A day's movie opens in the movie window titled with its file name, before the medical-image
// check and the desktop. It is told a movie by its first bytes and opened aside (its packet
// index takes seconds to read for a long movie): the status line says so meanwhile.

#include "day_documents_fixture.h"

#include <QStatusBar>
#include <QTimer>

#include <memory>

#include "imaging/movie_windows.h"
#include "platform/notification_center.h"
#include "support/test_movie.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;

// Movie windows that record what they are asked to show.
struct MovieWindows {
  MovieWindows() {
    auto& center = pravella::NotificationCenter::defaultCenter();
    // Opening by path: the day view no longer asks it, but its presence says there are windows.
    center.addObserver(QString::fromLatin1(pravella::motion::kOpenMovieWindowNotification), &owner,
                       [this](pravella::Notification& n) {
                         openedByPath = n.strings;
                         n.reply = true;
                       });
    center.addObserver(QString::fromLatin1(pravella::motion::kShowMovieWindowNotification), &owner,
                       [this](pravella::Notification& n) {
                         title = n.text;
                         movie = n.payload.value<std::shared_ptr<pravella::movie::MovieDocument>>();
                         onShow();
                         n.reply = true;
                       });
  }
  QObject owner;
  QStringList openedByPath;
  QString title;
  std::shared_ptr<pravella::movie::MovieDocument> movie;
  std::function<void()> onShow = [] {};
};

TEST_F(DayDocuments, AMovieOpensInTheMovieWindowOfItsName) {
  QDir().mkpath(day());
  ASSERT_TRUE(pravella::test::writeGreyMovie(day() + "/clip.avi", 3));
  MovieWindows windows;
  start();  // the day's only document opens at once
  ASSERT_TRUE(pravella::test::becomesEqual([&] { return windows.title; }, QString("clip.avi")));
  ASSERT_TRUE(windows.movie);
  EXPECT_EQ(windows.movie->frameCount(), 3);
  EXPECT_TRUE(windows.openedByPath.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
}

// A movie of many frames: the choice returns with the status line saying it is being opened,
// the window's loop turns while the index is read (a tick queued as it began comes before the
// movie), and the movie comes whole. A file with a movie's name but not its bytes is no movie:
// it goes to the desktop, as before.
TEST_F(DayDocuments, ALongMovieIsOpenedAsideAndAFileNamedLikeOneIsNone) {
  QDir().mkpath(day());
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(day() + "/long.mov", 20000));
  writeFile(day() + "/fake.mov", QByteArray("not a movie at all, only its name"));
  writeRtfd(day() + "/a-notes.rtfd", "words");  // shown at the start, before the movie
  MovieWindows windows;
  start();
  ASSERT_EQ(calendar->nowDisplayedDocument(), day() + "/a-notes.rtfd");
  const qsizetype row = calendar->diaryFiles().indexOf("long.mov");
  ASSERT_GE(row, 0);
  QStringList notes;
  QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
    notes << text;
    if (text == "Opening long.mov ...") QTimer::singleShot(0, window.get(), [&] { notes << "tick"; });
  });
  bool tickBeforeMovie = false;
  windows.onShow = [&] { tickBeforeMovie = notes.contains("tick"); };
  clickRow(static_cast<int>(row));
  EXPECT_EQ(window->statusBar()->currentMessage(), "Opening long.mov ...");
  EXPECT_FALSE(windows.movie);
  ASSERT_TRUE(pravella::test::becomesEqual([&] { return windows.title; }, QString("long.mov")));
  EXPECT_TRUE(tickBeforeMovie);
  ASSERT_TRUE(windows.movie);
  EXPECT_EQ(windows.movie->frameCount(), 20000);
  EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());

  opened.clear();
  clickRow(static_cast<int>(calendar->diaryFiles().indexOf("fake.mov")));
  EXPECT_EQ(opened, QStringList{"xdg-open " + day() + "/fake.mov in 28"});
}

}  // namespace
