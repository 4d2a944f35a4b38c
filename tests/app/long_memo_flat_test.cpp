// A long memo of paragraphs only is laid out by paragraph (flat_text_layout.h): Ctrl+End goes
// there at once, without a walk down the memo, and a key at its top lays out its own paragraph,
// not the 200,000 below; lists keep it; a table put in gives it Qt's layout back, whose walk to
// the end applies again, and the table gone again (its paste undone, or one read in deleted)
// gives it the flat layout. Each case runs in a process of
// its own; the saved memo is read here afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/flat_text_layout.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "long_memo_child.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"

namespace {

using namespace app_test;

constexpr int kLines = 200000;
const QString kWord = QStringLiteral("typed");

QString linesOfText() { return QStringLiteral(" q\n").repeated(kLines - 1) + QStringLiteral(" q"); }

pravella::FlatTextLayout* flatLayoutOf(mainTextView* memo) {
  return dynamic_cast<pravella::FlatTextLayout*>(memo->document()->documentLayout());
}

bool caretShownAtTheEnd(mainTextView* memo) {
  return memo->textCursor().atEnd() && memo->viewport()->rect().contains(memo->cursorRect());
}

[[noreturn]] void endThenTopThenEnd() {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(linesOfText());
  mainTextView* memo = application->window().documentView();
  QStatusBar* status = application->window().statusBar();
  pravella::FlatTextLayout* flat = flatLayoutOf(memo);
  if (!flat) std::_Exit(5);
  memo->setFocus();
  // At the end at once, the word typed there.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (status->currentMessage() == pravella::LongMemoMoves::walkingMessage()) std::_Exit(6);
  if (!caretShownAtTheEnd(memo)) std::_Exit(7);
  QTest::keyClicks(memo, kWord);
  if (!memo->document()->lastBlock().text().endsWith(kWord)) std::_Exit(8);
  // Laid out whole, the end is still in view.
  if (!pravella::test::becomesTrue([flat] { return flat->laidOutWhole(); }, 120000)) std::_Exit(9);
  QApplication::processEvents();
  if (!memo->viewport()->rect().contains(memo->cursorRect())) std::_Exit(10);
  // At the top, a key lays out its own paragraph and those in view.
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QApplication::processEvents();
  flat->takeWork();
  QTest::keyClicks(memo, kWord);
  QApplication::processEvents();
  const pravella::FlatTextLayout::Work work = flat->takeWork();
  if (work.laidOut > 10 * kWord.size() || work.placed > 1000) std::_Exit(11);
  if (!memo->document()->firstBlock().text().startsWith(kWord)) std::_Exit(12);
  // And back at the end, again at once.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (!caretShownAtTheEnd(memo)) std::_Exit(13);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(LongMemoLaidOutByParagraph, CtrlEndGoesThereAtOnceAndAKeyAtTheTopLaysOutItsOwnParagraph) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(endThenTopThenEnd(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  EXPECT_TRUE(saved.toPlainText() == kWord + linesOfText() + kWord) << "saved " << saved.toPlainText().size();
}

[[noreturn]] void tableThenEnd() {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(linesOfText());
  mainTextView* memo = application->window().documentView();
  if (!flatLayoutOf(memo)) std::_Exit(5);
  memo->setFocus();
  memo->textCursor().insertTable(2, 2);
  // Qt's layout takes over on the next turn, lazily from the top.
  if (!pravella::test::becomesTrue([memo] { return !flatLayoutOf(memo); }, 60000)) std::_Exit(6);
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, kWord);
  if (!pravella::test::becomesTrue([memo] { return memo->document()->lastBlock().text().endsWith(kWord); },
                                   120000))
    std::_Exit(7);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(LongMemoLaidOutByParagraph, ATablePutInGivesItQtsLayoutAndCtrlEndStillGoesThere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(tableThenEnd(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  EXPECT_TRUE(saved.toPlainText().endsWith(QStringLiteral(" q") + kWord));
}

// A table pasted into a long memo gives it Qt's layout; the paste undone, with no table left,
// the flat layout comes back without the memo being read in again (again after a redo and an
// undo, the caret in view), and typing goes on in it. Pasted at the top or at the end.
[[noreturn]] void tablePastedThenUndone(bool atTheEnd) {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(linesOfText());
  mainTextView* memo = application->window().documentView();
  if (!flatLayoutOf(memo)) std::_Exit(5);
  memo->setFocus();
  QTest::keyClick(memo, atTheEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
  auto* pasted = new QMimeData;
  pasted->setHtml(QStringLiteral("<table border=1><tr><td>cell one</td><td>cell two</td></tr></table>"));
  QGuiApplication::clipboard()->setMimeData(pasted);
  QTest::keySequence(memo, QKeySequence::Paste);
  if (memo->document()->rootFrame()->childFrames().isEmpty()) std::_Exit(6);
  if (!pravella::test::becomesTrue([memo] { return !flatLayoutOf(memo); }, 60000)) std::_Exit(7);
  // Qt's layout starts from the top; the caret is shown again, where the table went in.
  if (!pravella::test::becomesTrue([memo] { return memo->viewport()->rect().contains(memo->cursorRect()); },
                                   120000))
    std::_Exit(18);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  if (!memo->document()->rootFrame()->childFrames().isEmpty() ||
      memo->toPlainText().contains(QStringLiteral("cell")))
    std::_Exit(8);
  if (!pravella::test::becomesTrue([memo] { return flatLayoutOf(memo) != nullptr; }, 60000)) std::_Exit(9);
  // Redone, the table is back and so is Qt's layout; undone again, the flat layout.
  QTest::keySequence(memo, QKeySequence::Redo);
  if (memo->document()->rootFrame()->childFrames().isEmpty()) std::_Exit(14);
  if (!pravella::test::becomesTrue([memo] { return !flatLayoutOf(memo); }, 60000)) std::_Exit(15);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  if (!pravella::test::becomesTrue([memo] { return flatLayoutOf(memo) != nullptr; }, 60000)) std::_Exit(16);
  if (!memo->viewport()->rect().contains(memo->cursorRect())) std::_Exit(17);
  // Typed at the top and at the end, laid out by paragraph again.
  pravella::FlatTextLayout* flat = flatLayoutOf(memo);
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(memo, kWord);
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (!caretShownAtTheEnd(memo)) std::_Exit(10);
  QTest::keyClicks(memo, kWord);
  if (flatLayoutOf(memo) != flat) std::_Exit(11);
  if (!memo->document()->lastBlock().text().endsWith(kWord)) std::_Exit(12);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

// The saved memo of either case: the two words typed, no table.
void expectSavedWithoutTheTable() {
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  EXPECT_TRUE(saved.toPlainText() == kWord + linesOfText() + kWord) << "saved " << saved.toPlainText().size();
  EXPECT_TRUE(saved.rootFrame()->childFrames().isEmpty());
}

TEST(LongMemoLaidOutByParagraph, ATablePastedAtTheTopAndUndoneGivesTheFlatLayoutBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(tablePastedThenUndone(false), testing::ExitedWithCode(0), "");
  forgetChildHome();
  expectSavedWithoutTheTable();
}

TEST(LongMemoLaidOutByParagraph, ATablePastedAtTheEndAndUndoneGivesTheFlatLayoutBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(tablePastedThenUndone(true), testing::ExitedWithCode(0), "");
  forgetChildHome();
  expectSavedWithoutTheTable();
}

// A long memo read in with a table at its top has Qt's layout; the table deleted, the flat one.
[[noreturn]] void tableReadInThenDeleted() {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("title"));
  cursor.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(linesOfText());
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(document);
  mainTextView* memo = application->window().documentView();
  if (flatLayoutOf(memo) || memo->document()->rootFrame()->childFrames().isEmpty()) std::_Exit(5);
  memo->setFocus();
  // From the end of the title over the table to the start of the first line.
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_End);
  for (int i = 0; i < 3 && !memo->document()->rootFrame()->childFrames().isEmpty(); ++i) {
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
    QTextCursor selected = memo->textCursor();
    if (!selected.selectedText().contains(QStringLiteral("cell"))) continue;
    QTest::keyClick(memo, Qt::Key_Delete);
  }
  if (!memo->document()->rootFrame()->childFrames().isEmpty() ||
      memo->toPlainText().contains(QStringLiteral("cell")))
    std::_Exit(6);
  if (!pravella::test::becomesTrue([memo] { return flatLayoutOf(memo) != nullptr; }, 60000)) std::_Exit(7);
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (!caretShownAtTheEnd(memo)) std::_Exit(8);
  QTest::keyClicks(memo, kWord);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(LongMemoLaidOutByParagraph, ALongMemoReadInWithATableGetsTheFlatLayoutOnceItIsDeleted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(tableReadInThenDeleted(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("title q\n"))) << text.left(30).toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("cell")));
  EXPECT_TRUE(text.endsWith(QStringLiteral(" q") + kWord));
  EXPECT_TRUE(saved.rootFrame()->childFrames().isEmpty());
}

// A long memo read in with a numbered list keeps the flat layout, and so do a bulleted list
// pasted at its top, the paste undone, a word typed into an item (laying out its own
// paragraphs) and the read-in list deleted; a table put in afterwards still gives it Qt's layout.
[[noreturn]] void listsInAndOut() {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("title"));
  QTextList* list = nullptr;
  for (const char* item : {"item A", "item B", "item C"}) {
    cursor.insertBlock();
    cursor.insertText(QString::fromLatin1(item));
    if (list)
      list->add(cursor.block());
    else
      list = cursor.createList(QTextListFormat::ListDecimal);
  }
  cursor.insertBlock(QTextBlockFormat());
  cursor.insertText(linesOfText());
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(document);
  mainTextView* memo = application->window().documentView();
  pravella::FlatTextLayout* flat = flatLayoutOf(memo);
  if (!flat) std::_Exit(5);
  if (!memo->document()->findBlockByNumber(2).textList()) std::_Exit(6);
  memo->setFocus();
  auto stillFlat = [memo, flat] {
    QApplication::processEvents();  // where flatnessLost would be told
    QApplication::processEvents();
    return flatLayoutOf(memo) == flat;
  };
  if (!pravella::test::becomesTrue([flat] { return flat->laidOutWhole(); }, 120000)) std::_Exit(16);
  // A list pasted at the top, then undone: their own paragraphs laid out, not those below.
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QApplication::processEvents();
  flat->takeWork();
  auto* pasted = new QMimeData;
  pasted->setHtml(QStringLiteral("<ul><li>pasted one</li><li>pasted two</li></ul>"));
  QGuiApplication::clipboard()->setMimeData(pasted);
  QTest::keySequence(memo, QKeySequence::Paste);
  const QTextBlock first = memo->document()->firstBlock();
  if (!first.text().startsWith(QStringLiteral("pasted one")) || !first.textList()) std::_Exit(7);
  if (!stillFlat()) std::_Exit(8);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  if (memo->toPlainText().contains(QStringLiteral("pasted"))) std::_Exit(9);
  if (!stillFlat()) std::_Exit(10);
  if (flat->takeWork().laidOut > 1000) std::_Exit(17);
  // A word typed into the second item lays out its own paragraph and those in view.
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_End);
  QApplication::processEvents();
  flat->takeWork();
  QTest::keyClicks(memo, kWord);
  QApplication::processEvents();
  const pravella::FlatTextLayout::Work work = flat->takeWork();
  if (work.laidOut > 10 * kWord.size() || work.placed > 1000) std::_Exit(11);
  if (memo->document()->findBlockByNumber(2).text() != QStringLiteral("item B") + kWord) std::_Exit(12);
  // The read-in list deleted.
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Down);
  for (int i = 0; i < 3; ++i) QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_Delete);
  if (memo->toPlainText().contains(QStringLiteral("item"))) std::_Exit(13);
  if (!stillFlat()) std::_Exit(14);
  // A table: Qt's layout.
  memo->textCursor().insertTable(2, 2);
  if (!pravella::test::becomesTrue([memo] { return !flatLayoutOf(memo); }, 60000)) std::_Exit(15);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(LongMemoLaidOutByParagraph, ListsReadInPastedUndoneAndDeletedKeepItATableDoesNot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(listsInAndOut(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("title\n"))) << text.left(40).toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("item")));
  EXPECT_FALSE(text.contains(QStringLiteral("pasted")));
  EXPECT_TRUE(text.endsWith(linesOfText().right(20)));
}

