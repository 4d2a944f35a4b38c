// Keys and commands that must answer wherever the user gives them: Save and Quit in the To Do
// window, Picture Size with no picture at the caret, and a text file a program asks for.

#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>

#include "app_fixture.h"
#include "tools/bookmarks/ui/cal_todo.h"

namespace {

using namespace app_test;

// Fixture for the tests below: it reads the main window's status line and reads a file back as
// plain text, so the tests can compare both against what was typed.
class OtherWindows : public App {
 protected:
  QString statusLine() { return window().statusBar()->currentMessage(); }
  // The file is read into a scratch document; a file that cannot be read gives "(unreadable)", so
  // a failed read shows up in the expectation instead of looking like an empty file.
  static QString textOf(const QString& path) {
    QTextDocument doc;
    return pravella::readRichTextFile(path, doc) ? doc.toPlainText() : QStringLiteral("(unreadable)");
  }
};

TEST_F(OtherWindows, SaveAndQuitWorkInTheToDoWindow) {
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("shown memo words"));
  window().editingDiaryFileName()->setText(QStringLiteral("Shown"));
  clickMenuItem(menuEntry({"&Tools", "&To Do"}));
  // The To Do window is opened from the menu and then found among the top-level widgets by its
  // object name; if more than one carries that name, the last one listed is kept.
  QWidget* toDo = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("toDoWindow")) toDo = w;
  ASSERT_TRUE(shown(toDo));
  toDo->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(toDo));
  auto* list = toDo->findChild<QTextEdit*>(QStringLiteral("toDoMemoView"));
  ASSERT_NE(list, nullptr);
  list->setFocus();
  QTest::keyClicks(list, QStringLiteral("buy milk"));

  // Save is given to the To Do view rather than the memo, and it must write the To Do file and
  // clear that window's modified mark; the memo's own file, read back below, still holds the words
  // typed into it.
  QTest::keySequence(list, QKeySequence::Save);
  EXPECT_TRUE(textOf(CalToDo::memoFile()).contains(QStringLiteral("buy milk")))
      << s(textOf(CalToDo::memoFile()));
  EXPECT_FALSE(toDo->isWindowModified());
  const QString shownPath = calendar().nowDisplayedDocument();
  ASSERT_FALSE(shownPath.isEmpty());
  EXPECT_EQ(s(textOf(shownPath)), "shown memo words");

  // Starting from zero quits, the single Ctrl+Q must trigger the quit action once and raise the
  // count to exactly one.
  ASSERT_EQ(terminations, 0);
  QSignalSpy spy(action("quitAction"), &QAction::triggered);
  QTest::keyClick(list, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(terminations, 1);
}

TEST_F(OtherWindows, PictureSizeWithNoPictureAtTheCaretSaysWhy) {
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("no picture here"));
  // The status line starts empty, so the message checked afterwards can only come from the Picture
  // Size command.
  ASSERT_EQ(statusLine(), "");
  clickMenuItem(menuEntry({"&Tools", "Picture Si&ze", "50"}));
  EXPECT_TRUE(statusLine().startsWith("Picture Size: no picture at the caret")) << s(statusLine());
  EXPECT_EQ(s(memo()->toPlainText()), "no picture here");
}

class LoadText : public OtherWindows {
 protected:
  // The file panel is answered here, once the program's result is in.
  LoadText() { closesDialogsItself = true; }
};

TEST_F(LoadText, TheFileGoesInBehindTheOutputOfTheProgramThatAskedForIt) {
  const QString file = pravella::test::home() + QStringLiteral("/note.txt");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("FILE TEXT");
  out.close();
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("cal_loadText(0);"));
  // Enter on the keypad runs the line as a program; its ".OK." comes in first, and only then does
  // the file panel open.
  QTest::keyClick(memo(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(waitFor([this] { return memo()->toPlainText().contains(QStringLiteral(".OK.")); }))
      << s(memo()->toPlainText());
  ASSERT_TRUE(memo()->textCursor().hasSelection());  // the result stands selected
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(waitFor([&] {
    panel = window().findChild<QFileDialog*>();
    return panel && panel->isVisible();
  }));
  // The path goes into the panel's name field, found by its object name, and Return accepts it.
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(file);
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(waitFor([this] { return memo()->toPlainText().contains(QStringLiteral("FILE TEXT")); }));
  // The file's text goes in on its own line after ".OK.", leaving three lines: the program, its
  // result and the file text.
  EXPECT_EQ(s(memo()->toPlainText()), "cal_loadText(0);\n.OK.\nFILE TEXT");
}

}  // namespace
