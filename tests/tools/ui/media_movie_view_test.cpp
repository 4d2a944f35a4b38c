// The desk tools' movie view plays a real movie file through the media backend.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/read_aside.h"
#include "support/test_movie.h"
#include "support/wait_for.h"
#include "tools/ui/media_movie_view.h"

using pravella::test::becomesTrue;
using pravella::tools::MediaMovieView;

namespace {

// The backend's own player behind the view.
QMediaPlayer* backendOf(const MediaMovieView& view) { return qobject_cast<QMediaPlayer*>(view.player()); }

}  // namespace

TEST(MediaMovieView, LoadsAndPlaysAMovie) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.avi");
  ASSERT_TRUE(pravella::test::writeGreyMovie(path, 20));
  MediaMovieView view;
  view.resize(160, 140);
  view.show();
  QSignalSpy loaded(&view, &MediaMovieView::loaded);
  view.setFile(path);
  ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 10000));
  EXPECT_GE(loaded.count(), 1);
  EXPECT_EQ(view.file(), path);

  view.play();
  ASSERT_TRUE(becomesTrue([&] { return backendOf(view)->position() > 0; }, 10000));
  EXPECT_TRUE(view.isPlaying());
  view.pause();
  EXPECT_FALSE(view.isPlaying());

  // A broken file after a good one, and a cleared view, are neither loaded nor playing.
  const QString junk = dir.filePath("junk.mov");
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a movie at all");
  f.close();
  QSignalSpy failed(&view, &MediaMovieView::failed);
  view.setFile(path);
  view.play();
  ASSERT_TRUE(becomesTrue([&] { return view.isPlaying(); }, 10000));
  view.setFile(junk);
  ASSERT_TRUE(becomesTrue([&] { return failed.count() >= 1; }, 10000));
  EXPECT_FALSE(view.isLoaded());
  EXPECT_FALSE(view.isPlaying());
  view.setFile(path);
  ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 10000));
  view.clear();
  EXPECT_FALSE(view.isLoaded());
  EXPECT_FALSE(view.isPlaying());
}

TEST(MediaMovieView, MissingOrBrokenFilesFailAndClearStops) {
  QTemporaryDir dir;
  MediaMovieView view;
  QSignalSpy failed(&view, &MediaMovieView::failed);
  view.setFile(dir.filePath("absent.mov"));
  EXPECT_EQ(failed.count(), 1);
  EXPECT_FALSE(view.isLoaded());
  // A named pipe is there but never opened, and said to be one.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.mov")).constData(), 0600), 0);
  view.setFile(dir.filePath("pipe.mov"));
  ASSERT_EQ(failed.count(), 2);
  EXPECT_EQ(failed.at(1).first().toString(), "pipe.mov is a named pipe, which is not opened.");
  failed.clear();
  view.setFile(dir.filePath("absent.mov"));
  EXPECT_FALSE(view.isLoaded());

  const QString junk = dir.filePath("junk.mov");
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a movie at all");
  f.close();
  view.setFile(junk);
  ASSERT_TRUE(becomesTrue([&] { return failed.count() >= 2; }, 10000));
  EXPECT_FALSE(view.isLoaded());
  // The backend's words name no file: the reason does.
  EXPECT_TRUE(failed.at(1).first().toString().startsWith("junk.mov: "))
      << failed.at(1).first().toString().toStdString();
  // Shown again, the broken file is tried and reported again.
  const qsizetype before = failed.count();
  view.setFile(junk);
  EXPECT_TRUE(becomesTrue([&] { return failed.count() > before; }, 10000));
  EXPECT_FALSE(view.isLoaded());

  view.clear();
  view.play();
  EXPECT_FALSE(view.isPlaying());
  EXPECT_TRUE(view.file().isEmpty());
}

