// Picture sub-windows opened by programs under titles: placed beside the main window, found
// again by exact title, moved, sized and closed by title or by hand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <string>

#include "imaging/ui/imaging_window_manager.h"
#include "imaging/ui/sub_window_list.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"

namespace {

using namespace pravella::imaging;

// Runs programs through the language executor to open picture windows under titles, then checks
// through the sub-window list where each window lands, what it shows, and how moves, sizes and
// closes act on it. The fixture starts the language, shows a main window at 100, 60 sized 300 by
// 200, and builds an ImagingWindowManager over it, so every placement is judged against that main
// window's frame. TearDown closes the test's windows and flushes deferred deletions, so the next
// test starts with an empty list. Each result is compared as the executor's printed output: ".OK."
// or an error line followed by ".NO.".
std::string run(const std::string& program) { return pravella::runVkProgram(program).output(); }

// A 2 by 2 picture whose left column is black (level 0) or light grey (level 1, red 254).
std::string show(const std::string& title, int level, const std::string& name = "openPictWindow") {
  // The two matrices differ only in which value comes first in each row, so pixel (0, 0) takes the
  // 1 for level 1 and the 0 for level 0.
  const std::string row = level ? "|1, 0| |1, 0|" : "|0, 1| |0, 1|";
  // One program picks the "mono" colour table, makes the density plot into p#, and hands p# and
  // the title to the built-in named by name, so every opening built-in is driven through the same
  // text.
  return run("RGB = popRGBColor(\"mono\"); p# = densityPlot(" + row + ", |1, 0|); " + name + "(p#, \"" +
             title + "\");");
}

class PictureWindows : public testing::Test {
 protected:
  void SetUp() override {
    // The language has to start (vkStartUp gives 1) before any program runs. The main window is
    // then given a fixed geometry and shown, so the default place beside it can be predicted.
    ASSERT_EQ(vkStartUp(), 1);
    main_.setGeometry(100, 60, 300, 200);
    main_.show();
  }
  void TearDown() override {
    // Flushing deferred deletions removes windows that were deleted with deleteLater before the
    // main window and the manager are destroyed.
    closeAllPictWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The expected top-left of a newly opened picture window is 5 pixels right of the main window's
  // frame, with the tops level. For a frame that starts at x 100 and is 300 wide, x is 405.
  QPoint besideMain() const {
    return {main_.frameGeometry().x() + main_.frameGeometry().width() + 5, main_.frameGeometry().y()};
  }

  QMainWindow main_;
  // Declared after main_, so it is built over a main window that already exists and is destroyed
  // before that window.
  ImagingWindowManager manager_{&main_};
};

TEST_F(PictureWindows, OneTitleTwiceIsOneWindowShowingTheSecondPicture) {
  ASSERT_EQ(show("A", 0), ".OK.\n");
  // A QPointer turns null if the window is deleted, so the later checks fail instead of reading a
  // freed object.
  QPointer<SubWindow> first = findWindowFromSubWindowList("A");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->window()->windowTitle(), "A");
  EXPECT_TRUE(first->window()->isVisible());
  EXPECT_EQ(first->window()->frameGeometry().topLeft(), besideMain());
  // The content size is the picture's own 2 by 2 pixels.
  EXPECT_EQ(first->window()->size(), QSize(2, 2));
  EXPECT_EQ(qRed(first->imageView()->image().pixel(0, 0)), 0);

