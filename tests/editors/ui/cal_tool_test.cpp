// The tool drawer and its user control panel: building a panel from a definition, running the
// controls' programs, the commands programs send, drops, Alt-drag editing and image zoom.

#include <QDir>
#include <QDockWidget>
#include <QTextDocument>
#include <QDropEvent>
#include <QGroupBox>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "diary/diary_globals.h"
#include "editors/dropped_files_path.h"
#include "editors/ui/am_mode_controls.h"
#include "editors/ui/cal_tool.h"
#include "graphics/picture.h"
#include "graphics/picture_clipboard.h"
#include "lang/builtins/command_bridge.h"
#include "lang/builtins/startup.h"
#include "lang/stack.h"
#include "lang/values.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/command_program.h"
#include "support/wait_for.h"

namespace {

using namespace pravella;
using pravella::test::becomesEqual;
using pravella::test::becomesTrue;

// An application command run as a program calls it; each call starts with an empty result
// text, so a test reads only that command's messages.
class Program : public CommandProgram {
 public:
  int call(const std::string& name, int argc) {
    ResultString.clear();
    return CommandProgram::call(name, argc);
  }
};

// A title line, then an <AmMode> block. It holds the box title and size, eight <Button> blocks and
// an <InitProg> run once the panel is built. A block may give a Type, a Frame as x y width height,
// a Title, a Prog, a Drop program, Value as min now max, and Scaling. Two blocks are named "go";
// the name lookups in these tests find the first one.
const char* kPanel =
    "A panel\n<AmMode>\n<BoxTitle> Tools\n<BoxSize> 300 120\n"
    "<Button>\n<Name> go\n<Frame> 10 20 80 24\n<Title> Go\n<Prog>\nrun_go\n</Prog>\n</Button>\n"
    "<Button>\n<Name> go\n<Frame> 0 0 5 5\n<Prog>\nsecond_go\n</Prog>\n</Button>\n"
    "<Button>\n<Name> sw\n<Type> Switch\n<Frame> 100 20 60 20\n<Title> On\n</Button>\n"
    "<Button>\n<Name> field\n<Type> TextField\n<Frame> 10 50 120 22\n<Title> hello\n<Prog>\nrun_field\n</Prog>\n"
    "</Button>\n"
    "<Button>\n<Name> slider\n<Type> Slider\n<Frame> 140 50 150 20\n<Value> 0 2.5 10\n<Prog>\nrun_slider\n"
    "</Prog>\n</Button>\n"
    "<Button>\n<Name> drop\n<Frame> 170 20 60 24\n<Drop>\nrun_drop\n</Drop>\n</Button>\n"
    "<Button>\n<Name> image\n<Type> ImageView\n<Frame> 10 76 40 40\n<Scaling> None\n<Prog>\nrun_image\n</Prog>\n"
    "</Button>\n"
    "<Button>\n<Name> fit\n<Type> ImageView\n<Frame> 60 76 40 40\n<Scaling> ToFit\n<Prog>\nrun_fit\n</Prog>\n"
    "</Button>\n"
    "<InitProg>\nrun_init\n</InitProg>\n</AmMode>\n";

// The host's addSideView docks each drawer hidden and remembers it, and closeAllToggleView hides
// them all. setToggleStatus stores the new status and returns the old one. Control programs arrive
// as "calculationOnEditModule" notifications. The fixture records each one's trimmed text and the
// current mainWindowRef instead of running it.
class ControlPanel : public testing::Test {
 protected:
  void SetUp() override {
    vkStartUp();
    SheetCanOpen = 1;
    window = std::make_unique<QMainWindow>();
    doc = new QTextEdit(window.get());
    window->setCentralWidget(doc);
    host.mainWindow = window.get();
    host.documentView = doc;
    host.addSideView = [this](QDockWidget* d) {
      window->addDockWidget(Qt::RightDockWidgetArea, d);
      d->hide();
      docks.push_back(d);
    };
    host.closeAllToggleView = [this] {
      for (QDockWidget* d : docks) d->hide();
    };
    host.setToggleStatus = [this](int s) {
      const int old = status;
      status = s;
      return old;
    };
    tool = std::make_unique<CalTool>(host);
    tool->awakeFromNib();
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("calculationOnEditModule"), &capture,
                                                    [this](Notification& n) {
                                                      programs << n.text.trimmed();
                                                      windows.push_back(mainWindowRef.load());
                                                    });
    window->resize(800, 600);
    window->show();
  }
  void TearDown() override {
    tool.reset();
    window.reset();
  }
  // Posts the definition the same way a program would, through the "buildAmModeObject"
  // notification.
  void build(const QString& text = QString::fromUtf8(kPanel)) {
    NotificationCenter::defaultCenter().post(QStringLiteral("buildAmModeObject"), text);
  }
  // Looks a control up by name and casts it; null when absent or of another widget type.
  template <class T>
  T* control(const char* name) {
    return qobject_cast<T*>(tool->control(QString::fromLatin1(name)));
  }
  // Sends one hand-built mouse event with chosen modifiers and held buttons, so drags can be
  // composed as press, move with the button held, and release. Releases pass Qt::NoButton as the
  // buttons still held.
  void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods,
             Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(w, &e);
  }

  std::unique_ptr<QMainWindow> window;
  QTextEdit* doc = nullptr;
  DeskToolHost host;
  std::vector<QDockWidget*> docks;
  int status = 0;
  std::unique_ptr<CalTool> tool;
  QObject capture;
  QStringList programs;
  std::vector<const void*> windows;
};

