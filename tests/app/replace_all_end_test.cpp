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

[[noreturn]] void replaceTypeAndEnd() {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(longText());
  mainTextView* memo = application->window().documentView();
  CalDocSearch* search = application->deskTools().docSearch();
  QPushButton* replaceAll = replaceAllOfQ(*application);
  // The start of the third line, as the memo shows it before the replace.
  const QTextCursor third(memo->document()->findBlockByNumber(2));
  const QPoint click = memo->cursorRect(third).center() + QPoint(1, 0);
  QTest::mouseClick(replaceAll, Qt::LeftButton, {}, replaceAll->rect().center());
  if (!search->replacing()) std::_Exit(6);
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, click);
  QTest::keyClicks(memo, kWord);
  // Some matches in and not all: on a quick machine it may be done already, which is fine too.
  if (!pravella::test::becomesTrue([&] { return search->progressBar()->value() > 0 || !search->replacing(); },
                                   120000))
    std::_Exit(7);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

[[noreturn]] void replaceUndoTypeAndEnd() {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(longText());
  mainTextView* memo = application->window().documentView();
  CalDocSearch* search = application->deskTools().docSearch();
  QPushButton* replaceAll = replaceAllOfQ(*application);
  QTest::mouseClick(replaceAll, Qt::LeftButton, {}, replaceAll->rect().center());
  if (!pravella::test::becomesTrue([&] { return !search->replacing(); }, 300000)) std::_Exit(6);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  // It goes in turns, the memo's input held.
  if (!pravella::LongMemoMoves::of(memo)->walking()) std::_Exit(7);
  QTest::keyClicks(memo, kWord);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

// The undo stopped by Escape once some of it went and not all, a word typed, and the end (a
// save typed first, with `save`) while what was undone goes again.
[[noreturn]] void replaceUndoStopAndEnd(bool save) {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(longText());
  mainTextView* memo = application->window().documentView();
  CalDocSearch* search = application->deskTools().docSearch();
  QPushButton* replaceAll = replaceAllOfQ(*application);
  QTest::mouseClick(replaceAll, Qt::LeftButton, {}, replaceAll->rect().center());
  if (!pravella::test::becomesTrue([&] { return !search->replacing(); }, 300000)) std::_Exit(6);
  memo->setFocus();
  QTextDocument* doc = memo->document();
  const int steps = doc->availableUndoSteps();
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  if (!pravella::test::becomesTrue([&] { return doc->availableUndoSteps() != steps; }, 120000)) std::_Exit(7);
  if (!pravella::LongMemoMoves::of(memo)->walking()) std::_Exit(8);
  QTest::keyClick(memo, Qt::Key_Escape);
  QTest::keyClicks(memo, kWord);
  if (save) QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

// Ctrl+End and a word typed while the matches go in (held behind them), then a save: the save
// takes the word, though the move to the end has to walk the memo, laid out again after the
// Replace All, before it; the end after it keeps it too.
[[noreturn]] void replaceMoveTypeAndSave() {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(longText());
  mainTextView* memo = application->window().documentView();
  CalDocSearch* search = application->deskTools().docSearch();
  QPushButton* replaceAll = replaceAllOfQ(*application);
  QTest::mouseClick(replaceAll, Qt::LeftButton, {}, replaceAll->rect().center());
  if (!search->replacing()) std::_Exit(6);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, kWord);
  if (!pravella::LongMemoMoves::of(memo)->walking()) std::_Exit(7);
  QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
  QTextDocument saved;
  if (!pravella::readRichTextFile(longMemoPath(), saved)) std::_Exit(8);
  if (!saved.toPlainText().endsWith(kWord)) std::_Exit(9);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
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