// The scroll bar's thumb dragged far down just after the memo is read in, while the paragraphs
// above are still measured: the view stays on its lines as they are laid out, and a click and
// a word typed land on the line shown under the mouse.
[[noreturn]] void dragThenClick() {
  // In a font of its own, not the memo's: the heights first estimated are some way off.
  QString text;
  for (int i = 1; i <= 300000; ++i)
    text += QStringLiteral("Line %1 the quick brown fox jumps over\n").arg(i, 6, 10, QLatin1Char('0'));
  QTextDocument document;
  QTextCharFormat courier;
  courier.setFontFamilies({QStringLiteral("Courier")});
  courier.setFontPointSize(10);
  QTextCursor(&document).insertText(text, courier);
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(document);
  mainTextView* memo = application->window().documentView();
  pravella::FlatTextLayout* flat = flatLayoutOf(memo);
  if (!flat) std::_Exit(5);
  QApplication::processEvents();
  if (flat->laidOutWhole()) std::_Exit(6);
  QScrollBar* bar = memo->verticalScrollBar();
  const QPoint thumb(bar->width() / 2, bar->width() + 3);
  const QPoint far(thumb.x(), bar->height() * 6 / 10);
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QTest::mouseMove(bar, far);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, far);
  QApplication::processEvents();
  const QPoint middle = memo->viewport()->rect().center();
  const int shown = memo->cursorForPosition(middle).blockNumber();
  if (shown < 100000) std::_Exit(7);
  for (int step = 0; step < 20 && !flat->laidOutWhole(); ++step) {
    flat->takeWork();
    if (!pravella::test::becomesTrue([flat] { return flat->takeWork().laidOut > 0 || flat->laidOutWhole(); }, 60000))
      std::_Exit(8);
    QApplication::processEvents();
    const int now = memo->cursorForPosition(middle).blockNumber();
    if (std::abs(now - shown) > 3) {
      std::fprintf(stderr, "step %d: shown %d now %d\n", step, shown, now);
      std::_Exit(9);
    }
  }
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, middle);
  QTest::keyClicks(memo, kWord);
  const QTextBlock typedInto = memo->textCursor().block();
  if (std::abs(typedInto.blockNumber() - shown) > 3 || !typedInto.text().contains(kWord)) {
    std::fprintf(stderr, "shown %d, typed into %d\n", shown, typedInto.blockNumber());
    std::_Exit(10);
  }
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(LongMemoLaidOutByParagraph, AViewDraggedFarDownStaysOnItsLinesAndAClickLandsOnTheLineShown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(dragThenClick(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  EXPECT_EQ(saved.toPlainText().count(kWord), 1);
}

}  // namespace