TEST_F(ControlPanel, ABuiltPanelShowsEachControlAtItsFrameAndRunsItsPrograms) {
  build();
  EXPECT_TRUE(tool->isOpen());
  // Opening on build reports CalTool::kToggleStatus to the host.
  EXPECT_EQ(status, CalTool::kToggleStatus);
  ASSERT_TRUE(tool->amModeBox());
  EXPECT_EQ(tool->amModeBox()->title(), "Tools");
  EXPECT_EQ(tool->amModeBox()->size(), QSize(300, 120));
  EXPECT_EQ(programs, QStringList({"run_init"}));
  // One entry for each <Button> block, the duplicate "go" included.
  ASSERT_EQ(tool->entries().size(), 8u);

  auto* go = control<AmModeButton>("go");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->geometry(), QRect(10, 20, 80, 24));
  EXPECT_EQ(go->text(), "Go");
  EXPECT_EQ(go->kind(), AmModeButton::Kind::Push);
  EXPECT_EQ(go->tag(), 0);
  EXPECT_EQ(control<AmModeButton>("sw")->kind(), AmModeButton::Kind::Switch);
  EXPECT_EQ(control<AmModeButton>("sw")->geometry(), QRect(100, 20, 60, 20));
  EXPECT_EQ(control<AmModeTextField>("field")->geometry(), QRect(10, 50, 120, 22));
  EXPECT_EQ(control<AmModeSlider>("slider")->geometry(), QRect(140, 50, 150, 20));
  EXPECT_EQ(control<AmModeButton>("drop")->tag(), 1);
  EXPECT_EQ(control<AmModeImageView>("image")->scaling(), 2);

  programs.clear();
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_EQ(programs, QStringList({"run_go"}));
  // The program was posted while mainWindowRef pointed at this test's window.
  EXPECT_EQ(windows.back(), static_cast<const void*>(window.get()));
  QTest::mouseClick(control<AmModeButton>("drop"), Qt::LeftButton);  // no Prog: nothing
  auto* field = control<AmModeTextField>("field");
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A);
  EXPECT_EQ(programs, QStringList({"run_go"}));  // only Return acts
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(programs, QStringList({"run_go", "run_field"}));
  auto* slider = control<AmModeSlider>("slider");
  // A click at x 140 of the slider's 150-pixel width moves its value and runs its program.
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(140, 10));
  EXPECT_EQ(programs.back(), "run_slider");

  // Scaling "None": a click runs nothing; "ToFit" runs the program.
  programs.clear();
  QTest::mouseClick(control<AmModeImageView>("image"), Qt::LeftButton);
  EXPECT_TRUE(programs.isEmpty());
  QTest::mouseClick(control<AmModeImageView>("fit"), Qt::LeftButton);
  EXPECT_EQ(programs, QStringList({"run_fit"}));
}

