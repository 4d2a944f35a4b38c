// The value sweep of the hand editors, the built-ins that open a panel and answer with what
// the user did there (grEdit, densityPlotEdit, densityPlotEdit2, getPictPoints). Each call
// below is made after its setup with each value of the windows' sweep (tests/support/
// call_sweep.h) in place of each argument and of each number of an argument written as a
// matrix. The program runs on a worker as a memo's does; each panel that shows is answered
// as a user would: a lasso round the whole picture where the editor wants one, then its OK
// button, so that a call the editor takes answers .OK. with what it gives back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <string_view>
#include <vector>

#include "editors/run_worker.h"
#include "graphics/ui/editors/cal_dplot_edit.h"
#include "graphics/ui/editors/cal_get_pict_points.h"
#include "graphics/ui/editors/cal_gr_edit.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "support/call_sweep.h"
#include "support/dialog_watchdog.h"

namespace {

using pravella::test::SweptCall;

constexpr std::string_view kData = "d = |1, 2, 3, 4, 5|' * |1, 2, 3, 4, 5|;";
constexpr std::string_view kPicture =
    "restMN(|20, 9|); RGB = popRGBColor(\"mono\"); p# = densityPlot(|0, 1, 2| |2, 1, 0| |1, 1, 1|);";

const std::vector<SweptCall> kCalls = {
    {"", "grEdit(|1, 1| |2, 4| |3, 9|, 1, 2)"},
    {"", "grEdit(|1, 1| |2, 4| |3, 9|, |0, 2|)"},
    {"",
     "densityPlotEdit(|1, 2, 3, 4, 5| |2, 4, 6, 8, 10| |3, 6, 9, 12, 15| |4, 8, 12, 16, 20| "
     "|5, 10, 15, 20, 25|)"},
    {kData, "densityPlotEdit(d, |25, 1|)"},
    {kData, "densityPlotEdit2(d, |25, 1|)"},
    {kData, "densityPlotEdit2(d, |2, 2| |4, 2| |4, 4| |2, 4|)"},
    {kData, "densityPlotEdit2(d, |25, 1|, |2, 2| |5, 2| |2, 5|)"},
    {kPicture, "getPictPoints(p#)"},
    {kPicture, "getPictPoints(p#, |3, 4| |10, 12| |20, 5|)"},
    {kPicture, "getPictPoints(p#, |1, 1, 7, 5, 1, 7, 3, 4, 7|, \"points\")"},
};

void sendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

QPushButton* okButton(QDialog* panel) {
  for (QPushButton* b : panel->findChildren<QPushButton*>())
    if (b->text() == QLatin1String("OK")) return b;
  return nullptr;
}

class HandEditorSweep : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    for (QDialog* panel : panels()) panel->installEventFilter(&watch_);
  }

  // Answers the panel that shows: the density editor takes OK only with a closed lasso, drawn
  // round the whole picture; the others give back what they hold.
  void answer(QDialog* panel) {
    if (panel == &density_) {
      QWidget* view = density_.imageView();
      const double w = view->width() - 1, h = view->height() - 1;
      const std::vector<QPointF> path = {{1, 1}, {w, 1}, {w, h}, {1, h}, {2, 2}};
      sendMouse(view, QEvent::MouseButtonPress, path.front(), Qt::LeftButton);
      for (std::size_t i = 1; i < path.size(); ++i) sendMouse(view, QEvent::MouseMove, path[i], Qt::LeftButton);
      sendMouse(view, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
    }
    QPushButton* ok = okButton(panel);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    // OK refused (an open lasso): the user gives up with Escape, so that the program ends.
    if (panel->isVisible()) {
      ADD_FAILURE() << "OK left the panel " << panel->windowTitle().toStdString() << " open";
      QTest::keyClick(panel, Qt::Key_Escape);
    }
  }

  pravella::VkRunResult run(std::string_view setup, const std::string& call) {
    pravella::RunWorker worker;
    pravella::VkRunResult result;
    const std::string program = std::string(setup) + " " + call + ";";
    worker.submit([&] { result = pravella::runVkProgram(program); });
    worker.finish([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
    return result;
  }

  // A panel is answered once it shows, from the loop that waits for it.
  struct ShowWatch : QObject {
    explicit ShowWatch(HandEditorSweep* t) : test(t) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this, panel = static_cast<QDialog*>(watched)] {
          if (panel->isVisible()) test->answer(panel);
        });
      return false;
    }
    HandEditorSweep* test;
  };

  void TearDown() override {
    for (QDialog* panel : panels()) panel->removeEventFilter(&watch_);
  }

  std::vector<QDialog*> panels() { return {&grEdit_, &density_, &points_}; }

  pravella::CalGrEdit grEdit_;
  pravella::CalDPlotEdit density_;
  pravella::CalGetPictPoints points_;
  ShowWatch watch_{this};
  pravella::test::DialogWatchdog watchdog_{
      {"pravella::CalGrEdit", "pravella::CalDPlotEdit", "pravella::CalGetPictPoints"}};
};

TEST_F(HandEditorSweep, CallsAsWrittenAnswer) {
  for (const SweptCall& c : kCalls) {
    const pravella::VkRunResult r = run(c.setup, std::string(c.call));
    EXPECT_TRUE(r.ok) << c.call << "\n" << r.text.substr(0, 300);
  }
}

TEST_F(HandEditorSweep, EachValueIsNamedOrShown) {
  const std::string faults = pravella::test::sweepFaults(
      [this](std::string_view setup, const std::string& call) { return run(setup, call); }, kCalls);
  EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
