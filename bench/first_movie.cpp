// The first movie chosen in the movie drawer after the start, in a program that, as the
// application, has not loaded Qt Multimedia: the player module, Qt's media backend with its
// codecs and the player are made then. The window thread's longest step (a 5 ms timer's longest
// gap) from the choice until the movie is loaded, and the process's peak memory, each case in a
// process of its own: the movie chosen as soon as the view shows (`chosen_at_once`), or once
// the libraries the view loads aside when it shows are in (`chosen_later`, a user who looks at
// the list first). `bench_big_media`'s `plain_first` is Qt's own player in a program linked
// with Qt Multimedia, given the same clip.
//
//   build/bench/bench_first_movie [ROUNDS]       every case, ROUNDS times (3)
//   build/bench/bench_first_movie inputs FOLDER  makes the clip in FOLDER
//   build/bench/bench_first_movie CASE FOLDER    one case on the clip in FOLDER
//
// Aim: the longest step at most about 100 ms.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "case_processes.h"
#include "platform/read_aside.h"
#include "platform/ui/media_backend.h"
#include "tools/ui/media_movie_view.h"

namespace {

void makeInputs(const QString& dir) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v",
                          "25", "-c:v", "mjpeg", dir + "/clip.avi"});
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) std::abort();
}

int runCase(const QString& name, const QString& dir) {
  if (name != QLatin1String("chosen_at_once") && name != QLatin1String("chosen_later")) {
    std::fprintf(stderr, "no case %s\n", qPrintable(name));
    return 2;
  }
  pravella::tools::MediaMovieView view;
  view.resize(640, 480);
  view.show();
  (void)QTest::qWaitForWindowExposed(&view);
  if (name == QLatin1String("chosen_later")) {
    QElapsedTimer loading;
    loading.start();
    while (pravella::asideWorkGoing() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%-18s libraries loaded aside in %lld ms\n", "", loading.elapsed());
  }
  measure(
      qPrintable(name), [&] { view.setFile(dir + "/clip.avi"); }, [&] { return view.isLoaded(); });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  pravella::chooseMediaBackend();
  return runCasesInProcesses(argc, argv, 3, makeInputs, [] {}, runCase, {"chosen_at_once", "chosen_later"});
}
