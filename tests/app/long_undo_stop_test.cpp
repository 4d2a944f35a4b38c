// The undo (and the redo) of a long Replace All, going in turns in the main memo of the whole
// window, stopped halfway by Escape in the memo and by the status line's Stop: the memo is put
// back as it was before the key, the step whole on its stack, so that the next Ctrl+Z and
// Ctrl+Shift+Z give the exact texts, and the step below it is still the one below. An Undo
// chosen meanwhile waits behind it.

#include <functional>

#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>

#include "app/desk_tools.h"
#include "app_fixture.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/parked_edit_step.h"
#include "platform/ui/status_line.h"
#include "tools/text/ui/cal_doc_search.h"

namespace {

using namespace app_test;

class LongUndoStop : public App {
 protected:
  // "xy" typed at the top of 100,000 lines, then a Replace All of their "beta": some tens of
  // Qt's steps, one a span.
  void SetUp() override {
    App::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 100000; ++i) text += QStringLiteral("alpha beta\n");
    memo()->setFocus();
    setMemo(text, 0, 0);
    QTest::keyClicks(memo(), "xy");
    ASSERT_EQ(memo()->toPlainText(), "xy" + text);
    CalDocSearch* search = app->deskTools().docSearch();
    typeShortcut(action("openSearchSheetAction")->shortcut());
    QTest::keyClicks(search->findStringField(), "beta");
    QTest::keyClicks(search->replaceStringField(), "gamma");
    memo()->setFocus();
    typeShortcut(action("replaceAllAction")->shortcut());
    ASSERT_TRUE(waitFor([search] { return !search->replacing(); }, 120000));
    replaced = "xy" + text;
    replaced.replace("beta", "gamma");
    ASSERT_EQ(memo()->toPlainText(), replaced);
    ASSERT_GE(memo()->document()->availableUndoSteps(), 4) << "a Replace All of one span or two";
  }

  pravella::LongMemoMoves* moves() { return pravella::LongMemoMoves::of(memo()); }
  QToolButton* stopButton() { return window().statusBar()->findChild<QToolButton*>("workStopButton"); }
  void untilUnheld() { ASSERT_TRUE(waitFor([this] { return !moves()->walking(); }, 120000)); }

  // `key` typed to the memo, and waited for until it goes in turns with some of Qt's steps done
  // and not all.
  void startInTurns(const std::function<void()>& key) {
    const int before = memo()->document()->availableUndoSteps();
    key();
    ASSERT_TRUE(moves()->walking());
    ASSERT_TRUE(waitFor([&] { return memo()->document()->availableUndoSteps() != before; }, 60000));
    ASSERT_TRUE(moves()->walking()) << "all of it went in before a Stop could come";
  }

  QString text, replaced;
};

TEST_F(LongUndoStop, EscapeDuringTheUndoLeavesTheMemoAsBeforeAndTheStepWhole) {
  const int steps = memo()->document()->availableUndoSteps();
  startInTurns([this] { QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier); });
  EXPECT_TRUE(shown(stopButton()));
  QTest::keyClick(memo(), Qt::Key_Escape);
  // The Stop has nothing more to stop while what was undone goes again.
  EXPECT_FALSE(shown(stopButton()));
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->document()->availableUndoSteps(), steps);
  EXPECT_FALSE(memo()->document()->isRedoAvailable());
  EXPECT_EQ(window().statusBar()->currentMessage(), pravella::ParkedEditStep::stoppedMessage(true));
  EXPECT_FALSE(shown(stopButton()));
  // Escape stopped; it ran nothing in the memo afterwards.
  EXPECT_FALSE(memo()->isRunning());
  // The Replace All is still one step, then the word below it.
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), "xy" + text);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), text);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), "xy" + text);
}

TEST_F(LongUndoStop, TheStatusLinesStopDuringTheRedoLeavesTheMemoAsBeforeAndTheStepWhole) {
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  ASSERT_EQ(memo()->toPlainText(), "xy" + text);
  const int steps = memo()->document()->availableUndoSteps();
  startInTurns([this] { QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
  ASSERT_TRUE(shown(stopButton()));
  QTest::mouseClick(stopButton(), Qt::LeftButton, {}, stopButton()->rect().center());
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), "xy" + text);
  EXPECT_EQ(memo()->document()->availableUndoSteps(), steps);
  EXPECT_EQ(window().statusBar()->currentMessage(), pravella::ParkedEditStep::stoppedMessage(false));
  EXPECT_TRUE(memo()->hasFocus());
  // Made again whole, and taken back whole.
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_FALSE(memo()->document()->isRedoAvailable());
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), "xy" + text);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), text);
}

// An Undo chosen from the Edit menu while the undo of a long Replace All still goes in turns
// waits behind it, as its key would: the step below (a word typed before it) is taken back after.
// That word redone, the Replace All is redone whole again, not one span of it.
TEST_F(LongUndoStop, AnUndoChosenFromTheMenuDuringOneInTurnsFollowsIt) {
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(moves()->walking());
  bool chosenDuringIt = false;
  QObject::connect(action("editUndoAction"), &QAction::triggered, memo(),
                   [&] { chosenDuringIt = moves()->walking(); });
  clickMenuItem(action("editUndoAction"));
  ASSERT_TRUE(chosenDuringIt);
  untilUnheld();
  ASSERT_TRUE(waitFor([&] { return memo()->toPlainText() == text; }));
  // Nothing more was taken back, and the Replace All comes back whole after the word.
  EXPECT_FALSE(memo()->document()->isUndoAvailable());
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
}

// Keys typed while the undo goes in turns, Escape among them: the undo is put back, then they
// go in, in order, the Ctrl+Z after the Escape taking the whole step back again.
TEST_F(LongUndoStop, KeysTypedAroundTheEscapeGoInAfterThePutBack) {
  startInTurns([this] { QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier); });
  QTest::keyClick(memo(), Qt::Key_Escape);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), "xy" + text);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
}

// Escape pressed twice, quickly, to stop a long Replace All: the first stops it, the second
// (once it has stopped) runs nothing in the memo.
TEST_F(LongUndoStop, EscapeTwiceStopsAReplaceAllAndRunsNothing) {
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  ASSERT_EQ(memo()->toPlainText(), "xy" + text);
  CalDocSearch* search = app->deskTools().docSearch();
  typeShortcut(action("replaceAllAction")->shortcut());
  ASSERT_TRUE(search->replacing());
  QTest::keyClick(memo(), Qt::Key_Escape);
  EXPECT_FALSE(search->replacing());
  QTest::keyClick(memo(), Qt::Key_Escape);
  untilUnheld();
  EXPECT_FALSE(memo()->isRunning());
  EXPECT_FALSE(memo()->toPlainText().contains(".NO.") || memo()->toPlainText().contains(".OK."))
      << memo()->toPlainText().left(200).toStdString();
}

}  // namespace