  // A different opening built-in under the same title still refills the first window instead of
  // opening a second one.
  ASSERT_EQ(show("A", 1, "showPicture"), ".OK.\n");
  EXPECT_EQ(subWindowList().size(), 1);
  EXPECT_EQ(findWindowFromSubWindowList("A"), first.data());
  EXPECT_EQ(qRed(first->imageView()->image().pixel(0, 0)), 254);
}

TEST_F(PictureWindows, TitlesDifferingInCaseAreTwoWindows) {
  // Windows are not closed between rounds, so from the second built-in on "A" and "a" are found
  // again and refilled, and the count stays at 2.
  for (const char* name : {"openPictWindow", "pictToWin", "pictToWindow", "setPictureToWindow",
                           "setPictToWin", "showPict", "showPicture"}) {
    ASSERT_EQ(show("A", 0, name), ".OK.\n") << name;
    ASSERT_EQ(show("a", 1, name), ".OK.\n") << name;
    EXPECT_EQ(subWindowList().size(), 2) << name;
    EXPECT_NE(findWindowFromSubWindowList("A"), findWindowFromSubWindowList("a")) << name;
  }
}

TEST_F(PictureWindows, MoveCountsDownFromTheMainWindowsTopAndSizeSetsTheContent) {
  ASSERT_EQ(show("A", 0), ".OK.\n");
  QWidget* window = findWindowFromSubWindowList("A")->window();
  struct Case {
    double x, y;
  };
  // x is taken as a screen coordinate and y as an offset down from the main window's frame top.
  // Fractions are cut toward zero, so 7.9 gives 7, and a y of -10 puts the window 10 pixels above
  // the main window's top. std::to_string writes six decimals, for example 7.900000.
  for (const Case& c : {Case{0, 0}, Case{40, 25}, Case{7.9, -10}}) {
    ASSERT_EQ(run("movePictWindow(\"A\", |" + std::to_string(c.x) + ", " + std::to_string(c.y) + "|);"),
              ".OK.\n");
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint(static_cast<int>(c.x), main_.frameGeometry().top() + static_cast<int>(c.y)));
  }
  ASSERT_EQ(run("sizePictWindow(\"A\", |120, 80|);"), ".OK.\n");
  // The size sets the content, size() rather than the frame.
  EXPECT_EQ(window->size(), QSize(120, 80));
}

TEST_F(PictureWindows, CloseByTitleAllAndByHand) {
  ASSERT_EQ(show("A", 0), ".OK.\n");
  ASSERT_EQ(show("B", 0), ".OK.\n");
  ASSERT_EQ(show("C", 0), ".OK.\n");
  // Closing a title that has no window still answers .OK..
  ASSERT_EQ(run("closePictWindow(\"B\"); closePictWindow(\"nothing\");"), ".OK.\n");
  EXPECT_EQ(subWindowList().size(), 2);
  EXPECT_FALSE(findWindowFromSubWindowList("B"));
  // The second closeAll, with nothing left open, succeeds as well.
  ASSERT_EQ(run("closeAllPictWindow(0); closeAllPictWindow(0);"), ".OK.\n");
  EXPECT_EQ(subWindowList().size(), 0);

  // By hand: the title goes, and the next picture under it opens at the default place.
  ASSERT_EQ(show("A", 0), ".OK.\n");
  QPointer<SubWindow> a = findWindowFromSubWindowList("A");
  // The window is moved away first, so finding the next one beside the main window shows that it
  // took the default place and not the old position.
  ASSERT_EQ(run("movePictWindow(\"A\", |0, 0|);"), ".OK.\n");
  a->window()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // After the deferred deletes run, the QPointer is null, so closing by hand deleted the window
  // and took its title out of the list.
  EXPECT_FALSE(a);
  EXPECT_EQ(subWindowList().size(), 0);
  ASSERT_EQ(show("A", 0), ".OK.\n");
  EXPECT_EQ(findWindowFromSubWindowList("A")->window()->frameGeometry().topLeft(), besideMain());
}

TEST_F(PictureWindows, CtrlCCopiesTheShownPicture) {
  ASSERT_EQ(show("A", 1), ".OK.\n");
  SubWindow* a = findWindowFromSubWindowList("A");
  // Cleared first, so an image left on the clipboard cannot pass the check.
  QApplication::clipboard()->clear();
  a->window()->activateWindow();
  // Key clicks go to the active window; waiting for activation keeps the shortcut from reaching
  // another window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(a->window()));
  QTest::keyClick(a->window(), Qt::Key_C, Qt::ControlModifier);
  // The copy is the shown picture at its pixel size, with red 254 at (0, 0) because it was shown
  // at level 1.
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(2, 2));
  EXPECT_EQ(qRed(copied.pixel(0, 0)), 254);
}

