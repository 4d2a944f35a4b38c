// The movie drawer on real widgets and the media backend: listing by name, stepping with
// wrap-around by the list's keys, playing test-made MJPG movies, a file that is no movie, the
// folder panel, and Delete into the Trash.

#include "tools/pictures/ui/cal_movie_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QLayout>
#include <QMediaPlayer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVideoSink>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "diary/diary_globals.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/read_aside.h"
#include "platform/ui/dialogs.h"
#include "support/test_home.h"
#include "support/test_movie.h"
#include "support/wait_for.h"
#include "tools/ui/media_movie_view.h"

namespace {

using pravella::NotificationCenter;
using pravella::test::becomesTrue;
using pravella::tools::MediaMovieView;

// Generous: the first movie loads the backend.
constexpr int kLoadWait = 20000;

class MovieDrawer : public testing::Test {
 protected:
  void SetUp() override {
    dialogs = std::make_shared<pravella::dialogs::Scripted>();
    pravella::dialogs::setHandler(dialogs);
    pravella::DeskToolHost host;
    host.closeAllToggleView = [this] {
      ++closes;
      drawer->movieDrawer()->hide();  // as the side views do with every dock given to them
    };
    host.setToggleStatus = [this](int s) { return std::exchange(toggle, s); };
    host.nowDisplayedFileOnMemoSheet = [this] { return shown; };
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    drawer = std::make_unique<CalMovieView>(host);
    drawer->awakeFromNib();
  }
  void TearDown() override {
    drawer.reset();
    pravella::dialogs::setHandler(nullptr);
    SheetCanOpen = 1;
  }

  // A folder holding the movies `movies` (MJPG, whatever the extension) and the files `others`.
  QString folder(const QString& name, const QStringList& movies, const QStringList& others = {}) {
    const QString dir = pravella::test::home() + "/" + name;
    QDir().mkpath(dir);
    for (const QString& movie : movies) EXPECT_TRUE(pravella::test::writeGreyMovie(dir + "/" + movie, 10));
    for (const QString& other : others) {
      QFile file(dir + "/" + other);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not a movie\n");
    }
    return dir;
  }
  QStringList listed() const {
    QStringList names;
    for (const QString& path : drawer->movieListArray()) names << QFileInfo(path).fileName();
    return names;
  }
  void key(int k) { QTest::keyClick(drawer->movieListView(), static_cast<Qt::Key>(k)); }
  MediaMovieView* view() const { return drawer->movieView(); }
  QMediaPlayer* player() const { return qobject_cast<QMediaPlayer*>(view()->player()); }
  QSlider* slider() const { return view()->findChild<QSlider*>(); }
  QToolButton* playButton() const { return view()->findChild<QToolButton*>(); }

  // The backend's state, asked on the player's thread where it lives.
  struct BackendNow {
    QMediaPlayer::PlaybackState state = QMediaPlayer::StoppedState;
    qint64 position = 0;
  };
  BackendNow backendNow() const {
    BackendNow now;
    QMediaPlayer* p = player();
    QMetaObject::invokeMethod(
        p, [&] { now = {p->playbackState(), p->position()}; }, Qt::BlockingQueuedConnection);
    return now;
  }

  // Holds the player's thread, as a slow open does, until released (at the latest when the
  // hold goes).
  class Hold {
   public:
    explicit Hold(QObject* player) {
      QMetaObject::invokeMethod(
          player,
          [state = state_] {
            state->held = true;
            (void)state->release.tryAcquire(1, 120000);
          },
          Qt::QueuedConnection);
    }
    ~Hold() { release(); }
    bool held() const { return state_->held; }
    void release() {
      if (!std::exchange(released_, true)) state_->release.release();
    }

   private:
    struct State {
      QSemaphore release;
      std::atomic<bool> held{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    bool released_ = false;
  };

  // The slider's handle dragged by the mouse to `fraction` of the slider's width.
  static void drag(QSlider* slider, double fraction) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.subControls = QStyle::SC_All;
    const QPoint from =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    const QPoint to(static_cast<int>(slider->width() * fraction), from.y());
    const auto send = [slider](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, at, slider->mapToGlobal(at), button, held, Qt::NoModifier);
      QApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }

  std::shared_ptr<pravella::dialogs::Scripted> dialogs;
  std::unique_ptr<CalMovieView> drawer;
  int closes = 0;
  int toggle = 0;
  QString shown;
  std::vector<std::string> sounds;
};

TEST_F(MovieDrawer, AMovieFolderDocumentListsItsFilesAndANonMovieShowsNothing) {
  shown = folder("clips.movd", {"a.mov"}, {"notes.txt", ".DS_Store", "README"});
  NotificationCenter::defaultCenter().post("openMovieSheet");
  EXPECT_TRUE(drawer->movieDrawer()->isVisible());
  EXPECT_EQ(toggle, CalMovieView::kToggleNumber);
  EXPECT_EQ(sounds, std::vector<std::string>{"Tink"});
  EXPECT_EQ(drawer->nowMovieFilePath(), shown);
  EXPECT_EQ(listed(), QStringList({"a.mov", "notes.txt"}));
  EXPECT_EQ(drawer->selectedRow(), 0);
  EXPECT_EQ(view()->file(), shown + "/a.mov");
  ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));

  QSignalSpy failed(view(), &MediaMovieView::failed);
  key(Qt::Key_Down);
  EXPECT_EQ(drawer->selectedRow(), 1);
  ASSERT_TRUE(becomesTrue([&] { return failed.count() > 0; }, kLoadWait));
  // Taken out of the view (the backend's own status still names the movie before).
  ASSERT_TRUE(becomesTrue([&] { return view()->file().isEmpty(); }, kLoadWait));
  EXPECT_TRUE(becomesTrue([&] { return player()->source().isEmpty(); }));
  EXPECT_FALSE(view()->isPlaying());

  NotificationCenter::defaultCenter().post("cal_toggleMovieView");
  EXPECT_FALSE(drawer->movieDrawer()->isVisible());
  NotificationCenter::defaultCenter().post("cal_toggleMovieView");
  EXPECT_TRUE(drawer->movieDrawer()->isVisible());
}

// A still picture is no movie for the backend, which would decode it whole on the window's
// thread: it is decoded aside at the size of the view, and one too big to decode says why.
TEST_F(MovieDrawer, AStillPictureIsDecodedAsideAtTheViewsSizeAndOneTooBigSaysWhy) {
  shown = pravella::test::home() + "/stills.movd";
  QDir().mkpath(shown);
  QImage image(1600, 1200, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(shown + "/a.png", "PNG"));
  ASSERT_TRUE(image.save(shown + "/b.bmp", "BMP"));
  // Lowered so that these stand for pictures of many megapixels.
  struct Limit {
    int before = QImageReader::allocationLimit();
    ~Limit() { QImageReader::setAllocationLimit(before); }
  } restored;
  QImageReader::setAllocationLimit(4);
  drawer->movieDrawer()->resize(400, 500);
  NotificationCenter::defaultCenter().post("openMovieSheet");
  EXPECT_EQ(view()->file(), shown + "/a.png");
  ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
  const QPixmap still = view()->stillView()->pixmap();
  EXPECT_FALSE(still.isNull());
  EXPECT_LE(still.width(), std::max(view()->width(), 320));
  EXPECT_TRUE(!player() || player()->source().isEmpty());

  QSignalSpy failed(view(), &MediaMovieView::failed);
  key(Qt::Key_Down);
  ASSERT_TRUE(becomesTrue([&] { return failed.count() > 0; }, kLoadWait));
  EXPECT_EQ(failed.first().first().toString(), "b.bmp: too big: 1600 x 1200");
}

TEST_F(MovieDrawer, StepsWrapAroundAndPlay) {
  shown = folder("two.movd", {"a.avi", "b.avi"});
  NotificationCenter::defaultCenter().post("cal_openMovieView");
  ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
  ASSERT_TRUE(becomesTrue([&] { return view()->isPlaying() || player()->position() > 0; }, kLoadWait));

  key(Qt::Key_Up);  // above the first: the last
  EXPECT_EQ(drawer->selectedRow(), 1);
  EXPECT_EQ(view()->file(), shown + "/b.avi");
  key(Qt::Key_Down);  // below the last: the first, playing
  EXPECT_EQ(drawer->selectedRow(), 0);
  // Opened aside, then given to the player.
  EXPECT_TRUE(
      becomesTrue([&] { return player()->source() == QUrl::fromLocalFile(shown + "/a.avi"); }, kLoadWait));
  ASSERT_TRUE(becomesTrue([&] { return player()->position() > 0; }, kLoadWait));
  EXPECT_TRUE(view()->isPlaying());

  // Return plays the selection again after a pause.
  view()->pause();
  EXPECT_FALSE(view()->isPlaying());
  key(Qt::Key_Return);
  EXPECT_TRUE(becomesTrue([&] { return view()->isPlaying(); }, kLoadWait));
}

