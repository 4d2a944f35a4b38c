// Movies, medical files and pictures of files far bigger than what they show, looked at where
// the application looks at them, against a plain Qt program doing the same in the same run: the
// longest step of the window's thread (a 5 ms timer's longest gap) from the action until the
// view shows what it shows, and the process's peak memory. Each case runs in a process of its
// own; the inputs are made once, by the first, and taken away at the end.
//
//   build/bench/bench_big_media [ROUNDS]       every case, ROUNDS times (1)
//   build/bench/bench_big_media inputs FOLDER  makes the inputs in FOLDER
//   build/bench/bench_big_media CASE FOLDER    one case on the inputs in FOLDER
//
// A program on its own thread opening the movie in a movie window (`program_movie`) is timed
// the same way, with how long its open took (what held the window before it was read aside).
//
// Inputs: a QuickTime movie of 900,000 frames (ffmpeg, about 12 MB), a 25-frame clip, a file of 256 MB of two ACR
// records in turn with an image header behind them, a 1000 x 1000 PNG carrying a 1.1 GB private
// chunk and a 640 x 480 JPEG behind 1.1 GB of APP segments (both mostly holes in the file).
//
// Aim: the longest step at most about 100 ms in every one of ours.

#include <zlib.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoWidget>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "case_processes.h"
#include "diary/day_document_viewer.h"
#include "diary/diary_globals.h"
#include "imaging/movie/movie_document.h"
#include "imaging/movie_windows.h"
#include "imaging/ui/imaging_window_manager.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "platform/read_aside.h"
#include "tools/pictures/ui/cal_pict_view.h"
#include "tools/pictures/ui/pict_image_view.h"
#include "tools/ui/media_movie_view.h"

namespace {

constexpr qint64 kBig = qint64{1100} << 20;

// ---------------------------------------------------------------- inputs

QByteArray be32(quint32 v) {
  QByteArray bytes(4, '\0');
  qToBigEndian(v, bytes.data());
  return bytes;
}

void makeInputs(const QString& dir) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=16x16:rate=600",
                          "-frames:v", "900000", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                          "yuv420p", dir + "/many.mov"});
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) std::abort();
  // A short clip: what Qt's first player costs (the drawer's first movie: bench_first_movie).
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v",
                          "25", "-c:v", "mjpeg", dir + "/clip.avi"});
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) std::abort();

  // Two records in turn, 16 bytes each, then a small image's header and pixels.
  {
    QFile acr(dir + "/records.acr");
    if (!acr.open(QIODevice::WriteOnly)) std::abort();
    QByteArray pair;
    for (quint16 element : {0x0010, 0x0020}) {
      const char record[8] = {8, 0, char(element), 0, 8, 0, 0, 0};
      pair += QByteArray(record, 8) + "12345678";
    }
    const QByteArray block = pair.repeated(1 << 15);  // 1 MB
    for (int i = 0; i < 256; ++i) acr.write(block);
    const char header[] = {0x28, 0, 0x10, 0, 2, 0, 0,          0,    2,    0, 0x28, 0, 0x11, 0,
                           2,    0, 0,    0, 3, 0, char(0xE0), 0x7F, 0x10, 0, 12,   0, 0,    0};
    acr.write(header, sizeof header);
    acr.write(QByteArray(12, '\1'));
  }

  QDir().mkpath(dir + "/Png");
  QDir().mkpath(dir + "/Jpeg");
  QImage picture(1000, 1000, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray png;
  {
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) std::abort();
  }
  {
    const quint32 bytes = quint32(kBig);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>("prIv"), 4);
    const QByteArray zeros(1 << 20, '\0');
    for (quint32 left = bytes; left > 0;) {
      const quint32 n = std::min<quint32>(left, quint32(zeros.size()));
      crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), n);
      left -= n;
    }
    QFile file(dir + "/Png/chunk.png");
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    const qsizetype afterHeader = 8 + 8 + 13 + 4;
    file.write(png.left(afterHeader) + be32(bytes) + "prIv");
    file.seek(file.pos() + bytes);  // a hole
    file.write(be32(quint32(crc)) + png.mid(afterHeader));
  }
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.scaled(640, 480).save(&buffer, "JPEG")) std::abort();
  }
  {
    QFile file(dir + "/Jpeg/segments.jpg");
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(jpeg.left(2));
    for (qint64 written = 0; written < kBig; written += 0xFFFF + 2) {
      file.write("\xFF\xE5\xFF\xFF", 4);
      file.seek(file.pos() + 0xFFFF - 2);  // zeros, mostly a hole
    }
    file.write(jpeg.mid(2));
  }
}

// ---------------------------------------------------------------- one case

