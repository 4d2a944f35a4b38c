// A Replace All in steps in the main memo of the whole window, taken back and made again by the
// keys, the memo's context menu and the Edit menu: each leaves the caret at the top, where the Replace All
// left it, and the memo stays whole.

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

#include "app/desk_tools.h"
#include "app_fixture.h"
#include "tools/text/ui/cal_doc_search.h"

namespace {

using namespace app_test;

class LongReplaceAllUndo : public App {
 protected:
  // A right click in the memo, as the window system gives it, and the menu's entry by its key.
  void contextMenuKey(Qt::Key key) {
    QWidget* viewport = memo()->viewport();
    const QPoint at = viewport->mapTo(&window(), viewport->rect().center());
    QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, at);
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    QTest::keyClick(QApplication::activePopupWidget(), key);
    ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
  }
};

TEST_F(LongReplaceAllUndo, TheCaretStaysAtTheTopThroughUndoAndRedo) {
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
  ASSERT_TRUE(search->replacing());
  ASSERT_TRUE(waitFor([search] { return !search->replacing(); }, 60000));
  QString replaced = text;
  replaced.replace("beta", "gamma");
  ASSERT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(window().statusBar()->currentMessage(), CalDocSearch::replacedMessage(9100, 9100, false));
  EXPECT_EQ(memo()->textCursor().position(), 0);

  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo()->toPlainText(), text);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  contextMenuKey(Qt::Key_U);
  EXPECT_EQ(memo()->toPlainText(), text);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  contextMenuKey(Qt::Key_R);
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  // And the Edit menu's.
  ASSERT_TRUE(memo()->hasFocus());
  clickMenuItem(action("editUndoAction"));
  EXPECT_EQ(memo()->toPlainText(), text);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  clickMenuItem(action("editRedoAction"));
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  // With nothing to take back after a word typed and undone, Redo makes it again.
  QTest::keyClicks(memo(), "xy");
  clickMenuItem(action("editUndoAction"));
  EXPECT_EQ(memo()->toPlainText(), replaced);
  clickMenuItem(action("editRedoAction"));
  EXPECT_EQ(memo()->toPlainText(), "xy" + replaced);
}

}  // namespace
