// The OpenGL plot views as programs and users drive them: the plot built-ins, commands by
// title, the camera under mouse, wheel and keys, the fling, and the exported pictures.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/gl/gl_clock.h"
#include "graphics/gl/gl_commands.h"
#include "graphics/gl/gl_plot_data.h"
#include "graphics/gl/trackball.h"
#include "graphics/picture.h"
#include "graphics/ui/gl/basic_opengl_view.h"
#include "graphics/ui/gl/gl_support.h"
#include "graphics/ui/gl/gl_window_list.h"
#include "graphics/ui/gl/gl_window_manager.h"
#include "graphics/ui/gl/vk_opengl_window.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"

namespace {

using namespace pravella::gl;
using Switches = std::array<std::int8_t, 6>;  // planes, points, lines, colour, light, box

// Returns only what the program prints. The tests therefore compare the whole transcript: ".OK.\n"
// when the program succeeds, or the "...<Error>..." line followed by ".NO.\n" when it is refused.
std::string run(const std::string& program) { return pravella::runVkProgram(program).output(); }

// An n by n surface over -2 .. 2 in x and y, flat at z = 0, facing the camera at rest.
int flatSurface(const QString& title, int n, const QByteArray& picture = {}) {
  // z stays all zero, so the surface lies flat. Point (r, c) sits at index r * n + c, row by row.
  std::vector<double> x(n * n), y(n * n), z(n * n, 0.0);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      // The columns spread evenly from -2 to 2. For n = 5, c = 0, 2 and 4 give -2, 0 and 2. n must
      // be at least 2, since n - 1 divides.
      x[r * n + c] = -2 + 4.0 * c / (n - 1);
      y[r * n + c] = -2 + 4.0 * r / (n - 1);
    }
  const double range[] = {0, 0};
  // Returns the status from openGLWindow. The tests expect 1 when the window opens under `title`.
  // A call with an open title reuses that window.
  return openGLWindow(x.data(), x.data(), y.data(), z.data(), range, n, n, title, picture);
}

// A solid red picture of w by h, in the byte form openGLWindow takes as a texture. The pictured
// surface below expects a 300 by 200 picture to give a 256 by 128 texture.
QByteArray redPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::red);
  return pravella::Picture::fromImage(image).bytes();
}

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // On release no button is still held, as in a real release. On press and move the button stays
  // in the held set, so the view sees a drag in progress.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
  QApplication::sendEvent(w, &event);
}

// One move only, so the view sees a single jump from `from` to `to` between press and release.
void drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  mouse(w, QEvent::MouseButtonPress, button, from, modifiers);
  mouse(w, QEvent::MouseMove, button, to, modifiers);
  mouse(w, QEvent::MouseButtonRelease, button, to, modifiers);
}

void key(QWidget* w, const QString& text) {
  // The key code is 0 and only the text is set, so the view has to go by the character it is
  // given.
  QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(w, &event);
}

void wheel(QWidget* w, int angle) {
  // The angle goes into the vertical angle delta, where 120 is one wheel notch. The pixel delta is
  // left empty.
  QWheelEvent event(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

class GLPlotView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openGLWindowsAvailable()) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(vkStartUp(), 1);
    // Emptied so that windows or titles left by an earlier test cannot be found by this one.
    glWindowList().clear();
  }
  void TearDown() override {
    // Hands the clock back from the fixed test times set by the fling test.
    setGLClockForTests(std::nullopt);
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // Closed windows are deleted later. Flushing the deferred deletes destroys them before the
    // list is emptied.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    glWindowList().clear();
  }
  // The view of `title`, on screen and drawn at least once.
  BasicOpenGLView* shown(const QString& title) {
    // Returns null if the title is unknown, if the window never gets exposed, or if no frame is
    // drawn before the wait times out.
    vkOpenGLWindow* window = findWindowFromGLWindowList(title);
    if (!window) return nullptr;
    BasicOpenGLView* view = window->imageView();
    if (!QTest::qWaitForWindowExposed(window->window())) return nullptr;
    // Pixel reads and sizes are only meaningful after the first frame has been drawn.
    if (!QTest::qWaitFor([view] { return view->framesDrawn() > 0; })) return nullptr;
    return view;
  }
  QWidget main_;
  GLWindowManager manager_{&main_};
};