TEST_F(ControlPanel, ADefinitionWithoutItsClosingTagChangesNothing) {
  build();
  QWidget* go = tool->control(QStringLiteral("go"));
  // Closed first, so the later isOpen checks show what the rebuild did, not what the first build
  // left.
  tool->closeAmModeSheet();
  build(QStringLiteral("<AmMode>\n<BoxSize> 10 10\n<Button>\n<Name> x\n</Button>\n"));
  EXPECT_FALSE(tool->isOpen());
  // The same widget pointer: the old controls were not rebuilt.
  EXPECT_EQ(tool->control(QStringLiteral("go")), go);
  EXPECT_FALSE(tool->control(QStringLiteral("x")));
  SheetCanOpen = 0;
  build(QStringLiteral("<AmMode>\n<Button>\n<Name> x\n</Button>\n</AmMode>"));
  // The panel is replaced even though SheetCanOpen stops the drawer from opening.
  EXPECT_FALSE(tool->isOpen());  // rebuilt, but the drawer stays shut
  EXPECT_TRUE(tool->control(QStringLiteral("x")));
  SheetCanOpen = 1;
}

// A Program pushes each argument (text, number or row of numbers), then calls a command with the
// argument count. Success returns 1 and leaves results on its stack; failure returns 0 with a
// message in ResultString.
TEST_F(ControlPanel, CommandsAnswerTheirShapesOrFailWithTheirMessages) {
  build();
  Program p;
  p.text("go");
  ASSERT_EQ(p.call("cal_getAmModeButtonFrame", 1), 1);
  EXPECT_EQ(p.topReals(), (std::vector<double>{10, 20, 80, 24}));  // the first "go"
  p.text("go");
  p.row({12, 25, 70, 30});
  ASSERT_EQ(p.call("cal_setAmModeButtonFrame", 2), 1);
  EXPECT_EQ(control<QWidget>("go")->geometry(), QRect(12, 25, 70, 30));
  // A place past what a widget can be, or a negative width, is refused, naming it; the frame
  // stays.
  p.text("go");
  p.row({1e30, 0, 5, 10});
  ResultString.clear();
  ASSERT_EQ(p.call("cal_setAmModeButtonFrame", 2), 0);
  EXPECT_EQ(
      ResultString,
      "...<Error>...Invalid arguments: element 1 of argument 2 is 1e+30, not from -16777215 to 16777215.\n");
  p.text("go");
  p.row({1, 0, -5, 10});
  ResultString.clear();
  ASSERT_EQ(p.call("cal_setAmModeButtonFrame", 2), 0);
  EXPECT_EQ(ResultString,
            "...<Error>...Invalid arguments: element 3 of argument 2 is -5, not from 0 to 16777215.\n");
  // Neither refused frame changed the geometry set before.
  EXPECT_EQ(control<QWidget>("go")->geometry(), QRect(12, 25, 70, 30));
  p.text("go");
  p.text("Stop");
  ASSERT_EQ(p.call("cal_setAmModeButtonTitle", 2), 1);
  p.text("go");
  ASSERT_EQ(p.call("cal_getAmModeButtonTitle", 1), 1);
  EXPECT_EQ(p.topString(), "Stop");

  p.text("sw");
  p.number(1);
  ASSERT_EQ(p.call("cal_setAmModeButtonStatus", 2), 1);
  p.text("sw");
  ASSERT_EQ(p.call("cal_getAmModeButtonStatus", 1), 1);
  EXPECT_EQ(p.topReals(), (std::vector<double>{1}));

  p.text("field");
  p.text("new text");
  ASSERT_EQ(p.call("cal_setStringOfAmModeTextField", 2), 1);
  p.text("field");
  ASSERT_EQ(p.call("cal_getStringOfAmModeTextField", 1), 1);
  EXPECT_EQ(p.topString(), "new text");

  p.text("slider");
  ASSERT_EQ(p.call("cal_getSliderValueOfAmMode", 1), 1);
  EXPECT_EQ(p.topReals(), (std::vector<double>{0, 2.5, 10}));
  p.text("slider");
  p.number(10);
  ASSERT_EQ(p.call("cal_setMaxValueToSliderButton", 2), 1);
  // With 0 as min and 10 as max, there are 11 tick marks, one per whole step.
  EXPECT_EQ(control<AmModeSlider>("slider")->tickMarks(), 11);
  p.text("slider");
  p.row({-1, 0.123456, 2000});
  ASSERT_EQ(p.call("cal_setMinNowMaxValueToSliderButton", 2), 1);
  EXPECT_EQ(control<AmModeSlider>("slider")->tickMarks(), 0);  // 2,002 marks: none
  p.text("slider");
  ASSERT_EQ(p.call("cal_getSliderValueOfAmMode", 1), 1);
  EXPECT_EQ(p.topReals(), (std::vector<double>{-1, 0.123456, 2000}));
  p.text("field");
  p.number(3);
  // A non-slider name here still returns 1 and changes nothing.
  EXPECT_EQ(p.call("cal_setNowValueToSliderButton", 2), 1);  // not a slider: nothing happens

  // Each row lists a command, the texts to push in order, at most one number pushed after them,
  // and the message expected after "...<Error>...".
  struct Failure {
    const char* command;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    const char* message;
  };
  const Failure failures[] = {
      {"cal_getAmModeButtonFrame", {"absent"}, {}, "Can not find Button"},
      {"cal_setAmModeButtonStatus", {"field"}, {1}, "No Switch Button"},
      {"cal_getAmModeButtonStatus", {"absent"}, {}, "Can not find Button"},
      {"cal_setAmModeButtonTitle", {"field", "t"}, {}, "No AmMode Button"},
      {"cal_getStringOfAmModeTextField", {"go"}, {}, "No TextField Button"},
      {"cal_getSliderValueOfAmMode", {"go"}, {}, "No Slider Button"},
      {"cal_setAmModeImageViewScaling", {"absent", "None"}, {}, "Can not find ImageView Button"},
      {"cal_setAmModeImageViewMagFactor", {"go"}, {2}, "No ImageView Button"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.command);
    for (const std::string& t : f.texts) p.text(t);
    if (!f.numbers.empty()) p.number(f.numbers[0]);
    // The argument count is the number of pushed values, so each call consumes exactly what this
    // row pushed.
    const int argc = static_cast<int>(f.texts.size() + f.numbers.size());
    EXPECT_EQ(p.call(f.command, argc), 0);
    EXPECT_EQ(ResultString, std::string("...<Error>...") + f.message + "\n");
  }

  // The picture command's name reaches its observer after the bridge has put the picture on
  // the clipboard.
  ResultString.clear();
  pv_ErrorCheck = 0;
  // "go" is not an ImageView, so the call fails with the not-found message.
  EXPECT_EQ(cal_callNotification("cal_setImageToAmModeButton", "go"), 0);
  EXPECT_EQ(ResultString, "...<Error>...Can not find ImageView Button\n");

  // Unknown names on run and slider setters: nothing happens, and no failure.
  programs.clear();
  p.text("absent");
  // An unknown name returns 1 and posts no program; a known one posts its Prog.
  EXPECT_EQ(p.call("cal_runAmModeButton", 1), 1);
  p.text("go");
  EXPECT_EQ(p.call("cal_runAmModeButton", 1), 1);
  EXPECT_EQ(programs, QStringList({"run_go"}));

  // The drawer's text view takes the document commands.
  p.text("abc");
  ASSERT_EQ(p.call("cal_insertTextToAmModeDoc", 1), 1);
  p.number(0);
  ASSERT_EQ(p.call("cal_getAllAmModeDoc", 1), 1);
  EXPECT_EQ(p.topString(), "abc");
  p.number(0);
  ASSERT_EQ(p.call("cal_getAmModeDocLength", 1), 1);
  EXPECT_EQ(p.topReals(), (std::vector<double>{0, 3}));
}