// The backend opens a movie on a thread of its own (its open takes the better part of a second).
// That thread held, as by a slow open, a movie chosen by the list's key leaves the window
// answering, and no frame of the movie before shows, though its rendering goes on meanwhile;
// once the thread goes on, the movie chosen shows.
TEST_F(MovieDrawer, AMovieChosenOpensOffTheWindowsThreadAndNoFrameOfTheOneBeforeShows) {
  shown = folder("three.movd", {"a.avi"});
  // Their frames tell them apart: b wide, c small and square; b plays for ten seconds, and c,
  // of many frames, takes a while to open (b's frames come meanwhile).
  ASSERT_TRUE(pravella::test::writeGreyMovie(shown + "/b.avi", 100, 96, 32));
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(shown + "/c.mov", 20000));
  NotificationCenter::defaultCenter().post("cal_openMovieView");
  ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
  ASSERT_NE(player(), nullptr);
  ASSERT_NE(player()->thread(), QThread::currentThread());
  QWidget* screen = view()->layout()->itemAt(0)->widget();
  key(Qt::Key_Down);
  ASSERT_TRUE(becomesTrue([&] { return view()->isPlaying() && screen->sizeHint() == QSize(96, 32); }, kLoadWait));

  struct Hold {
    QSemaphore release;
    std::atomic<bool> held{false};
    std::atomic<int> frames{0};  // rendered by the backend
  };
  const auto hold = std::make_shared<Hold>();
  struct Released {
    std::shared_ptr<Hold> hold;
    ~Released() { hold->release.release(); }
  } released{hold};
  QObject::connect(
      player()->videoSink(), &QVideoSink::videoFrameChanged, player()->videoSink(), [hold] { ++hold->frames; },
      Qt::DirectConnection);
  QMetaObject::invokeMethod(
      player(),
      [hold] {
        hold->held = true;
        (void)hold->release.tryAcquire(1, 120000);
      },
      Qt::QueuedConnection);
  ASSERT_TRUE(becomesTrue([&] { return hold->held.load(); }));

  key(Qt::Key_Down);
  EXPECT_EQ(view()->file(), shown + "/c.mov");
  // The window answers meanwhile, b's frames coming on: none shows.
  const int before = hold->frames;
  bool ticked = false;
  QTimer::singleShot(0, view(), [&] { ticked = true; });
  EXPECT_TRUE(becomesTrue([&] { return ticked && hold->frames >= before + 2; }, kLoadWait));
  QCoreApplication::sendPostedEvents();
  // (The picture the screen paints sets the size it asks for.)
  EXPECT_NE(screen->sizeHint(), QSize(96, 32));
  // Our own open of c done, the backend is given it behind the hold; b's frames still come.
  ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, kLoadWait));
  const int opened = hold->frames;
  EXPECT_TRUE(becomesTrue([&] { return hold->frames >= opened + 2; }, kLoadWait));
  // Every picture decoded meanwhile handed back: none, neither b's frame nor c's picture at its
  // time, before the backend has c.
  QCoreApplication::sendPostedEvents();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(screen->isVisible());
  EXPECT_NE(screen->sizeHint(), QSize(96, 32));
  EXPECT_NE(screen->sizeHint(), QSize(16, 16));
  EXPECT_FALSE(view()->isLoaded());

  hold->release.release();
  bool beforeShown = false;
  EXPECT_TRUE(becomesTrue(
      [&] {
        beforeShown = beforeShown || screen->sizeHint() == QSize(96, 32);
        return view()->isLoaded() && screen->sizeHint() == QSize(16, 16);
      },
      kLoadWait))
      << "a frame of " << screen->sizeHint().width() << " x " << screen->sizeHint().height();
  EXPECT_FALSE(beforeShown);
  EXPECT_EQ(player()->source(), QUrl::fromLocalFile(shown + "/c.mov"));
  EXPECT_TRUE(becomesTrue([&] { return view()->isPlaying(); }, kLoadWait));
}