TEST_F(PictureWindows, ANewWindowStaysOnTheScreenWhereTheMainWindowLeavesNoRoomBesideIt) {
  const QRect available = main_.screen()->availableGeometry();
  const struct {
    const char* name;
    QRect main;
    bool leftOfMain;
  } cases[] = {
      {"main window at the screen's right edge", {available.right() + 1 - 290, 60, 290, 200}, true},
      {"main window as wide as the screen", {available.left() + 2, 60, available.width() - 4, 200}, false},
  };
  for (const auto& c : cases) {
    // In the first case the main window's right edge is on the screen's right edge, which leaves
    // no room to its right, so the new window is expected to its left. In the second case only 2
    // pixels are left on each side, so the window is expected below.
    main_.setGeometry(c.main);
    ASSERT_EQ(show("A", 0), ".OK.\n") << c.name;
    const QRect frame = findWindowFromSubWindowList("A")->window()->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << c.name;
    // Left of the main window with the tops level, or else below it: never over it.
    EXPECT_FALSE(frame.intersects(main_.frameGeometry())) << c.name;
    EXPECT_EQ(frame.right() < main_.frameGeometry().left(), c.leftOfMain) << c.name;
    if (c.leftOfMain) {
      EXPECT_EQ(frame.top(), main_.frameGeometry().top()) << c.name;
    } else {
      EXPECT_GT(frame.top(), main_.frameGeometry().bottom()) << c.name;
    }
    // Closed at the end of each round, so the next case opens a new window and places it afresh
    // instead of reusing the old one.
    closeAllPictWindow();
  }
}

TEST_F(PictureWindows, WrongArgumentsOpenNothing) {
  // A matrix where a picture belongs and a single number where a pair belongs are both refused
  // with .NO., and no window is opened.
  EXPECT_EQ(run("openPictWindow(|1, 2|, \"A\");"), "...<Error>...Invalid arguments.\n.NO.\n");
  EXPECT_EQ(run("movePictWindow(\"A\", 3);"), "...<Error>...Invalid arguments.\n.NO.\n");
  EXPECT_EQ(subWindowList().size(), 0);
}

TEST_F(PictureWindows, SizesBelowAPixelAreRefusedAndTooLargeOnesFitTheScreen) {
  ASSERT_EQ(show("A", 0), ".OK.\n");
  QWidget* window = findWindowFromSubWindowList("A")->window();
  ASSERT_EQ(run("movePictWindow(\"A\", |30, 40|); sizePictWindow(\"A\", |120, 80|);"), ".OK.\n");
  // Recorded after a known move and size, so each refusal can be shown to leave the geometry
  // untouched.
  const QRect placed = window->geometry();
  const std::string notANumber =
      "...<Error>...Invalid arguments: element 1 of argument 2 is nan, not a finite number.\n.NO.\n";
  const std::pair<const char*, std::string> refused[] = {
      {"sizePictWindow(\"A\", |0, 0|);",
       "...<Error>...Invalid arguments: element 1 of argument 2 is 0, not at least 1.\n.NO.\n"},
      {"sizePictWindow(\"A\", |300, 0.5|);",
       "...<Error>...Invalid arguments: element 2 of argument 2 is 0.5, not at least 1.\n.NO.\n"},
      {"n = asin(2); sizePictWindow(\"A\", |n, 300|);", notANumber},
      {"n = asin(2); movePictWindow(\"A\", |n, 0|);", notANumber}};
  for (const auto& [program, refusal] : refused) {
    EXPECT_EQ(run(program), refusal) << program;
    EXPECT_EQ(window->geometry(), placed) << program;
  }
  const QRect available = window->screen()->availableGeometry();
  ASSERT_EQ(run("sizePictWindow(\"A\", |1e+300, 1e+300|);"), ".OK.\n");
  // A size far past the screen is fitted to it: the whole frame equals the available area.
  EXPECT_EQ(window->frameGeometry(), available);
  ASSERT_EQ(run("sizePictWindow(\"A\", |120, 80|); movePictWindow(\"A\", |1e+300, -1e+300|);"), ".OK.\n");
  EXPECT_EQ(window->size(), QSize(120, 80));
  // An extreme move pins the window at the screen's top-right corner, and the size set just before
  // stays 120 by 80.
  EXPECT_EQ(window->frameGeometry().topRight(), available.topRight());
}

}  // namespace