TEST_F(ControlPanel, ImagesGoThroughTheClipboardAndZoomAndPan) {
  build();
  auto* view = control<AmModeImageView>("image");
  QImage picture(80, 80, QImage::Format_RGB32);
  // An 80 × 80 blue picture with a red square covering pixels 20 to 59 in both directions.
  picture.fill(Qt::blue);
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 60; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
  Program p;
  // The picture is put on the clipboard in Picture's byte form before the bridge call reads it.
  ASSERT_EQ(DoCopyPictureToScrap(Picture::fromImage(picture).bytes()), 1);
  // The bridge puts the picture on the clipboard, then posts the name.
  ASSERT_EQ(cal_callNotification("cal_setImageToAmModeButton", "image"), 1);
  ASSERT_EQ(view->image().size(), QSize(80, 80));

  // Magnification 1, no pan: the image's centre at its own size (the view is 40 x 40).
  QImage shown = view->grab().toImage();
  // At magnification 1, the 40 × 40 view shows the image's middle 40 × 40, which is all red.
  EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(Qt::red));
  p.text("image");
  p.number(0.25);
  ASSERT_EQ(p.call("cal_setAmModeImageViewMagFactor", 2), 1);
  EXPECT_EQ(view->magnification(), 0.25);
  // The magnification is kept both in the view and in the tool's entry for it.
  EXPECT_EQ(tool->entryOf(view)->magnification, 0.25);
  shown = view->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::red));  // the middle
  // At 0.25, the 80-pixel image draws 20 pixels wide, centred from 10 to 30; its red square covers
  // 15 to 25, so pixel 12 falls on the blue rim.
  EXPECT_EQ(QColor(shown.pixel(12, 20)), QColor(Qt::blue));  // a quarter scale shows the rim
  // A drag without Alt pans by the movement, and runs nothing.
  programs.clear();
  mouse(view, QEvent::MouseButtonPress, QPoint(20, 20), {});
  mouse(view, QEvent::MouseMove, QPoint(30, 20), {});
  mouse(view, QEvent::MouseButtonRelease, QPoint(30, 20), {}, Qt::NoButton);
  // Dragging right by 10 sets the pan to −10: the offset runs opposite to the mouse.
  EXPECT_EQ(view->panOffset(), QPointF(-10, 0));
  EXPECT_TRUE(programs.isEmpty());
  // At magnification 2, the 40 × 40 view covers a 20 × 20 source centred at (40, 40), so its left
  // edge is 30. A pan of −10 view pixels moves it by −10 / 2, giving 25.
  EXPECT_EQ(AmModeImageView::zoomSourceRect(QSizeF(80, 80), QSizeF(40, 40), 2, QPointF(-10, 0)),
            QRectF(25, 30, 20, 20));

  // And back: the view's picture goes to the clipboard for the bridge.
  p.text("fit");
  // "fit" holds no image, so the command fails.
  EXPECT_EQ(p.call("cal_getImageFromAmModeButton", 1), 0);  // no image there
  p.text("image");
  ASSERT_EQ(p.call("cal_getImageFromAmModeButton", 1), 1);
  // The result is pushed as a picture value, and the clipboard holds the 80 × 80 picture.
  EXPECT_EQ(p.stack[p.sp - 1].type, kValuePicture);
  EXPECT_EQ(Picture(pictureFromClipboard()).toImage().size(), QSize(80, 80));
}