TEST_F(GLPlotView, SurfaceBuiltInOpensGLWindowAndASecondCallReloadsIt) {
  EXPECT_EQ(run("x = |0, 1, 2| |0, 1, 2| |0, 1, 2|; parametricPlot3D_GL(x, x', x + x');"), ".OK.\n");
  // A guarded pointer, so the later checks see null if the reload were to delete this window.
  QPointer<vkOpenGLWindow> window = findWindowFromGLWindowList("GL_Window");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->window()->windowTitle(), "GL_Window");
  // A 3 by 3 grid of points makes (3 - 1) * (3 - 1) = 4 faces.
  EXPECT_EQ(window->imageView()->plotData().numOfFace, 4);
  EXPECT_EQ(run("x = |0, 1| |0, 1|; parametricPlot3D_GL(x, x', x, x, |10, 0|, \"\");"), ".OK.\n");
  EXPECT_EQ(glWindowList().size(), 1);
  // The reload keeps the same window object under the same title rather than opening a second one.
  EXPECT_EQ(findWindowFromGLWindowList("GL_Window"), window.data());
  // After the reload the 2 by 2 grid gives 4 points.
  EXPECT_EQ(window->imageView()->plotData().numOfPoints, 4);
  // The surface built-ins leave the switches as the window has them.
  EXPECT_EQ(window->imageView()->switches(), (Switches{1, 0, 1, 1, 0, 1}));
}

TEST_F(GLPlotView, PolylineAndPointBuiltInsSetTheirSwitches) {
  const struct {
    const char* program;
    Switches switches;
  } cases[] = {
      {"parametricPlot_GL(x, x, x);", {0, 1, 1, 0, 0, 1}},
      {"parametricLinePlot_GL(x, x, x, x);", {0, 0, 1, 1, 0, 1}},  // a reload: points off again
      {"parametricPointPlot_GL(x, x, x, x, \"\");", {0, 1, 0, 1, 0, 1}},
      {"parametricPlot_GL(x, x, x, x, \"Other\");", {0, 1, 1, 1, 0, 1}},
  };
  // The cases run in order against shared windows. Each one reloads the window the one before
  // left, so each row holds the switches after a reload.
  for (const auto& c : cases) {
    ASSERT_EQ(run(std::string("x = |1, 2, 3, 4|'; ") + c.program), ".OK.\n") << c.program;
    // Only the last case names its own title. Every other case goes to the default "GL_Window".
    const QString title = std::string(c.program).find("Other") != std::string::npos ? "Other" : "GL_Window";
    vkOpenGLWindow* window = findWindowFromGLWindowList(title);
    ASSERT_TRUE(window) << c.program;
    EXPECT_EQ(window->imageView()->switches(), c.switches) << c.program;
    EXPECT_EQ(window->imageView()->plotData().numOfFace, 0);
  }
  // One window holds every default-titled call; the second window is "Other".
  EXPECT_EQ(glWindowList().size(), 2);
}