// A movie of many frames: its index is read aside before the backend is given the file. The
// view says it is opening it and the window's loop turns meanwhile (a tick queued as it began
// comes before the movie is loaded), play clicked meanwhile plays it once opened; a view closed
// or given another file meanwhile drops it.
TEST(MediaMovieView, ShownItLoadsThePlayerAsideBeforeAMovieIsChosen) {
  MediaMovieView view;
  view.resize(160, 140);
  view.show();
  // The player module and the backend's plugin are in the process, and no player is made.
  ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, 60000));
  QFile maps("/proc/self/maps");
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  EXPECT_TRUE(mapped.contains("libpravella_media_player.so"));
  EXPECT_TRUE(mapped.contains("libffmpegmediaplugin.so"));
  EXPECT_FALSE(view.player());
}

TEST(MediaMovieView, AMovieIsOpenedAsideSayingSo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("long.mov");
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(path, 20000));
  const QString clip = dir.filePath("clip.avi");
  ASSERT_TRUE(pravella::test::writeGreyMovie(clip, 5));
  {
    MediaMovieView closed;  // closed while it opens
    closed.setFile(path);
  }
  MediaMovieView view;
  view.resize(160, 140);
  view.show();
  bool ticked = false, tickedBeforeLoaded = false;
  QObject::connect(&view, &MediaMovieView::loaded, [&] { tickedBeforeLoaded = ticked; });
  view.setFile(path);
  QTimer::singleShot(0, &view, [&] { ticked = true; });
  EXPECT_TRUE(view.stillView()->isVisible());
  EXPECT_EQ(view.stillView()->text(), "Opening long.mov …");
  EXPECT_FALSE(view.isLoaded());
  // Play clicked meanwhile: it plays once opened.
  QTest::mouseClick(view.findChild<QToolButton*>(), Qt::LeftButton);
  EXPECT_FALSE(view.isPlaying());
  ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 30000));
  EXPECT_TRUE(tickedBeforeLoaded);
  EXPECT_TRUE(becomesTrue([&] { return view.isPlaying(); }, 10000));
  EXPECT_FALSE(view.stillView()->isVisible());
  EXPECT_NEAR(static_cast<double>(backendOf(view)->duration()), 20000 * 1000.0 / 600, 100);

  // Another file chosen while the long one opens: the long one never comes.
  view.setFile(path);
  view.setFile(clip);
  ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 30000));
  ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, 30000));
  QCoreApplication::processEvents();
  EXPECT_EQ(backendOf(view)->source(), QUrl::fromLocalFile(clip));
  EXPECT_EQ(view.file(), clip);
}

TEST(MediaMovieView, BackAndForthLoopsForward) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.avi");
  ASSERT_TRUE(pravella::test::writeGreyMovie(path, 5));
  MediaMovieView view;
  // A mode chosen before the first movie holds for it.
  view.setLoopMode(1);
  view.setFile(path);
  ASSERT_TRUE(backendOf(view));
  // (The backend takes the calls on its own thread.)
  EXPECT_TRUE(becomesTrue([&] { return backendOf(view)->loops() == QMediaPlayer::Infinite; }));
  for (int mode : {0, 2, 0, 1}) {
    view.setLoopMode(mode);
    EXPECT_EQ(view.loopMode(), mode);
    const int loops = mode == 0 ? QMediaPlayer::Once : QMediaPlayer::Infinite;
    EXPECT_TRUE(becomesTrue([&] { return backendOf(view)->loops() == loops; })) << mode;
  }
}

// The backend loads the codec libraries: a view that never shows a movie file never makes it.
TEST(MediaMovieView, MakesNoPlayerBeforeItsFirstMovieFile) {
  QTemporaryDir dir;
  MediaMovieView view;
  view.resize(160, 140);
  view.show();
  view.setLoopMode(2);
  view.play();
  view.setFile(dir.filePath("absent.mov"));
  view.clear();
  EXPECT_EQ(view.player(), nullptr);
  EXPECT_FALSE(view.isLoaded());
  EXPECT_FALSE(view.isPlaying());

  const QString path = dir.filePath("clip.avi");
  ASSERT_TRUE(pravella::test::writeGreyMovie(path, 5));
  view.setFile(path);
  ASSERT_NE(view.player(), nullptr);
  ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 10000));
}

