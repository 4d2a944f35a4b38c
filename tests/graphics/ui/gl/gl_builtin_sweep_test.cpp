// The value sweep of the GL plots and rotations, which need a GL context: each plot form, and
// the rotations of an open view, with the swept values of the windows' sweep
// (tests/support/call_sweep.h) in place of each argument and of each number of a matrix.
// The views are closed after each call, so that each plot opens its window anew.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

#include "graphics/ui/gl/gl_support.h"
#include "graphics/ui/gl/gl_window_list.h"
#include "graphics/ui/gl/gl_window_manager.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "support/call_sweep.h"

namespace {

using namespace pravella::gl;
using pravella::test::SweptCall;

// A view open for the rotations to turn, and a picture for the textured surface.
constexpr std::string_view kView = "parametricPlot3D_GL(|0, 1| |0, 1|, |0, 0| |1, 1|, |0, 1| |1, 0|);";
constexpr std::string_view kPicture = "p# = densityPlot(|0, 1| |1, 0|);";

// The surfaces take 2 by 2 matrices (x, y, z, the colour source), the polylines and point
// clouds columns; the range is a pair. Each form pops its arguments as the longest of its
// kind does, so that the longest with a colour source, and the shortest without, reach them all.
const std::vector<SweptCall> kCalls = {
    {"", "parametricPlot3D_GL(|0, 1| |0, 1|, |0, 0| |1, 1|, |0, 1| |1, 0|)"},
    {"", "parametricPlot3D_GL(|0, 1| |0, 1|, |0, 0| |1, 1|, |0, 1| |1, 0|, |1, 2| |3, 4|, |1, 4|, \"S\")"},
    {kPicture, "parametricPlot3D_GLWithPict(|0, 1| |0, 1|, |0, 0| |1, 1|, |0, 1| |1, 0|, |1, 2| |3, 4|, p#)"},
    {"", "parametricPlot_GL(|0| |1| |2|, |2| |0| |1|, |1| |2| |0|, |1| |2| |3|)"},
    {"", "parametricLinePlot_GL(|0| |1| |2|, |2| |0| |1|, |1| |2| |0|, |1| |2| |3|, \"L\")"},
    {"", "parametricPointPlot_GL(|0| |1| |2|, |2| |0| |1|, |1| |2| |0|)"},
    {kView, "setWorldRotation(|30, 0, 0, 1|)"},
    {kView, "setObjectRotation(\"GL_Window\", |30, 0, 1, 0|)"},
};

class GLBuiltinSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openGLWindowsAvailable()) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(vkStartUp(), 1);
    glWindowList().clear();
  }
  void TearDown() override { closeAll(); }

  void closeAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &main_) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    glWindowList().clear();
  }

  pravella::VkRunResult run(std::string_view setup, const std::string& call) {
    pravella::VkRunResult r = pravella::runVkProgram(std::string(setup) + " " + call + ";");
    // The posted commands (the rotations) reach the view before it closes.
    QCoreApplication::sendPostedEvents();
    closeAll();
    return r;
  }

  QWidget main_;
  GLWindowManager manager_{&main_};
};

TEST_F(GLBuiltinSweep, CallsAsWrittenAnswer) {
  for (const SweptCall& c : kCalls) {
    const pravella::VkRunResult r = run(c.setup, std::string(c.call));
    EXPECT_TRUE(r.ok) << c.call << "\n" << r.text.substr(0, 300);
  }
}

TEST_F(GLBuiltinSweep, EachValueIsNamedOrShown) {
  const std::string faults = pravella::test::sweepFaults(
      [this](std::string_view setup, const std::string& call) { return run(setup, call); }, kCalls);
  EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