TEST_F(GLPlotView, APictureTexturesTheFacesWithPlanesOff) {
  ASSERT_EQ(flatSurface("Plain", 5), 1);
  ASSERT_EQ(flatSurface("Pictured", 5, redPicture(300, 200)), 1);
  // Planes, lines and box are all off on a black ground. With no texture the centre stays black,
  // and only the picture can colour it.
  for (const char* title : {"Plain", "Pictured"}) {
    vkOpenGLWindow* window = findWindowFromGLWindowList(title);
    window->setPlaneSwitch(0);
    window->setLineSwitch(0);
    window->setBoxSwitch(0);
    window->setBackColor(0, 0, 0);
    window->setWorldRotation(0, 0, 0, 1);
  }
  BasicOpenGLView* plain = shown("Plain");
  BasicOpenGLView* pictured = shown("Pictured");
  ASSERT_TRUE(plain && pictured);
  // 300 gives 256 and 200 gives 128: each side becomes the largest power of two not above it.
  EXPECT_EQ(pictured->textureSize(), QSize(256, 128));
  const auto centre = [](BasicOpenGLView* v) {
    // An empty rect asks for the whole view. The export test checks this gives the full 400 by
    // 300.
    const QImage image = v->bitmapInsideRect({});
    return image.pixelColor(image.width() / 2, image.height() / 2);
  };
  EXPECT_EQ(centre(plain), QColor(0, 0, 0));
  EXPECT_EQ(centre(pictured), QColor(255, 0, 0));
}

TEST_F(GLPlotView, LitFacesTakeThePlaneColourEvenWithVertexColours) {
  ASSERT_EQ(flatSurface("Lit", 5), 1);
  vkOpenGLWindow* window = findWindowFromGLWindowList("Lit");
  window->setLineSwitch(0);
  window->setBoxSwitch(0);
  window->setWorldRotation(0, 0, 0, 1);
  window->setPlaneColor(1, 0, 0);
  BasicOpenGLView* view = shown("Lit");
  ASSERT_TRUE(view);
  const auto centre = [view] {
    const QImage image = view->bitmapInsideRect({});
    return image.pixelColor(image.width() / 2, image.height() / 2);
  };
  const struct {
    int light, colour;
    // With light off and colour on, the vertex colours show through. Otherwise the centre is red
    // alone.
    bool pureRed;  // the plane colour, red, alone
  } cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, true}, {1, 0, true}};
  for (const auto& c : cases) {
    // Key "0" flips the light switch (index 4), so it is pressed only when the switch differs from
    // the case.
    if (view->switches()[4] != c.light) key(view, "0");
    window->setColorSwitch(c.colour);
    const QColor got = centre();
    EXPECT_EQ(got.red() > 0 && got.green() == 0 && got.blue() == 0, c.pureRed)
        << "light " << c.light << " colour " << c.colour << ": " << got.name().toStdString();
  }
}

