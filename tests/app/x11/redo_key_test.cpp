// On X11 Qt's Redo is Ctrl+Shift+Z alone; the memo takes Ctrl+Y for it too, as the same key:
// a short memo's edit is made again, and a long memo's Replace All in steps is made again with
// its layout parked, the caret at the top, as by Ctrl+Shift+Z.

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

#include "app/app_fixture.h"
#include "app/desk_tools.h"
#include "editors/ui/long_memo_layout.h"
#include "tools/text/ui/cal_doc_search.h"

namespace {

using namespace app_test;

class RedoKey : public App {
 protected:
  void undoKey() { QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier); }
  void controlY() { QTest::keyClick(memo(), Qt::Key_Y, Qt::ControlModifier); }
  // The undo or redo of a Replace All made in spans goes in turns, the memo's input held.
  void untilUnheld() {
    ASSERT_TRUE(waitFor([this] { return !pravella::LongMemoMoves::of(memo())->walking(); }, 60000));
  }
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
  CalDocSearch* search = app->deskTools().docSearch();
  QString text;
  for (int i = 0; i < 9100; ++i) text += QStringLiteral("alpha beta\n");
  memo()->setFocus();
  setMemo(text, 0, 0);
  typeShortcut(action("openSearchSheetAction")->shortcut());
  QTest::keyClicks(search->findStringField(), "beta");
  QTest::keyClicks(search->replaceStringField(), "gamma");
  QPushButton* replaceAll = nullptr;
  for (QPushButton* b : search->panel()->findChildren<QPushButton*>())
    if (b->text() == "Replace All") replaceAll = b;
  ASSERT_NE(replaceAll, nullptr);
  QTest::mouseClick(replaceAll, Qt::LeftButton);
  ASSERT_TRUE(waitFor([search] { return !search->replacing(); }, 60000));
  QString replaced = text;
  replaced.replace("beta", "gamma");
  ASSERT_EQ(memo()->toPlainText(), replaced);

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