// The picture shown is the frame the player is at, in any container and codec (one that
// reorders its frames among them, streams that start late): sampled while the movie plays after a click on
// the play button, and at its end.
TEST(MediaMovieView, ShowsTheFrameThePlayerIsAt) {
  struct Clip {
    const char* name;
    const char* codec;
    const char* pixelFormat;
    QStringList extra;
  };
  const Clip clips[] = {
      {"grey.avi", "mjpeg", "yuvj420p", {}},
      {"grey.mkv", "ffv1", "yuv444p", {}},
      {"grey.mp4", "mpeg4", "yuv420p", {"-bf", "2", "-g", "4", "-q:v", "2"}},
      {"grey.ts", "mpeg2video", "yuv420p", {"-bf", "2", "-q:v", "2"}},
      {"grey-late.mkv", "ffv1", "yuv420p", {"-output_ts_offset", "3"}},
  };
  QTemporaryDir dir;
  MediaMovieView view;
  view.resize(160, 140);
  view.show();
  auto* play = view.findChild<QToolButton*>();
  ASSERT_NE(play, nullptr);
  constexpr int kFrames = 10;
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.name);
    const QString path = dir.filePath(clip.name);
    ASSERT_TRUE(
        pravella::test::writeGreySequenceMovie(path, clip.codec, clip.pixelFormat, kFrames, clip.extra));
    view.setFile(path);
    ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 10000));
    QWidget* screen = view.layout()->itemAt(0)->widget();
    QMediaPlayer* player = backendOf(view);
    // The backend stamps frames in the file's own clock, which may start late.
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=start_time",
                            "-of", "csv=p=0", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // (The first line's first field: ffprobe may list the stream again under its program.)
    const QString probed =
        QString::fromUtf8(probe.readAllStandardOutput()).section('\n', 0, 0).section(',', 0, 0);
    const qint64 start = std::llround(probed.toDouble() * 1e6);
    // The painted grey against the frame the player shows now, as far as the painting is ours.
    std::set<int> matched;
    int last = -1;
    const auto check = [&] {
      const QVideoFrame frame = player->videoSink()->videoFrame();
      if (!frame.isValid()) return;
      const int index =
          static_cast<int>(std::clamp<qint64>((frame.startTime() - start + 50000) / 100000, 0, kFrames - 1));
      const int grey = qGray(screen->grab().toImage().pixel(screen->rect().center()));
      if (std::abs(grey - pravella::test::greyOf(index)) <= 6) matched.insert(index), last = index;
    };
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(becomesTrue(
        [&] {
          check();
          return player->mediaStatus() == QMediaPlayer::EndOfMedia;
        },
        20000));
    // Our decoding opens beside the backend's: once it has, every frame is ours and right.
    EXPECT_TRUE(becomesTrue(
        [&] {
          check();
          return last == kFrames - 1;
        },
        10000))
        << matched.size() << " frames matched, the last " << last;
    // Frames all through the movie were seen, each as itself.
    EXPECT_GE(matched.size(), 3u);
  }
}

// A movie with sound plays to its end, with its sound where the system has an audio device and
// silent where it has none (the backend crashed writing the sound to no device).
TEST(MediaMovieView, AMovieWithSoundPlaysToItsEnd) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sound.mkv");
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=44100", "-t", "1", "-c:v", "mjpeg", "-c:a",
                          "pcm_s16le", path});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
  MediaMovieView view;
  view.resize(160, 140);
  view.show();
  QSignalSpy failed(&view, &MediaMovieView::failed);
  view.setFile(path);
  ASSERT_TRUE(becomesTrue([&] { return view.isLoaded(); }, 10000));
  QTest::mouseClick(view.findChild<QToolButton*>(), Qt::LeftButton);
  EXPECT_TRUE(becomesTrue([&] { return backendOf(view)->mediaStatus() == QMediaPlayer::EndOfMedia; }, 20000));
  EXPECT_EQ(failed.count(), 0);
}