TEST_F(GLPlotView, RestyleByTitleChangesTheNextFrame) {
  ASSERT_EQ(flatSurface("Styled", 3), 1);
  BasicOpenGLView* view = shown("Styled");
  ASSERT_TRUE(view);
  // The pixel at (2, 2) lies outside the small flat surface and shows only the background.
  const auto corner = [view] { return view->bitmapInsideRect({}).pixelColor(2, 2); };
  EXPECT_EQ(run("setBackColor(\"Styled\", |0, 0, 1|);"), ".OK.\n");
  EXPECT_EQ(corner(), QColor(0, 0, 255));
  EXPECT_EQ(view->backColor(), (std::array<float, 3>{0, 0, 1}));
  // An unknown title is not an error; nothing changes.
  EXPECT_EQ(run("setBackColor(\"Nobody\", |1, 0, 0|);"), ".OK.\n");  // an unknown title
  // A colour needs three elements. Two are refused, and the next check shows the frame keeps its
  // blue.
  EXPECT_EQ(run("setBackColor(\"Styled\", |1, 0|);"), "...<Error>...Invalid arguments.\n.NO.\n");
  EXPECT_EQ(corner(), QColor(0, 0, 255));
  EXPECT_EQ(
      run("setPointSwitch(\"Styled\", 0.5); setBoxSwitch(\"Styled\", 0); setObjectSize(\"Styled\", 2);"),
      ".OK.\n");
  // Point switch 0.5 comes out on (1), and box 0 turns the box off. The other switches keep the
  // values the window opened with.
  EXPECT_EQ(view->switches(), (Switches{1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(view->objectSize(), 2.0f);
  EXPECT_EQ(run("setWorldRotation(\"Styled\", |90, 0, 1, 0|); sizeGLWindow(\"Styled\", |320, 240|);"),
            ".OK.\n");
  EXPECT_EQ(view->worldRotation(), (std::array<float, 4>{90, 0, 1, 0}));
  EXPECT_EQ(view->size(), QSize(320, 240));
}

TEST_F(GLPlotView, GetGLPictureIsOpaqueAtTheViewsSize) {
  ASSERT_EQ(flatSurface("Photo", 3), 1);
  BasicOpenGLView* view = shown("Photo");
  ASSERT_TRUE(view);
  view->setBackColor(0.2, 0.4, 0.6);  // cleared with alpha 0, as always
  QByteArray bytes;
  ASSERT_EQ(DoGetGLPicture("Photo", bytes), 1);
  const QImage image = pravella::Picture(bytes).toImage();
  // The picture is in device pixels, so on a scaled screen it is larger than the widget size.
  EXPECT_EQ(image.size(), view->size() * view->devicePixelRatio());
  bool opaque = true;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) opaque = opaque && qAlpha(image.pixel(x, y)) == 255;
  EXPECT_TRUE(opaque);
  // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153. Alpha comes out 255 even though the clear
  // used 0.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(51, 102, 153));
  // Taking the picture also puts a TIFF on the clipboard.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/tiff"));
  // getGLPict(1) looks for "GL_Window", which this test never opens. The whole program therefore
  // ends .NO., even though its first statement alone succeeds in the next run.
  EXPECT_EQ(run("p = getGLPicture(\"Photo\"); q = getGLPict(1);"),
            "...<Error>...No GL window titled [GL_Window].\n.NO.\n");
  EXPECT_EQ(run("p = getGLPicture(\"Photo\");"), ".OK.\n");
}

TEST_F(GLPlotView, ClosingByTitleAndAll) {
  for (const char* title : {"A", "B", "GL_Window"}) ASSERT_EQ(flatSurface(title, 2), 1);
  // Argument 1 closes the default-titled window only, leaving "A" and "B".
  EXPECT_EQ(run("closeGLWindow(1);"), ".OK.\n");
  EXPECT_FALSE(findWindowFromGLWindowList("GL_Window"));
  EXPECT_EQ(glWindowList().size(), 2);
  EXPECT_EQ(run("closeAllGLWindow(0);"), ".OK.\n");
  EXPECT_EQ(glWindowList().size(), 0);
  EXPECT_FALSE(findWindowFromGLWindowList("A"));
}

TEST_F(GLPlotView, WheelZoomsWithinItsLimitsAndARotationResetsTheCamera) {
  ASSERT_EQ(flatSurface("Wheel", 2), 1);
  vkOpenGLWindow* window = findWindowFromGLWindowList("Wheel");
  BasicOpenGLView* view = window->imageView();
  wheel(view, 120);  // one notch away from the user
  // One notch narrows the aperture from its rest value of 30 to 29.85.
  EXPECT_NEAR(view->camera().aperture, 29.85, 1e-6);
  for (int i = 0; i < 2000; ++i) wheel(view, 360);
  // 2000 large turns each way reach the clamps: 0.1 at the narrow end and 179.9 at the wide end.
  EXPECT_EQ(view->camera().aperture, 0.1);
  for (int i = 0; i < 2000; ++i) wheel(view, -360);
  EXPECT_EQ(view->camera().aperture, 179.9);
  window->setWorldRotation(10, 0, 0, 1);
  // A program rotation resets the camera, so the aperture returns to 30.
  EXPECT_EQ(view->camera().aperture, 30);
}

TEST_F(GLPlotView, DragsTurnPanAndDollyByButtonAndModifier) {
  ASSERT_EQ(flatSurface("Drag", 2), 1);
  BasicOpenGLView* view = shown("Drag");
  ASSERT_TRUE(view);
  const struct {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool pans, dollies;
  } cases[] = {
      {Qt::RightButton, Qt::NoModifier, true, false},  {Qt::LeftButton, Qt::MetaModifier, true, false},
      {Qt::MiddleButton, Qt::NoModifier, false, true}, {Qt::LeftButton, Qt::AltModifier, false, true},
      {Qt::LeftButton, Qt::NoModifier, false, false},
  };
  for (const auto& c : cases) {
    // Each case starts from the resting camera, so a pan or dolly from the previous case cannot
    // leak into this check.
    view->resetCamera();
    const std::array<float, 4> before = view->worldRotation();
    drag(view, c.button, QPoint(100, 100), QPoint(140, 60), c.modifiers);
    const GLCamera& cam = view->camera();
    EXPECT_EQ(cam.viewPos.x != 0, c.pans) << int(c.button);
    // The resting camera sits at z = -30. A dolly moves it off that value; a pan moves x instead.
    EXPECT_EQ(cam.viewPos.z != -30, c.dollies) << int(c.button);
    // Only a drag that neither pans nor dollies may turn the world.
    EXPECT_EQ(view->worldRotation() != before, !c.pans && !c.dollies) << int(c.button);
  }
  // A right click that does not move opens the menu.
  mouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(50, 50));
  mouse(view, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(50, 50));
  EXPECT_TRUE(view->contextMenu()->isVisible());
  view->contextMenu()->hide();
}

TEST_F(GLPlotView, AQuickReleaseKeepsTheSceneSpinningASlowOneStopsIt) {
  ASSERT_EQ(flatSurface("Fling", 2), 1);
  BasicOpenGLView* view = shown("Fling");
  ASSERT_TRUE(view);
  // Times here are in seconds with 60 ticks a second, so 20.0 / 60 is twenty ticks.
  const double t0 = 1000;
  setGLClockForTests(t0);
  view->animationTimer();  // the last tick's time, on the test's clock
  mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 150));
  mouse(view, QEvent::MouseMove, Qt::LeftButton, QPoint(190, 150));
  setGLClockForTests(t0 + 20.0 / 60);  // the 20th tick after the drag
  mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(190, 150));
  const std::array<float, 4> flung = view->flungRotation();
  ASSERT_NE(flung[0], 0.0f);
  std::array<float, 4> expected = view->worldRotation();
  // Each tick turns the scene by the flung angle divided by 20, the number of ticks the drag took.
  // The axis is unchanged.
  const float step[4] = {flung[0] / 20, flung[1], flung[2], flung[3]};
  addToRotationTrackball(step, expected.data());
  setGLClockForTests(t0 + 21.0 / 60);
  view->animationTimer();
  EXPECT_EQ(view->worldRotation(), expected);

  // Ticks after a long pause: the one that finds the gap does not step, the next one does.
  setGLClockForTests(t0 + 100);
  const std::array<float, 4> paused = view->worldRotation();
  // This tick finds the 100 second gap since the last one and only records the time.
  view->animationTimer();
  EXPECT_EQ(view->worldRotation(), paused);
  setGLClockForTests(t0 + 100 + 1.0 / 60);
  view->animationTimer();
  EXPECT_NE(view->worldRotation(), paused);

  setGLClockForTests(t0 + 200);
  mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 150));
  mouse(view, QEvent::MouseMove, Qt::LeftButton, QPoint(150, 190));
  // Released 21 ticks after the move, one tick slower than the fling above, the drag leaves no
  // spin.
  setGLClockForTests(t0 + 200 + 21.0 / 60);  // too slow
  mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, 190));
  EXPECT_EQ(view->flungRotation()[0], 0.0f);
  const std::array<float, 4> stopped = view->worldRotation();
  setGLClockForTests(t0 + 200 + 22.0 / 60);
  view->animationTimer();
  EXPECT_EQ(view->worldRotation(), stopped);
}

