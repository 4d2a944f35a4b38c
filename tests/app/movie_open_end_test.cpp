// The end asked for by SIGTERM while a movie is being opened (its packet index read aside, or
// on the thread of the program that opens it, held there for good here): the end does not wait
// for the open and ends with status 0; a day's movie leaves the day's folder as it was, a
// program's open leaves the memo the program was typed into saved. The same while the movie
// drawer's player opens a movie on its own thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <QDir>
#include <QDockWidget>
#include <QTableWidget>
#include <QTest>

#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "imaging/movie/movie_open_away.h"
#include "platform/paths.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "support/folder_snapshot.h"
#include "support/test_movie.h"
#include "tools/ui/media_movie_view.h"

namespace {

using namespace app_test;

QString today() {
  const QDate date = app_test::testDay();
  return pravella::paths::dayFolder(date.year(), date.month(), date.day());
}

std::atomic<bool> opening{false};

[[noreturn]] void openMovieThenEnd() {
  takeParentsHome();
  ::alarm(600);  // an end that hangs fails the case
  pravella::movie::setMovieOpenHookForTests([] {
    opening = true;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  });
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  // The memo shows at the start; the movie is chosen by a click on its row.
  QTableWidget* table = application->window().diaryFileField();
  const int row = static_cast<int>(application->calendar().diaryFiles().indexOf("long.mov"));
  if (row < 0) std::_Exit(4);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, 1)).center());
  if (!QTest::qWaitFor([] { return opening.load(); }, 60000) || pravella::asideWorkGoing() == 0)
    std::_Exit(5);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

[[noreturn]] void runMovieProgramThenEnd(const QString& program) {
  takeParentsHome();
  ::alarm(600);
  pravella::movie::setMovieOpenHookForTests([] {
    opening = true;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  });
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  Calcndar& calendar = application->calendar();
  if (!pravella::test::becomesTrue([&] { return calendar.nowDisplayedDocument().endsWith("/a.rtfd"); }, 60000))
    std::_Exit(4);
  mainTextView* memo = application->window().documentView();
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, program);
  QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
  if (!QTest::qWaitFor([&] { return opening.load() && memo->isRunning(); }, 60000)) std::_Exit(5);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

// The drawer's player opens a movie on a thread of its own: held there for good (an open that
// hangs), the end does not wait for it either.
[[noreturn]] void openDrawerMovieThenEnd() {
  takeParentsHome();
  ::alarm(600);
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  QTableWidget* day = application->window().diaryFileField();
  const int row = static_cast<int>(application->calendar().diaryFiles().indexOf("clips.movd"));
  if (row < 0) std::_Exit(4);
  QTest::mouseClick(day->viewport(), Qt::LeftButton, Qt::NoModifier, day->visualItemRect(day->item(row, 1)).center());
  pravella::tools::MediaMovieView* view = nullptr;
  if (!QTest::qWaitFor(
          [&] {
            view = application->window().findChild<pravella::tools::MediaMovieView*>();
            return view && view->isLoaded();
          },
          60000))
    std::_Exit(5);
  static std::atomic<bool> held{false};
  QMetaObject::invokeMethod(
      view->player(),
      [] {
        held = true;
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      },
      Qt::QueuedConnection);
  if (!QTest::qWaitFor([] { return held.load(); }, 60000)) std::_Exit(6);
  // The other movie chosen by a key: the backend is given it behind the hold.
  auto* list = application->window().findChild<QDockWidget*>("movieDrawer")->findChild<QTableWidget*>();
  if (!list) std::_Exit(7);
  QTest::keyClick(list, Qt::Key_Down);
  if (!view->file().endsWith("b.avi") || !QTest::qWaitFor([] { return pravella::asideWorkGoing() == 0; }, 60000))
    std::_Exit(8);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(MovieOpenEnd, SigtermWhileTheDrawersPlayerOpensAMovieEndsWellAndWritesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(today() + "/clips.movd");
  ASSERT_TRUE(pravella::test::writeGreyMovie(today() + "/clips.movd/a.avi", 10));
  ASSERT_TRUE(pravella::test::writeGreyMovie(today() + "/clips.movd/b.avi", 10));
  QTextDocument memo;
  memo.setPlainText("first");
  ASSERT_TRUE(pravella::writeRtfdFile(today() + "/a.rtfd", memo).ok);
  const auto day = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openDrawerMovieThenEnd(), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(day.unchanged()) << day.changesSince().join(", ").toStdString();
}

TEST(MovieOpenEnd, SigtermWhileAProgramOpensAMovieEndsWellWithTheMemoSaved) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(today());
  const QString movie = pravella::test::home() + "/long.mov";
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(movie, 2000));
  QTextDocument memo;
  memo.setPlainText("first");
  ASSERT_TRUE(pravella::writeRtfdFile(today() + "/a.rtfd", memo).ok);
  const auto day = pravella::test::FolderSnapshot::of(today());
  const QString program = "openMovieWindow(\"" + movie + "\", \"T\");";
  passHomeToChild();
  EXPECT_EXIT(runMovieProgramThenEnd(program), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(day.changedOnly({"a.rtfd"})) << day.changesSince().join(", ").toStdString();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(today() + "/a.rtfd", saved));
  // The child typed the path of its own home.
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text.startsWith("first\nopenMovieWindow(\"") && text.contains("/long.mov\", \"T\");"))
      << text.toStdString();
}

TEST(MovieOpenEnd, SigtermWhileADaysMovieOpensEndsWellAndWritesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(today());
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(today() + "/long.mov", 2000));
  QTextDocument memo;
  memo.setPlainText("first");
  ASSERT_TRUE(pravella::writeRtfdFile(today() + "/a.rtfd", memo).ok);
  const auto day = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openMovieThenEnd(), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(day.unchanged()) << day.changesSince().join(", ").toStdString();
}

}  // namespace