int runCase(const QString& name, const QString& dir) {
  pravella::DeskToolHost host;
  host.closeAllToggleView = [] {};
  host.setToggleStatus = [](int) { return 0; };
  host.toggleStatus = [] { return 0; };
  if (name == QLatin1String("day_movie") || name == QLatin1String("day_acr")) {
    // What the day's list does for each document at the start: tell its kind; a movie is then
    // opened (aside, as the day view does), until its frames are counted.
    QLabel window;
    window.show();
    const QString file = dir + (name == QLatin1String("day_movie") ? "/many.mov" : "/records.acr");
    bool done = false;
    int frames = -1;
    pravella::DayDocumentViewer kind{};
    measure(
        qPrintable(name),
        [&] {
          kind = pravella::dayDocumentViewer(file, true);
          if (kind != pravella::DayDocumentViewer::MovieWindow) {
            done = true;
            return;
          }
          pravella::runAside<int>(
              &window,
              [file] {
                const auto movie = pravella::movie::MovieDocument::open(file);
                return movie ? movie->frameCount() : 0;
              },
              [&](int n) {
                frames = n;
                done = true;
              });
        },
        [&] { return done; });
    using V = pravella::DayDocumentViewer;
    std::printf("%-18s taken for %s, %d frames\n", "",
                kind == V::MovieWindow    ? "a movie"
                : kind == V::MedicalImage ? "a medical image"
                                          : "another program's",
                frames);
  } else if (name == QLatin1String("drawer_movie")) {
    pravella::tools::MediaMovieView view;
    view.resize(640, 480);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    measure(
        "drawer_movie", [&] { view.setFile(dir + "/many.mov"); }, [&] { return view.isLoaded(); });
  } else if (name == QLatin1String("plain_player")) {
    // Qt's own player given the same movie: its backend opens it on the window's thread.
    QVideoWidget video;
    video.resize(640, 480);
    video.show();
    QMediaPlayer player;
    player.setVideoOutput(&video);
    measure(
        "plain_player", [&] { player.setSource(QUrl::fromLocalFile(dir + "/many.mov")); },
        [&] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; });
  } else if (name == QLatin1String("program_movie")) {
    // A program on its own thread opens a movie window: what its open took is what the
    // window's thread was held for when the window opened the movie itself.
    QLabel window;
    window.resize(320, 240);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    pravella::imaging::ImagingWindowManager manager(&window);
    if (vkStartUp() != 1) return 2;
    std::atomic<bool> over{false};
    std::string result;
    QElapsedTimer opening;
    std::thread program;
    measure(
        "program_movie",
        [&] {
          opening.start();
          program = std::thread([&] {
            result = pravella::runVkProgram("openMovieWindow(\"" + dir.toStdString() + "/many.mov\", \"T\");").output();
            over = true;
          });
        },
        [&] { return over.load(); });
    program.join();
    std::printf("%-18s the program's open %lld ms, %s", "", opening.elapsed(), result.c_str());
    pravella::motion::doCloseAllMovieWindow();
  } else if (name == QLatin1String("plain_first")) {
    // The same in a plain Qt program linked with Qt Multimedia (its libraries load before
    // main): its first video output and player made and given the clip.
    QWidget window;
    window.resize(640, 480);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    std::unique_ptr<QVideoWidget> video;
    std::unique_ptr<QMediaPlayer> player;
    measure(
        "plain_first",
        [&] {
          video = std::make_unique<QVideoWidget>(&window);
          video->resize(640, 480);
          video->show();
          player = std::make_unique<QMediaPlayer>();
          player->setVideoOutput(video.get());
          player->setSource(QUrl::fromLocalFile(dir + "/clip.avi"));
        },
        [&] { return player->mediaStatus() == QMediaPlayer::LoadedMedia; });
  } else if (name == QLatin1String("pict_png_chunk") || name == QLatin1String("pict_jpeg_app")) {
    CalPictView pictures(host);
    pictures.awakeFromNib();
    pictures.pictDrawer()->resize(640, 480);
    pictures.pictDrawer()->show();
    (void)QTest::qWaitForWindowExposed(pictures.pictDrawer());
    QCoreApplication::processEvents();
    const QString folder = dir + (name == QLatin1String("pict_png_chunk") ? "/Png" : "/Jpeg");
    measure(
        qPrintable(name), [&] { pictures.openPictImageFolder(folder); },
        [&] { return !pictures.pictView()->image().isNull(); });
    std::printf("%-18s shown %d x %d\n", "", pictures.pictView()->image().width(),
                pictures.pictView()->image().height());
  } else if (name == QLatin1String("plain_png_chunk")) {
    QLabel label;
    label.resize(640, 480);
    label.show();
    measure(
        "plain_png_chunk", [&] { label.setPixmap(QPixmap::fromImage(QImage(dir + "/Png/chunk.png"))); },
        [] { return true; });
  } else {
    std::fprintf(stderr, "no case %s\n", qPrintable(name));
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  return runCasesInProcesses(argc, argv, 1, makeInputs, [] { SheetCanOpen = 1; }, runCase,
                             {"day_movie", "day_acr", "program_movie", "drawer_movie", "plain_player", "plain_first", "pict_png_chunk",
                              "pict_jpeg_app", "plain_png_chunk"});
}