TEST_F(GLPlotView, KeysToggleTheirSwitches) {
  ASSERT_EQ(flatSurface("Keys", 2), 1);
  BasicOpenGLView* view = findWindowFromGLWindowList("Keys")->imageView();
  const struct {
    const char* keys;
    int index;  // into switches(): planes, points, lines, colour, light, box
  } cases[] = {{"s1", 0}, {"p4", 1}, {"l2", 2}, {"c3", 3}, {"0", 4}, {" b", 5}};
  for (const auto& c : cases) {
    // Each character of a case flips the same switch, so both "s" and "1" toggle the planes, and
    // both " " and "b" toggle the box.
    for (const char* k = c.keys; *k; ++k) {
      const std::int8_t before = view->switches()[c.index];
      key(view, QString(QChar(*k)));
      EXPECT_EQ(view->switches()[c.index], before == 1 ? 0 : 1) << *k;
    }
  }
  const Switches now = view->switches();
  // These keys must leave every switch as it was.
  for (const char* other : {"A", "S", "x", "9"}) key(view, other);
  EXPECT_EQ(view->switches(), now);
  EXPECT_TRUE(view->showingHelp());
  key(view, "h");
  EXPECT_FALSE(view->showingHelp());
  EXPECT_TRUE(view->animating());
  key(view, "a");
  EXPECT_FALSE(view->animating());
  EXPECT_FALSE(view->animateAction()->isChecked());
  // The menu action gives the same result as the key, and its checked state follows the switch.
  view->animateAction()->trigger();  // Ctrl+A
  EXPECT_TRUE(view->animating());
  view->infoAction()->trigger();  // Ctrl+I
  EXPECT_TRUE(view->showingInfo());
  EXPECT_TRUE(view->infoAction()->isChecked());
}