// A pause clicked, or the position slider dragged, while a movie chosen by the list's key is
// opened (read aside for its frames' times, or given to the player whose thread is held, as by
// a slow open) holds once the player has it: the latest choice wins, a pause stays paused and
// the movie starts where the slider was left (the play asked before the pause was given to the
// player, which played on from the start).
TEST_F(MovieDrawer, APauseOrPositionChosenWhileAMovieOpensHoldsOnceItIsOpen) {
  shown = folder("opening.movd", {"a.avi"});
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(shown + "/c.mov", 20000));  // 33 s
  const double length = 20000 * 1000.0 / 600;
  drawer->movieDrawer()->resize(500, 500);
  NotificationCenter::defaultCenter().post("cal_openMovieView");
  ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
  ASSERT_NE(player(), nullptr);

  enum class While { ReadAside, PlayerHeld };
  struct Case {
    const char* name;
    While when;
    double dragTo;  // 0: the slider is not moved
    bool pause;
  };
  const Case cases[] = {
      {"pause while read aside", While::ReadAside, 0, true},
      {"pause while the player's thread is held", While::PlayerHeld, 0, true},
      {"slider while held", While::PlayerHeld, 0.7, false},
      {"slider then pause while held", While::PlayerHeld, 0.6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From a.avi, loaded (its slider a second long), to c.mov: the list wraps.
    if (!view()->file().endsWith("a.avi")) {
      key(Qt::Key_Up);
      ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
    }
    key(Qt::Key_Up);
    ASSERT_TRUE(view()->file().endsWith("c.mov"));
    std::unique_ptr<Hold> hold;
    if (c.when == While::PlayerHeld) {
      // Our own read of its frames' times done, the player is given it behind the hold.
      hold = std::make_unique<Hold>(player());
      ASSERT_TRUE(becomesTrue([&] { return hold->held(); }));
      ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, kLoadWait));
      QCoreApplication::sendPostedEvents();
      // Its length is known by now: the slider can be moved.
      EXPECT_NEAR(slider()->maximum(), length, 100);
    }
    ASSERT_FALSE(view()->isLoaded());
    qint64 chosen = -1;
    if (c.dragTo > 0) {
      ASSERT_TRUE(slider()->isEnabled());
      drag(slider(), c.dragTo);
      chosen = slider()->value();
      EXPECT_GT(chosen, length * c.dragTo * 0.8);
    }
    if (c.pause) QTest::mouseClick(playButton(), Qt::LeftButton);
    if (hold) hold->release();
    ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
    // What the view asked once it was loaded reaches the player (a seek of a paused movie is
    // told once the backend has decoded there: later on a busy machine).
    BackendNow now = backendNow();
    if (c.pause) {
      const double wanted = chosen < 0 ? 0.0 : static_cast<double>(chosen);
      EXPECT_TRUE(becomesTrue([&] { return std::abs((now = backendNow()).position - wanted) <= 500; }, kLoadWait))
          << now.position << " for " << wanted;
      EXPECT_NE(now.state, QMediaPlayer::PlayingState);
      EXPECT_FALSE(view()->isPlaying());
    } else {
      EXPECT_TRUE(becomesTrue([&] { return (now = backendNow()).position > chosen; }, kLoadWait));
      EXPECT_EQ(now.state, QMediaPlayer::PlayingState);
      EXPECT_LT(now.position, chosen + 5000);
    }
  }
}

// A named pipe chosen by the list's key after a playing movie fails without being opened: the
// position slider goes back to 0, with nothing to move along.
TEST_F(MovieDrawer, ANamedPipeAfterAPlayingMovieSetsTheSliderBackToNothing) {
  shown = folder("pipe.movd", {});
  ASSERT_TRUE(pravella::test::writeGreyMovie(shown + "/a.avi", 100));  // ten seconds
  ASSERT_EQ(::mkfifo(QFile::encodeName(shown + "/b.mov").constData(), 0600), 0);
  NotificationCenter::defaultCenter().post("cal_openMovieView");
  ASSERT_TRUE(becomesTrue([&] { return view()->isPlaying() && slider()->value() > 0; }, kLoadWait));
  EXPECT_TRUE(slider()->isEnabled());

  QSignalSpy failed(view(), &MediaMovieView::failed);
  key(Qt::Key_Down);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.first().first().toString(), "b.mov is a named pipe, which is not opened.");
  EXPECT_EQ(slider()->value(), 0);
  EXPECT_FALSE(slider()->isEnabled());
  // Taken out of the view, and the movie's last position reports gone by: still 0.
  ASSERT_TRUE(becomesTrue([&] { return view()->file().isEmpty(); }, kLoadWait));
  (void)backendNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(slider()->value(), 0);
  EXPECT_FALSE(slider()->isEnabled());
}

