// A Replace All in steps in the main memo of the whole window, taken back and made again by the
// keys, the memo's context menu and the Edit menu: each leaves the caret at the top, where the Replace All
// left it, and the memo stays whole.

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

#include "app/desk_tools.h"
#include "editors/ui/long_memo_layout.h"
#include "app_fixture.h"
#include "long_replace_all.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/tall_document_read.h"
#include "platform/rich_text_file.h"
#include "unsaved_edits.h"
#include "tools/text/ui/cal_doc_search.h"

namespace {

using namespace app_test;

class LongReplaceAllUndo : public LongReplaceAll {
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
  QString text, replaced;
  ASSERT_NO_FATAL_FAILURE(replaceAllInALongMemo(text, replaced));

  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), text);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  contextMenuKey(Qt::Key_U);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), text);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  contextMenuKey(Qt::Key_R);
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  // And the Edit menu's.
  ASSERT_TRUE(memo()->hasFocus());
  clickMenuItem(action("editUndoAction"));
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), text);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  clickMenuItem(action("editRedoAction"));
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  EXPECT_EQ(memo()->textCursor().position(), 0);
  // With nothing to take back after a word typed and undone, Redo makes it again.
  QTest::keyClicks(memo(), "xy");
  clickMenuItem(action("editUndoAction"));
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), replaced);
  clickMenuItem(action("editRedoAction"));
  untilUnheld();
  EXPECT_EQ(memo()->toPlainText(), "xy" + replaced);
}

// The memo sheet's own text, 930,000 characters as rich text, read in from its file by the start
// (aside, then built in steps): the redo of a Replace All on it, by its keys and by the Edit
// menu, leaves the caret at the top as the Replace All and its undo did, a key typed and undone
// before them or not.
class LongReplaceAllUndoOfARead : public LongReplaceAllUndo {
 protected:
  void SetUp() override {}
};

TEST_F(LongReplaceAllUndoOfARead, TheRedoOnTheMemoSheetReadFromItsFileLeavesTheCaretAtTheTop) {
  const QString line = "ab oooooo oooooo oooooo oooooo";
  ASSERT_TRUE(QDir().mkpath(sheetFile()));
  {
    QFile file(sheetFile() + "/TXT.rtf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24\n";
    for (int i = 0; i < 30000; ++i) rtf += line.toLatin1() + "\\par\n";
    rtf += "}";
    file.write(rtf);
  }
  App::SetUp();
  QTextEdit* sheet = calendar().memoSheet()->toggleMemoField();
  ASSERT_TRUE(waitFor([] { return pravella::asideReadsGoing() == 0 && pravella::asideFillsGoing() == 0; }, 120000));
  const QString text = (line + "\n").repeated(30000);
  ASSERT_TRUE(sheet->toPlainText().startsWith(text));
  const QString before = sheet->toPlainText();
  CalDocSearch* search = app->deskTools().docSearch();
  search->findStringField()->setText("o");
  search->replaceStringField()->setText("Q");
  clickMenuItem(action("toggleMemoSheetAction"));
  ASSERT_TRUE(waitFor([sheet] { return sheet->isVisible(); }));
  QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_TRUE(sheet->hasFocus());
  typeShortcut(action("replaceAllAction")->shortcut());
  ASSERT_TRUE(waitFor([search] { return !search->replacing(); }, 120000));
  QString replaced = before;
  replaced.replace("o", "Q");
  ASSERT_EQ(sheet->toPlainText(), replaced);
  EXPECT_EQ(sheet->textCursor().position(), 0);
  const auto unheld = [sheet] { return !pravella::LongMemoMoves::of(sheet)->walking(); };
  // A key typed on it and undone first.
  QTest::keyClick(sheet, Qt::Key_X);
  QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(sheet->toPlainText(), replaced);
  // By the keys, then by the Edit menu: each all of it, the caret at the top.
  const std::function<void()> ways[][2] = {
      {[&] { QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier); },
       [&] { QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
      {[&] { clickMenuItem(action("editUndoAction")); }, [&] { clickMenuItem(action("editRedoAction")); }},
  };
  for (const auto& way : ways)
    for (int redo = 0; redo < 2; ++redo) {
      way[redo]();
      ASSERT_TRUE(waitFor(unheld, 60000));
      ASSERT_EQ(sheet->toPlainText(), redo ? replaced : before);
      EXPECT_EQ(sheet->textCursor().position(), 0);
    }

  // Undone back to the text as read, the sheet holds no change; saved with the Replace All in,
  // and undone then, it is changed again and its save writes the text as it was.
  clickMenuItem(action("editUndoAction"));
  ASSERT_TRUE(waitFor(unheld, 60000));
  ASSERT_EQ(sheet->toPlainText(), before);
  EXPECT_FALSE(sheet->document()->isModified());
  QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitFor(unheld, 60000));
  EXPECT_TRUE(sheet->document()->isModified());
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([] { return pravella::plainTextOfRichTextFile(sheetFile()).startsWith("ab QQQQQQ"); }, 60000));
  EXPECT_FALSE(sheet->document()->isModified());
  QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitFor(unheld, 60000));
  ASSERT_EQ(sheet->toPlainText(), before);
  EXPECT_TRUE(sheet->document()->isModified());
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([] { return pravella::plainTextOfRichTextFile(sheetFile()).startsWith("ab oooooo"); }, 60000));
  EXPECT_EQ(pravella::plainTextOfRichTextFile(sheetFile()).trimmed(), before.trimmed());

  // A save typed while the undo still goes in turns writes all of it taken back, never a text
  // half undone.
  QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitFor(unheld, 60000));
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([] { return pravella::plainTextOfRichTextFile(sheetFile()).startsWith("ab QQQQQQ"); }, 60000));
  QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(pravella::LongMemoMoves::of(sheet)->walking());
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([] { return !pravella::plainTextOfRichTextFile(sheetFile()).startsWith("ab QQQQQQ"); }, 60000));
  EXPECT_EQ(pravella::plainTextOfRichTextFile(sheetFile()).trimmed(), before.trimmed());
  ASSERT_TRUE(waitFor(unheld, 60000));
  EXPECT_EQ(sheet->toPlainText(), before);
  EXPECT_FALSE(sheet->document()->isModified());
}

}  // namespace