TEST_F(GLPlotView, ExportsAreUprightOpaqueAndNumbered) {
  ASSERT_EQ(flatSurface("Export", 2), 1);
  vkOpenGLWindow* window = findWindowFromGLWindowList("Export");
  window->sizeGLWindow(400, 300);
  window->setPlaneSwitch(0);
  window->setLineSwitch(0);
  window->setBoxSwitch(0);
  BasicOpenGLView* view = shown("Export");
  ASSERT_TRUE(view);
  view->info();  // the help box stands a third down from the top
  const QImage image = view->bitmapInsideRect({});
  ASSERT_EQ(image.size(), QSize(400, 300));
  // Counts pixels whose green beats both red and blue by more than 40. It returns -1 as soon as
  // any pixel is not fully opaque.
  const auto greenRows = [&image](int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
        if (c.alpha() != 255) return -1;
      }
    return n;
  };
  // The green help text is found only in the top half of the 300 rows. This shows the export is
  // not flipped upside down.
  EXPECT_GT(greenRows(0, 150), 0);
  EXPECT_EQ(greenRows(150, 300), 0);
  EXPECT_EQ(view->bitmapInsideRect(QRect(10, 20, 30, 40)).size(), QSize(30, 40));

  // Each rich-text export takes the next number for its attachment name.
  const auto first = view->dataWithRTFDOfContentView();
  const auto second = view->dataWithRTFDOfContentView();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->attachments.size(), 1u);
  EXPECT_EQ(first->attachments[0].fileName, "GLSL Parser 1.tiff");
  EXPECT_EQ(second->attachments[0].fileName, "GLSL Parser 2.tiff");
  EXPECT_TRUE(first->rtf.contains("GLSL Parser 1.tiff"));
  EXPECT_EQ(QImage::fromData(first->attachments[0].data, "tiff").size(), QSize(400, 300));

  EXPECT_TRUE(std::holds_alternative<QByteArray>(view->contentsAsDataOfType("image/tiff")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(view->contentsAsDataOfType("text/plain")));

  QTemporaryDir dir;
  ASSERT_TRUE(view->saveImageAs(dir.filePath("plot.tiff")).ok);
  EXPECT_EQ(QImage(dir.filePath("plot.tiff")).size(), QSize(400, 300));
  // The plain TIFF save took no number, so this bundle's attachment is number 3.
  ASSERT_TRUE(view->saveImageAs(dir.filePath("plot.rtfd")).ok);
  EXPECT_TRUE(QDir(dir.filePath("plot.rtfd")).exists("GLSL Parser 3.tiff"));
  const auto rtfd = view->contentsAsDataOfType("text/rtfd");
  ASSERT_TRUE(std::holds_alternative<pravella::rtf::WriteOutput>(rtfd));
  // The data request counts as an export too and takes number 4.
  EXPECT_EQ(std::get<pravella::rtf::WriteOutput>(rtfd).attachments.at(0).fileName, "GLSL Parser 4.tiff");
}