TEST_F(ControlPanel, ADropOfTwoFilesLeavesBothPathsBeforeTheDropProgramRuns) {
  build();
  auto* target = control<AmModeButton>("drop");
  auto* plain = control<AmModeButton>("go");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.png"))});
  QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  // "go" has no Drop program, so it refuses the drag and stays up; the drop target accepts and
  // shows itself pressed.
  QApplication::sendEvent(plain, &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_FALSE(plain->isDown());
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(target->isDown());

  QStringList pathsWhenRun;
  QObject watcher;
  // Reads the dropped-path string when the drop program is posted, proving the paths are set by
  // then.
  NotificationCenter::defaultCenter().addObserver(QStringLiteral("calculationOnEditModule"), &watcher,
                                                  [&](Notification&) {
                                                    pathsWhenRun << QString::fromStdString(dragedFilePathString());
                                                  });
  programs.clear();
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  EXPECT_FALSE(target->isDown());
  EXPECT_TRUE(programs.isEmpty());  // after the drag has ended
  EXPECT_TRUE(becomesEqual([&] { return programs; }, QStringList({"run_drop"})));
  // Each path is followed by a newline, and the space in "a b.txt" is kept.
  EXPECT_EQ(pathsWhenRun, QStringList({"/tmp/a b.txt\n/tmp/c.png\n"}));
}

TEST_F(ControlPanel, AnAltDragRewritesTheFrameLineInTheMainMemo) {
  doc->setPlainText(QString::fromUtf8(kPanel));
  // The memo starts unmodified, so the later window-modified check reflects the drag.
  doc->document()->setModified(false);
  // Built from the memo's own text, so each control matches a block in the memo.
  build(doc->toPlainText());
  auto* go = control<AmModeButton>("go");
  programs.clear();
  // An Alt-click shows the block.
  mouse(go, QEvent::MouseButtonPress, QPoint(5, 5), Qt::AltModifier);
  mouse(go, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::AltModifier, Qt::NoButton);
  // An Alt-click moves the memo's cursor to the start of the first "go" block without changing the
  // text or running anything.
  EXPECT_EQ(doc->textCursor().position(), doc->toPlainText().indexOf(QStringLiteral("<Button>\n<Name> go")));
  EXPECT_EQ(doc->toPlainText(), QString::fromUtf8(kPanel));
  EXPECT_TRUE(programs.isEmpty());

  mouse(go, QEvent::MouseButtonPress, QPoint(5, 5), Qt::AltModifier);
  mouse(go, QEvent::MouseMove, QPoint(5, 10), Qt::AltModifier);
  mouse(go, QEvent::MouseButtonRelease, QPoint(5, 10), Qt::AltModifier, Qt::NoButton);
  // Dragging down 5 pixels moves the button from y 20 to y 25.
  EXPECT_EQ(go->geometry(), QRect(10, 25, 80, 24));
  EXPECT_TRUE(programs.isEmpty());
  const QString text = doc->toPlainText();
  // Only the first "go" block's Frame line is rewritten, with tabs between its values.
  EXPECT_TRUE(text.contains(QStringLiteral("<Name> go\n<Frame>\t\t10\t25\t80\t24\n<Title> Go\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("<Frame> 0 0 5 5\n")));  // the second "go" stays
  EXPECT_EQ(doc->textCursor().position(), text.indexOf(QStringLiteral("<Frame>\t\t10")));
  EXPECT_TRUE(window->isWindowModified());
  doc->undo();
  EXPECT_EQ(doc->toPlainText(), QString::fromUtf8(kPanel));  // one undoable edit
}

TEST_F(ControlPanel, ScriptButtonsAndTheDrawer) {
  Program p;
  p.number(11);
  p.text("t");
  p.text("s");
  // Tag 11 is outside the ten menu buttons, so all keep their number titles and have no script.
  p.call("cal_setAmModeSheetMenuButton", 3);
  for (int tag = 0; tag < 10; ++tag) {
    EXPECT_EQ(tool->toolMenuButton(tag)->text(), QString::number(tag + 1));
    EXPECT_EQ(tool->menuScriptFileName(tag), "");
  }
  QTest::mouseClick(tool->toolMenuButton(0), Qt::LeftButton);  // no script: nothing runs
  EXPECT_TRUE(programs.isEmpty());
  p.number(2);
  p.text("Calc");
  p.text("x=1+2");
  // Tags count from 1: tag 2 sets button 1's title and script text, and a click posts that text as
  // a program.
  ASSERT_EQ(p.call("cal_setAmModeSheetMenuButton", 3), 1);
  EXPECT_EQ(tool->toolMenuButton(1)->text(), "Calc");
  EXPECT_EQ(tool->menuScriptFileName(1), "x=1+2");
  QTest::mouseClick(tool->toolMenuButton(1), Qt::LeftButton);
  EXPECT_EQ(programs, QStringList({"x=1+2"}));
  p.number(0);
  // Each call with 0 toggles the drawer, open then shut.
  ASSERT_EQ(p.call("cal_toggleAmModeSheet", 1), 1);
  EXPECT_TRUE(tool->isOpen());
  p.number(0);
  ASSERT_EQ(p.call("cal_toggleAmModeSheet", 1), 1);
  EXPECT_FALSE(tool->isOpen());

  // The box command retitles and resizes the built box; the text view stays below it.
  build();
  p.text("Renamed");
  p.row({250, 90});
  ASSERT_EQ(p.call("cal_setAmModeBox", 2), 1);
  EXPECT_EQ(tool->amModeBox()->title(), "Renamed");
  // The box keeps its place at (8, 70) and takes the requested size.
  EXPECT_EQ(tool->amModeBox()->geometry(), QRect(8, 70, 250, 90));
  EXPECT_GE(tool->amModeTextView()->y(), 70 + 90);
}

TEST_F(ControlPanel, AnAttributedTitleAndADocumentFromTheCommandFolder) {
  build();
  Program p;
  p.text("go");
  p.text("Big");
  p.text("Sans");
  p.row({0, 18, 1, 0, 0.5});
  // The row's values are read by this test as alignment 0 (left), size 18, then the red, green and
  // blue parts of the colour.
  ASSERT_EQ(p.call("cal_setAmModeButtonTitle_X", 4), 1);
  auto* go = control<AmModeButton>("go");
  EXPECT_EQ(go->text(), "Big");
  EXPECT_EQ(go->textAlignment(), Qt::AlignLeft);
  ASSERT_TRUE(go->titleFont());
  EXPECT_EQ(go->titleFont()->pointSizeF(), 18);
  EXPECT_EQ(go->titleColour(), QColor::fromRgbF(1, 0, 0.5f));

  ASSERT_TRUE(QDir().mkpath(paths::commandScripts()));
  QTextDocument written;
  written.setPlainText(QStringLiteral("line one\nline two"));
  ASSERT_TRUE(writeRtfFile(paths::commandScripts() + QStringLiteral("/help.rtf"), written).ok);
  tool->amModeTextView()->setPlainText(QStringLiteral("old"));
  p.text("missing.rtf");
  ASSERT_EQ(p.call("cal_loadDocToAmModeTextView", 1), 1);
  // A missing file still returns 1 and leaves the view's text as it was.
  EXPECT_EQ(tool->amModeTextView()->toPlainText(), "old");
  p.text("help.rtf");
  ASSERT_EQ(p.call("cal_loadDocToAmModeTextView", 1), 1);
  EXPECT_EQ(tool->amModeTextView()->toPlainText(), "line one\nline two");
  // The cursor ends at the loaded text's end: 8 + 1 + 8 = 17 characters.
  EXPECT_EQ(tool->amModeTextView()->textCursor().position(), 17);

  // A definition file builds the panel it holds.
  QTextDocument definition;
  definition.setPlainText(QStringLiteral("<AmMode>\n<BoxSize> 100 50\n<Button>\n<Name> only\n</Button>\n</AmMode>"));
  ASSERT_TRUE(writeRtfFile(paths::commandScripts() + QStringLiteral("/panel.rtf"), definition).ok);
  p.text("panel.rtf");
  ASSERT_EQ(p.call("cal_buildAmModeObject", 1), 1);
  // The file's panel replaces the one built earlier.
  ASSERT_EQ(tool->entries().size(), 1u);
  EXPECT_EQ(tool->entries()[0].name, "only");

  // One that is not there builds nothing, and says why.
  ResultString.clear();
  p.text("missing.rtf");
  EXPECT_EQ(p.call("cal_buildAmModeObject", 1), 0);
  // The message names the full path and the system's reason.
  EXPECT_EQ(ResultString, "...<Error>...Cannot read \"" +
                              (paths::commandScripts() + "/missing.rtf").toStdString() +
                              "\": No such file or directory\n");
  EXPECT_EQ(tool->entries().size(), 1u);

  // Nor does one that holds no definition: plain text, or a definition without its closing tag.
  for (const char* held : {"just a note", "<AmMode>\n<Button>\n<Name> other\n</Button>"}) {
    QTextDocument note;
    note.setPlainText(QString::fromLatin1(held));
    ASSERT_TRUE(writeRtfFile(paths::commandScripts() + QStringLiteral("/note.rtf"), note).ok);
    ResultString.clear();
    p.text("note.rtf");
    EXPECT_EQ(p.call("cal_buildAmModeObject", 1), 0) << held;
    EXPECT_EQ(ResultString, "...<Error>...\"" + (paths::commandScripts() + "/note.rtf").toStdString() +
                                "\" holds no panel definition\n")
        << held;
    // Each refused file leaves the panel from panel.rtf in place.
    ASSERT_EQ(tool->entries().size(), 1u) << held;
    EXPECT_EQ(tool->entries()[0].name, "only") << held;
  }
}

// A program that builds a panel or runs a control gets the control's program run inside
// itself: it is posted from the program's own thread, after the panel's work on the GUI.
TEST_F(ControlPanel, ProgramsAskedForByAProgramArePostedFromItsThread) {
  // Registered with Delivery::PostingThread, this observer runs on the thread that posts, and
  // records that thread.
  std::vector<std::pair<QString, QThread*>> posted;
  std::mutex m;
  QObject watcher;
  NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("calculationOnEditModule"), &watcher,
      [&](Notification& n) {
        std::lock_guard lock(m);
        posted.emplace_back(n.text.trimmed(), QThread::currentThread());
      },
      Delivery::PostingThread);
  ASSERT_TRUE(QDir().mkpath(paths::commandScripts()));
  QTextDocument definition;
  definition.setPlainText(QString::fromUtf8(kPanel));
  ASSERT_TRUE(writeRtfFile(paths::commandScripts() + QStringLiteral("/panel.rtf"), definition).ok);
  std::atomic<bool> done{false};
  // A worker thread posts the build-with-path and the run request the way a running program's
  // bridge would.
  std::thread worker([&] {
    // As the bridge posts cal_buildAmModeObject("panel.rtf").
    NotificationCenter::defaultCenter().post(QStringLiteral("buildAmModeObjectWithPath"), QStringLiteral("panel.rtf"));
    NotificationCenter::defaultCenter().post(QStringLiteral("cal_runAmModeButton"), QStringLiteral("go"));
    done = true;
  });
  // A failed wait ends the run with the worker still posting: loud, not silent.
  ASSERT_TRUE(becomesTrue([&] { return done.load(); }));
  worker.join();
  std::lock_guard lock(m);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first, "run_init");
  EXPECT_EQ(posted[1].first, "run_go");
  // Both programs were posted from the worker, not from the test's thread.
  EXPECT_NE(posted[0].second, QThread::currentThread());
  EXPECT_NE(posted[1].second, QThread::currentThread());
  // Running "go" from a program leaves the button up.
  EXPECT_FALSE(control<AmModeButton>("go")->isDown());
}

}  // namespace
