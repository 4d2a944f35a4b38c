// The value sweeps of the built-ins that need a window to reach their numbers: the movie
// builder and the picture windows. Each call below is made after its setup
// with each swept value in place of each argument, and of each number of an argument written
// as a matrix; the windows are closed after each. The rules are the language sweep's: a value
// that is not finite is refused naming it or shows in the result; a whole number past the
// 32-bit integers, or a value outside what a built-in takes (-1, -0.5, 0), is answered or
// refused naming it. A refusal that names nothing stands only where the same call with 2 in
// the value's place is refused too (then it is about something else).
//
// Left out, with the reason: the GL plots and rotations (setObjectRotation, setWorldRotation,
// the *_GL plots) need a GL context, which the offscreen platform does not give: their values
// are swept through the GL view's own tests on the X display. densityPlotEdit(2), grEdit and
// getPictPoints wait for the user's edit or clicks before they answer: they are swept with
// their panels answered, in tests/graphics/ui/editors/hand_editor_sweep_test.cpp. The ma*
// built-ins that take numbers (maSetMovieCurrentTime, the maCaptureMovieImage forms) are swept
// in one movie window, opened once and waited for until it gives its frames.
// The GL views' sweep is tests/graphics/ui/gl/gl_builtin_sweep_test.cpp.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QTest>

#include <string>
#include <string_view>
#include <vector>

#include "imaging/movie_windows.h"
#include "imaging/ui/imaging_window_manager.h"
#include "imaging/ui/sub_window_list.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "support/call_sweep.h"
#include "support/test_home.h"
#include "support/test_movie.h"

namespace {

using pravella::test::SweptCall;

constexpr std::string_view kBuilder = "movie_create(0); p# = densityPlot(|0, 1| |1, 0|);";
constexpr std::string_view kPicture = "p# = densityPlot(|0, 1| |1, 0|);";

const std::vector<SweptCall> kCalls = {
    {"", "movie_create(0)"},
    {kBuilder, "movie_addImage(p#, 0.5)"},
    {kBuilder, "movie_pasteImage(p#, 0.5)"},
    {kBuilder, "movie_setRate(0.5)"},
    {kBuilder, "movie_addImage(p#, 0.5); movie_resizeWithMagnification(2)"},
    {kBuilder, "movie_setLoopMode(1)"},
    {kBuilder, "movie_playsSelectionOnly(1)"},
    {kBuilder, "movie_setPlaysEveryFrame(1)"},
    {kPicture, "openPictWindow(p#, \"P\")"},
    {kPicture, "showPicture(p#, \"P\")"},
    {kPicture, "pictToWin(p#, \"P\")"},
};

// The movie window's built-ins that take a time: as a 1 x 1 of seconds and as a pair of units
// and scale, in the window "A" of a movie of 3 seconds.
const std::vector<SweptCall> kMovieCalls = {
    {"", "maSetMovieCurrentTime(\"A\", |600, 600|)"}, {"", "maCaptureMovieImage(\"A\", |1|)"},
    {"", "maCaptureMovieImage(\"A\", |1200, 600|)"},  {"", "maCaptureMovieImageAtTime(\"A\", |2|)"},
    {"", "maCaptureMovieImageToPICT(\"A\", |1|)"},
};

class WindowBuiltinSweep : public testing::Test {
 protected:
  void SetUp() override {
    main_.setGeometry(100, 60, 300, 200);
    main_.show();
  }
  void TearDown() override {
    pravella::motion::doCloseAllMovieWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  pravella::VkRunResult run(std::string_view setup, const std::string& call) {
    const std::string program = std::string(setup) + " " + call + ";";
    if (vkStartUp() != 1) return {};
    pravella::VkRunResult r = pravella::runVkProgram(program);
    // Each call's picture windows closed, so that the next starts from none; the movie
    // builder is one window, made anew by movie_create (closing it would ask to save).
    pravella::imaging::closeAllPictWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
  }

  // The movie window "A", open and giving its frames.
  bool openMovie() {
    const std::string path = (pravella::test::home() + "/grey.avi").toStdString();
    if (!pravella::test::writeGreyMovie(QString::fromStdString(path), 30)) return false;
    if (!run("", "openMovieWindow(\"" + path + "\", \"A\")").ok) return false;
    return QTest::qWaitFor([] {
      std::vector<double> frame(64 * 48);
      int h = 0, w = 0;
      const double at[] = {1, 0};
      return pravella::motion::doCaptureMovieImageAtTimeAndConvert("A", at, frame.data(), 64 * 48, &h, &w) ==
             1;
    });
  }

  QMainWindow main_;
  pravella::imaging::ImagingWindowManager manager_{&main_};
};

TEST_F(WindowBuiltinSweep, CallsAsWrittenAnswer) {
  ASSERT_TRUE(openMovie());
  for (const std::vector<SweptCall>* calls : {&kCalls, &kMovieCalls})
    for (const SweptCall& c : *calls) {
      const pravella::VkRunResult r = run(c.setup, std::string(c.call));
      EXPECT_TRUE(r.ok) << c.call << "\n" << r.text.substr(0, 300);
    }
}

TEST_F(WindowBuiltinSweep, EachValueIsNamedOrShown) {
  const auto runner = [this](std::string_view setup, const std::string& call) { return run(setup, call); };
  const std::string faults = pravella::test::sweepFaults(runner, kCalls);
  EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(WindowBuiltinSweep, EachTimeOfTheMovieWindowIsNamedOrShown) {
  ASSERT_TRUE(openMovie());
  const auto runner = [this](std::string_view setup, const std::string& call) { return run(setup, call); };
  const std::string faults = pravella::test::sweepFaults(runner, kMovieCalls);
  EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