TEST_F(GLPlotView, ProgramsSizesBelowAPixelAreRefusedAndTooLargeOnesFitTheScreen) {
  ASSERT_EQ(flatSurface("Placed", 2), 1);
  ASSERT_NE(shown("Placed"), nullptr);
  QWidget* window = findWindowFromGLWindowList("Placed")->window();
  ASSERT_EQ(run("moveGLWindow(\"Placed\", |30, 40|); sizeGLWindow(\"Placed\", |300, 200|);"), ".OK.\n");
  const QRect placed = window->geometry();
  const std::string notANumber =
      "...<Error>...Invalid arguments: element 1 of argument 2 is nan, not a finite number.\n.NO.\n";
  // Each size element must be at least 1 and finite. asin(2) yields NaN, which is refused for both
  // size and place.
  const std::pair<const char*, std::string> refused[] = {
      {"sizeGLWindow(\"Placed\", |0, 0|);",
       "...<Error>...Invalid arguments: element 1 of argument 2 is 0, not at least 1.\n.NO.\n"},
      {"sizeGLWindow(\"Placed\", |-5, 300|);",
       "...<Error>...Invalid arguments: element 1 of argument 2 is -5, not at least 1.\n.NO.\n"},
      {"sizeGLWindow(\"Placed\", |0.5, 300|);",
       "...<Error>...Invalid arguments: element 1 of argument 2 is 0.5, not at least 1.\n.NO.\n"},
      {"n = asin(2); sizeGLWindow(\"Placed\", |n, 300|);", notANumber},
      {"n = asin(2); moveGLWindow(\"Placed\", |n, n|);", notANumber}};
  for (const auto& [program, refusal] : refused) {
    EXPECT_EQ(run(program), refusal) << program;
    // A refused call leaves the window where it was, at the same size, and still shown.
    EXPECT_EQ(window->geometry(), placed) << program;
    EXPECT_TRUE(window->isVisible()) << program;
  }
  // Too large or too far: fitted to the screen the test has, whatever its size.
  const QRect available = window->screen()->availableGeometry();
  ASSERT_EQ(run("sizeGLWindow(\"Placed\", |1e+300, 300|);"), ".OK.\n");
  EXPECT_TRUE(available.contains(window->frameGeometry()));
  // An impossible width is cut so the whole frame, border included, spans the available width. The
  // height is kept at 300.
  EXPECT_EQ(window->frameGeometry().width(), available.width());
  EXPECT_EQ(window->height(), 300);
  ASSERT_EQ(run("sizeGLWindow(\"Placed\", |200, 150|); moveGLWindow(\"Placed\", |1e+300, 1e+300|);"),
            ".OK.\n");
  EXPECT_EQ(window->size(), QSize(200, 150));
  // A place far past the screen puts the frame's bottom-right corner on the available corner, and
  // the size is kept.
  EXPECT_EQ(window->frameGeometry().bottomRight(), available.bottomRight());
  ASSERT_EQ(run("moveGLWindow(\"Placed\", |-1e+300, -1e+300|);"), ".OK.\n");
  EXPECT_EQ(window->frameGeometry().topLeft(), available.topLeft());
  // A window's own commands take the same NaN as no place at all.
  findWindowFromGLWindowList("Placed")->moveGLWindow(std::nan(""), 10);
  // The window already stands at the top-left, so this checks that a NaN place from the window's
  // own command leaves it there.
  EXPECT_EQ(window->frameGeometry().topLeft(), available.topLeft());
}

}  // namespace
