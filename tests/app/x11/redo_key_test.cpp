// On X11 Qt's Redo is Ctrl+Shift+Z alone; the memo takes Ctrl+Y for it too, as the same key:
// a short memo's edit is made again, and a long memo's Replace All in steps is made again with
// its layout parked, the caret at the top, as by Ctrl+Shift+Z.

#include <QKeySequence>

#include "app/long_replace_all.h"

namespace {

using namespace app_test;

class RedoKey : public LongReplaceAll {
 protected:
  void undoKey() { QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier); }
  void controlY() { QTest::keyClick(memo(), Qt::Key_Y, Qt::ControlModifier); }
};

TEST_F(RedoKey, ControlYRedoesInTheMemo) {
  // What the test is for: Ctrl+Y is no Redo key of the platform here.
  ASSERT_FALSE(QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  memo()->setFocus();
  setMemo("memo", 4, 4);
  QTest::keyClicks(memo(), "xy");
  ASSERT_EQ(memo()->toPlainText(), "memoxy");
  undoKey();
  ASSERT_EQ(memo()->toPlainText(), "memo");
  controlY();
  EXPECT_EQ(memo()->toPlainText(), "memoxy");
  // Nothing left to redo: it types nothing either.
  controlY();
  EXPECT_EQ(memo()->toPlainText(), "memoxy");
}

TEST_F(RedoKey, ControlYRedoesALongReplaceAllAsTheRedoKeyDoes) {
  QString text, replaced;
  ASSERT_NO_FATAL_FAILURE(replaceAllInALongMemo(text, replaced));

  memo()->setFocus();
  undoKey();
  untilUnheld();
  ASSERT_EQ(memo()->toPlainText(), text);
  controlY();
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  // Still one step: Ctrl+Z takes all of it back again.
  undoKey();
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), text);
}

}  // namespace
