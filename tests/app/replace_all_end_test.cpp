// Replace All on a long memo (300,000 lines, a match on each) clicked in the find panel, a click
// on the memo's third line and a word typed while the matches go in, and SIGTERM before they
// are all in: the end stops it where it is, as Stop does, the word goes in after it where the
// click put the caret, the memo is saved with both, and the status is 0. And the same during
// its undo (Ctrl+Z, which goes in turns): the end takes all of it back, never a part, the word
// goes in after it at the top. And the same once that undo is stopped (Escape): the end, or a
// save (Ctrl+S) before it, while what it undid goes again, keeps the Replace All whole, never a
// part undone. Each case runs in a process of its own; the saved memo is read here.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/application.h"
#include "app/desk_tools.h"
#include "child_app.h"
#include "long_memo_child.h"
#include "diary/ui/main_window.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"
#include "tools/text/ui/cal_doc_search.h"

namespace {

using namespace app_test;

constexpr int kLines = 300000;
const QString kWord = QStringLiteral("typedword");

QString longText() { return QStringLiteral(" q\n").repeated(kLines - 1) + QStringLiteral(" q"); }

// The find panel shown with "q" to be replaced by "r", the memo focused: its Replace All button.
QPushButton* replaceAllOfQ(pravella::Application& application) {
  CalDocSearch* search = application.deskTools().docSearch();
  search->showPanel();
  search->findStringField()->setText(QStringLiteral("q"));
  search->replaceStringField()->setText(QStringLiteral("r"));
  application.window().documentView()->setFocus();
  for (QPushButton* b : search->panel()->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Replace All")) return b;
  std::_Exit(5);
}

// The application started on the long memo, its find panel set to replace "q" by "r".
struct OnALongMemo {
  std::unique_ptr<pravella::Application> application = startOnALongMemo(longText());
  mainTextView* memo = application->window().documentView();
  CalDocSearch* search = application->deskTools().docSearch();
  QPushButton* replaceAll = replaceAllOfQ(*application);

  void clickReplaceAll() const { QTest::mouseClick(replaceAll, Qt::LeftButton, {}, replaceAll->rect().center()); }
  // The Replace All clicked and gone in whole, the memo focused.
  void replaceAllWhole() const {
    clickReplaceAll();
    if (!pravella::test::becomesTrue([&] { return !search->replacing(); }, 300000)) std::_Exit(6);
    memo->setFocus();
  }
  // The end by a signal, with the application's status.
  [[noreturn]] void end() const {
    ::alarm(600);
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  }
};

[[noreturn]] void replaceTypeAndEnd() {
  const OnALongMemo on;
  // The start of the third line, as the memo shows it before the replace.
  const QTextCursor third(on.memo->document()->findBlockByNumber(2));
  const QPoint click = on.memo->cursorRect(third).center() + QPoint(1, 0);
  on.clickReplaceAll();
  if (!on.search->replacing()) std::_Exit(6);
  QTest::mouseClick(on.memo->viewport(), Qt::LeftButton, {}, click);
  QTest::keyClicks(on.memo, kWord);
  // Some matches in and not all: on a quick machine it may be done already, which is fine too.
  if (!pravella::test::becomesTrue(
          [&] { return on.search->progressBar()->value() > 0 || !on.search->replacing(); }, 120000))
    std::_Exit(7);
  on.end();
}

[[noreturn]] void replaceUndoTypeAndEnd() {
  const OnALongMemo on;
  on.replaceAllWhole();
  QTest::keyClick(on.memo, Qt::Key_Z, Qt::ControlModifier);
  // It goes in turns, the memo's input held.
  if (!pravella::LongMemoMoves::of(on.memo)->walking()) std::_Exit(7);
  QTest::keyClicks(on.memo, kWord);
  on.end();
}

// The undo stopped by Escape once some of it went and not all, a word typed, and the end (a
// save typed first, with `save`) while what was undone goes again.
[[noreturn]] void replaceUndoStopAndEnd(bool save) {
  const OnALongMemo on;
  on.replaceAllWhole();
  QTextDocument* doc = on.memo->document();
  const int steps = doc->availableUndoSteps();
  QTest::keyClick(on.memo, Qt::Key_Z, Qt::ControlModifier);
  if (!pravella::test::becomesTrue([&] { return doc->availableUndoSteps() != steps; }, 120000)) std::_Exit(7);
  if (!pravella::LongMemoMoves::of(on.memo)->walking()) std::_Exit(8);
  QTest::keyClick(on.memo, Qt::Key_Escape);
  QTest::keyClicks(on.memo, kWord);
  if (save) QTest::keyClick(on.memo, Qt::Key_S, Qt::ControlModifier);
  on.end();
}

// Ctrl+End and a word typed while the matches go in (held behind them), then a save: the save
// takes the word, though the move to the end has to walk the memo, laid out again after the
// Replace All, before it; the end after it keeps it too.
[[noreturn]] void replaceMoveTypeAndSave() {
  const OnALongMemo on;
  on.clickReplaceAll();
  if (!on.search->replacing()) std::_Exit(6);
  on.memo->setFocus();
  QTest::keyClick(on.memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(on.memo, kWord);
  if (!pravella::LongMemoMoves::of(on.memo)->walking()) std::_Exit(7);
  QTest::keyClick(on.memo, Qt::Key_S, Qt::ControlModifier);
  QTextDocument saved;
  if (!pravella::readRichTextFile(longMemoPath(), saved)) std::_Exit(8);
  if (!saved.toPlainText().endsWith(kWord)) std::_Exit(9);
  on.end();
}

TEST(ReplaceAllEnd, ASaveDuringItTakesTheWordTypedBehindAMoveToTheEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(replaceMoveTypeAndSave(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text.endsWith(kWord)) << text.right(40).toStdString();
  EXPECT_EQ(text.size(), longText().size() + kWord.size());
}

// Each in a home of its own: a second start in the same home is another case.
void expectStoppedUndoKeptWhole(bool save) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(replaceUndoStopAndEnd(save), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QString replaced = longText();
  replaced.replace(QLatin1Char('q'), QLatin1Char('r'));
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text == kWord + replaced) << text.left(40).toStdString() << " ... "
                                        << text.count(QStringLiteral(" q")) << " lines undone";
}

TEST(ReplaceAllEnd, TheEndAfterItsUndoIsStoppedKeepsItWholeAndTheWordTyped) { expectStoppedUndoKeptWhole(false); }

TEST(ReplaceAllEnd, ASaveAfterItsUndoIsStoppedKeepsItWholeAndTheWordTyped) { expectStoppedUndoKeptWhole(true); }

TEST(ReplaceAllEnd, TheEndDuringItsUndoKeepsAllOfItUndoneAndTheWordTyped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(replaceUndoTypeAndEnd(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text == kWord + longText()) << text.left(40).toStdString() << " ... "
                                          << text.count(QStringLiteral(" r")) << " replaced lines left";
}

TEST(ReplaceAllEnd, TheEndDuringItKeepsWhatIsReplacedAndTheWordTyped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(replaceTypeAndEnd(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  // The word typed meanwhile went in after the replace, where the click put the caret.
  const int at = text.indexOf(kWord);
  ASSERT_GE(at, 0);
  EXPECT_EQ(text.left(at).count(QLatin1Char('\n')), 2) << text.left(40).toStdString();
  QString rest = text;
  rest.remove(at, kWord.size());
  const QStringList lines = rest.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), kLines);
  // Every line is there, the replaced ones first.
  const auto replaced = std::count(lines.begin(), lines.end(), QStringLiteral(" r"));
  EXPECT_GT(replaced, 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), QStringLiteral(" q")), kLines - replaced);
  EXPECT_TRUE(std::all_of(lines.begin(), lines.begin() + replaced, [](const QString& l) { return l == " r"; }));
}

}  // namespace