TEST_F(MovieDrawer, DeleteMovesTheFileToTheTrashAndRemoveKeepsIt) {
  const QString dir = folder("three.movd", {"a.avi", "b.avi", "c.avi"});
  shown = dir;
  NotificationCenter::defaultCenter().post("openMovieSheet");
  key(Qt::Key_Down);
  drawer->deleteAction();
  EXPECT_FALSE(QFileInfo::exists(dir + "/b.avi"));
  EXPECT_TRUE(QFileInfo::exists(pravella::paths::trash() + "/files/b.avi"));
  EXPECT_EQ(listed(), QStringList({"a.avi", "c.avi"}));
  EXPECT_EQ(drawer->selectedRow(), 1);  // the next one takes its place
  EXPECT_EQ(view()->file(), dir + "/c.avi");

  drawer->reMoveAction();
  EXPECT_EQ(listed(), QStringList{"a.avi"});
  EXPECT_TRUE(QFileInfo::exists(dir + "/c.avi"));
  EXPECT_EQ(view()->file(), dir + "/a.avi");
  drawer->reMoveAction();
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(view()->file().isEmpty());
  drawer->deleteAction();  // nothing selected: nothing happens
  EXPECT_TRUE(QFileInfo::exists(dir + "/a.avi"));
}

TEST_F(MovieDrawer, TheFolderPanelOpensAFolderWithFilesOnly) {
  const QString empty = pravella::test::home() + "/empty";
  QDir().mkpath(empty);
  dialogs->paths = {empty, folder("clips", {"a.avi"})};
  drawer->selectFolderAction();
  EXPECT_FALSE(drawer->movieDrawer()->isVisible());  // no files: the drawer as it was
  EXPECT_TRUE(sounds.empty());
  drawer->selectFolderAction();
  EXPECT_TRUE(drawer->movieDrawer()->isVisible());
  EXPECT_EQ(listed(), QStringList{"a.avi"});
  EXPECT_EQ(toggle, CalMovieView::kToggleNumber);
  ASSERT_EQ(dialogs->asked.size(), 2);
  EXPECT_EQ(dialogs->asked[0], "Select Movie Folder !: ");
  EXPECT_EQ(dialogs->asked[1], "Select Movie Folder !: " + empty);

  // While sheets may not open, the drawer stays as it is.
  drawer->movieDrawer()->hide();
  SheetCanOpen = 0;
  NotificationCenter::defaultCenter().post("openMovieSheet");
  drawer->reLoadAction();
  EXPECT_FALSE(drawer->movieDrawer()->isVisible());
}

// A 4:3 clip in a drawer narrower than the clip shows whole, scaled to fit the view: its right
// edge and its top-left corner both show, where the picture is as wide as the view.
TEST_F(MovieDrawer, AClipWiderThanTheDrawerShowsWholeScaledToFit) {
  const QString dir = pravella::test::home() + "/wide.movd";
  QDir().mkpath(dir);
  ASSERT_TRUE(pravella::test::writeEdgedMovie(dir + "/clip.avi", 20, 640, 480));
  shown = dir;
  drawer->movieDrawer()->resize(200, 700);
  NotificationCenter::defaultCenter().post("openMovieSheet");
  ASSERT_TRUE(becomesTrue([&] { return view()->isLoaded(); }, kLoadWait));
  QWidget* screen = view()->layout()->itemAt(0)->widget();
  ASSERT_NE(screen, nullptr);
  ASSERT_LT(screen->width(), 640);
  // The whole frame as large as fits, centred.
  const QSize fitted = QSize(640, 480).scaled(screen->size(), Qt::KeepAspectRatio);
  const QRect frame(QPoint((screen->width() - fitted.width()) / 2, (screen->height() - fitted.height()) / 2),
                    fitted);
  const auto bright = [](const QImage& image, QPoint at) { return qGray(image.pixel(at)) > 200; };
  QImage shownImage;
  EXPECT_TRUE(becomesTrue(
      [&] {
        shownImage = screen->grab().toImage();
        return bright(shownImage, {frame.right() - 2, frame.center().y()}) &&
               bright(shownImage, {frame.left() + 2, frame.top() + 2}) && !bright(shownImage, frame.center());
      },
      kLoadWait))
      << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
      << screen->width() << "x" << screen->height();
  // Nothing of the clip shows outside that frame.
  if (frame.right() + 3 < screen->width()) {
    EXPECT_FALSE(bright(shownImage, {frame.right() + 3, frame.center().y()}));
  }
}

}  // namespace
