// The find panel's controller on real text views: every operation, its sounds and its count,
// and the cal_ commands of a program.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <string>
#include <tuple>
#include <vector>

#include "editors/ui/long_memo_layout.h"
#include "editors/ui/search_window_cont.h"
#include "editors/ui/tall_document_view.h"
#include "editors/ui/temporary_highlights.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "platform/notification_center.h"
#include "tools/text/find_replace.h"
#include "tools/text/ui/cal_doc_search.h"
#include "support/wait_for.h"

namespace {

class DocSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    document = new QTextEdit(&window);
    memo = new QTextEdit(&window);
    CalDocSearch::Host host;
    host.focusWidget = [this] { return focus; };
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    host.markEdited = [this] { ++editedMarks; };
    search = std::make_unique<CalDocSearch>(document, &window, host);
    search->setMemoTextView(memo);
    search->awakeFromNib();
    pravella::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("adjustSaveDurtyButton"), &window, [this](pravella::Notification&) { ++saveButtonPosts; });
  }
  void TearDown() override { pravella::NotificationCenter::defaultCenter().removeObservers(&window); }

  void show(QTextEdit* view, const QString& text, int caret = 0, int anchor = -1) {
    view->setPlainText(text);
    QTextCursor c(view->document());
    c.setPosition(anchor < 0 ? caret : anchor);
    c.setPosition(caret, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
  }
  static std::vector<std::pair<int, int>> highlights(const QTextEdit* view) {
    std::vector<std::pair<int, int>> out;
    for (const QTextEdit::ExtraSelection& s : view->extraSelections())
      out.emplace_back(s.cursor.selectionStart(), s.cursor.selectionEnd());
    return out;
  }
  static QString textOf(QTextEdit* view) { return pravella::findtext::documentText(*view->document()); }
  std::string lastSound() const { return sounds.empty() ? std::string() : sounds.back(); }
  QString count() const { return search->numOfReplacedField()->text(); }
  void click(const char* title) {
    for (QPushButton* b : search->panel()->findChildren<QPushButton*>())
      if (b->text() == QString::fromLatin1(title)) return QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    ADD_FAILURE() << "no button " << title;
  }
  // A memo too long to search in one turn, shown in a window of its own.
  void showLong(const QString& text) {
    show(document, text);
    document->setGeometry(0, 0, 400, 300);
    window.resize(400, 300);
    window.show();
    search->showPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Lines of "alpha beta": `lines` of them just over the long-memo threshold by default.
  static QString alphaBeta(int lines = 9100) {
    QString text;
    for (int i = 0; i < lines; ++i) text += QStringLiteral("alpha beta\n");
    return text;
  }
  // A Replace All of "beta" by "gamma" by its button (in steps on a long memo), run to its end.
  void replaceAllOfBeta() {
    search->findStringField()->setText(QStringLiteral("beta"));
    search->replaceStringField()->setText(QStringLiteral("gamma"));
    click("Replace All");
    ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->replacing(); }, 60000));
  }
  bool laidOutToEnd() const { return document->document()->lastBlock().layout()->lineCount() > 0; }
  // Ctrl+End lays the memo out down to its end; Ctrl+Home goes back to the top.
  void layOutToEnd() {
    document->setFocus();
    QTest::keyClick(document, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(pravella::test::becomesTrue(
        [&] { return laidOutToEnd() && !pravella::LongMemoMoves::of(document)->walking(); }, 60000));
    QTest::keyClick(document, Qt::Key_Home, Qt::ControlModifier);
  }
  // A right click in the memo, as the window system gives it, and the context menu's entry
  // chosen by its key.
  void contextMenuKey(Qt::Key key) {
    QWidget* viewport = document->viewport();
    QWindow* handle = viewport->window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint at = viewport->mapTo(viewport->window(), viewport->rect().center());
    QTest::mouseClick(handle, Qt::RightButton, {}, at);
    ASSERT_TRUE(pravella::test::becomesTrue([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    QTest::keyClick(QApplication::activePopupWidget(), key);
    ASSERT_TRUE(pravella::test::becomesTrue([] { return !QApplication::activePopupWidget(); }));
  }

  // An undo or redo of a long Replace All (several of Qt's steps) goes in turns, the memo's
  // input held meanwhile: until it is all back or all again.
  void untilUnheld() {
    ASSERT_TRUE(pravella::test::becomesTrue([&] { return !pravella::LongMemoMoves::of(document)->walking(); }, 60000));
  }
  // The document's text formats as runs of the same format, in order: (start, length, format).
  static std::vector<std::tuple<int, int, QTextCharFormat>> formatRuns(const QTextDocument& doc) {
    std::vector<std::tuple<int, int, QTextCharFormat>> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!runs.empty() && std::get<2>(runs.back()) == f.charFormat() &&
            std::get<0>(runs.back()) + std::get<1>(runs.back()) == f.position())
          std::get<1>(runs.back()) += f.length();
        else
          runs.emplace_back(f.position(), f.length(), f.charFormat());
      }
    return runs;
  }

  QWidget window;
  QTextEdit* document = nullptr;
  QTextEdit* memo = nullptr;
  QWidget* focus = nullptr;
  std::unique_ptr<CalDocSearch> search;
  std::vector<std::string> sounds;
  int editedMarks = 0;
  int saveButtonPosts = 0;
};

TEST_F(DocSearchTest, ReplaceAllCountsAcrossRunsAndRefuses) {
  show(document, QStringLiteral("a\n\n\n\nb"));
  search->setFindStringForControl(QStringLiteral("\n\n"));
  search->setReplaceStringForControl(QStringLiteral("\n"));
  search->replaceAllAction();
  EXPECT_EQ(textOf(document), QStringLiteral("a\nb"));
  EXPECT_EQ(count(), QStringLiteral("3"));
  EXPECT_EQ(lastSound(), "Purr");
  EXPECT_EQ(document->textCursor().position(), 0);
  EXPECT_EQ(editedMarks, 1);
  EXPECT_EQ(saveButtonPosts, 1);

  // The next replace-all adds to the count; setting a text resets it.
  document->setPlainText(QStringLiteral("x\n\ny"));
  search->replaceAllAction();
  EXPECT_EQ(count(), QStringLiteral("4"));

  // A change of case replaces each match once; the find text itself as the replacement is
  // refused, the sheet saying why.
  search->setFindStringForControl(QStringLiteral("a"));
  search->setReplaceStringForControl(QStringLiteral("A"));
  document->setPlainText(QStringLiteral("banana"));
  search->replaceAllAction();
  EXPECT_EQ(textOf(document), QStringLiteral("bAnAnA"));
  EXPECT_EQ(count(), QStringLiteral("3"));
  search->setReplaceStringForControl(QStringLiteral("a"));
  search->replaceAllAction();
  EXPECT_EQ(lastSound(), "Pong2003");
  EXPECT_EQ(textOf(document), QStringLiteral("bAnAnA"));
  EXPECT_EQ(count(), QStringLiteral("0"));
  EXPECT_EQ(search->replaceNoteField()->text(),
            QStringLiteral("Nothing to replace: the find and replace texts are the same."));
}

TEST_F(DocSearchTest, AReplacementHoldingTheFindTextReplacesEachMatchOnce) {
  // At once on a short memo, in steps on a long one: the search goes on after what went in.
  new pravella::LongMemoMoves(document);
  const QString line = QStringLiteral("SSworldx1 Q2 SINT SHUP Sx typed\n");
  for (const int lines : {1, 4000}) {
    for (const char* replacement : {"SS", "xSx"}) {
      SCOPED_TRACE(std::to_string(lines) + replacement);
      const QString text = line.repeated(lines);
      showLong(text);
      search->findStringField()->setText(QStringLiteral("S"));
      search->replaceStringField()->setText(QString::fromLatin1(replacement));
      search->numOfReplacedField()->setText(QStringLiteral("0"));
      click("Replace All");
      ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->replacing(); }, 60000));
      QString replaced = text;
      replaced.replace(QStringLiteral("S"), QString::fromLatin1(replacement), Qt::CaseInsensitive);
      EXPECT_EQ(textOf(document), replaced);
      EXPECT_EQ(count(), QString::number(5 * lines));
    }
  }
}

TEST_F(DocSearchTest, WithNoFindTextTheButtonsSaySo) {
  show(document, QStringLiteral("one two"));
  for (const char* button : {"Next", "Previous", "Replace All"}) {
    SCOPED_TRACE(button);
    search->replaceNoteField()->clear();
    click(button);
    EXPECT_TRUE(search->replaceNoteField()->text().startsWith(QStringLiteral("Nothing to find")));
    EXPECT_EQ(textOf(document), QStringLiteral("one two"));
  }
}

TEST_F(DocSearchTest, FindNextAndPreviousStopAtTheEndsWithBassoThenGoRound) {
  // Past the last match the caret stays, "Basso" sounds; the same find again starts at the top.
  show(document, QStringLiteral("one two one"), 11);
  search->setFindStringForControl(QStringLiteral("ONE"));
  search->goSearchAction();
  EXPECT_EQ(lastSound(), "Basso");
  EXPECT_EQ(document->textCursor().position(), 11);
  search->goSearchAction();
  EXPECT_EQ(document->textCursor().selectionStart(), 0);
  EXPECT_EQ(document->textCursor().selectionEnd(), 3);
  search->goSearchAction();
  EXPECT_EQ(document->textCursor().selectionStart(), 8);

  // Backward: a match must end at or before the selection's start.
  show(document, QStringLiteral("one two one"), 2);
  search->backSearchAction();
  EXPECT_EQ(lastSound(), "Basso");
  EXPECT_EQ(document->textCursor().position(), 2);
  search->backSearchAction();
  EXPECT_EQ(document->textCursor().selectionStart(), 8);
  search->backSearchAction();
  EXPECT_EQ(document->textCursor().selectionStart(), 0);

  search->setFindStringForControl(QString());
  search->goSearchAction();
  EXPECT_EQ(lastSound(), "Pong2003");
}

TEST_F(DocSearchTest, ReplaceAndNextInsertsAtAnEmptySelection) {
  show(document, QStringLiteral("ab ab"), 0);
  search->setFindStringForControl(QStringLiteral("ab"));
  search->setReplaceStringForControl(QStringLiteral("X"));
  search->replaceAndNextAction();
  EXPECT_EQ(textOf(document), QStringLiteral("Xab ab"));
  EXPECT_EQ(document->textCursor().selectionStart(), 1);  // the next match is selected
  search->replaceAndNextAction();
  EXPECT_EQ(textOf(document), QStringLiteral("XX ab"));
  EXPECT_EQ(document->textCursor().selectionStart(), 3);
  EXPECT_EQ(count(), QStringLiteral("0"));
}

TEST_F(DocSearchTest, ReplaceAndNextPastTheLastMatchKeepsTheCaretAndNextGoesOnFromTheTop) {
  show(document, QStringLiteral("ab ab"), 5, 3);
  search->setFindStringForControl(QStringLiteral("ab"));
  search->setReplaceStringForControl(QStringLiteral("X"));
  click("Replace && Next");
  EXPECT_EQ(textOf(document), QStringLiteral("ab X"));
  EXPECT_EQ(document->textCursor().position(), 4);
  EXPECT_FALSE(document->textCursor().hasSelection());
  EXPECT_EQ(lastSound(), "Basso");
  EXPECT_EQ(search->replaceNoteField()->text(), QStringLiteral("No more matches below: find again to go on from the top."));
  click("Next");
  EXPECT_EQ(document->textCursor().selectionStart(), 0);
  EXPECT_EQ(document->textCursor().selectionEnd(), 2);
  EXPECT_EQ(search->replaceNoteField()->text(), QStringLiteral("Went on from the top."));
}

TEST_F(DocSearchTest, LineEndClean_UpsRunTheirPasses) {
  struct Case {
    void (CalDocSearch::*action)();
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {&CalDocSearch::changeCRLFtoLFAction, "a \nb\n", "a\nb\n"},
      {&CalDocSearch::deleteDoubleReturnAction, "a\n\n\nb \n\nc", "a\nb\nc"},
      {&CalDocSearch::deleteTripleReturnAction, "a\n\n\n\nb\n\nc", "a\n\nb\n\nc"},
  };
  for (const Case& c : cases) {
    show(document, QString::fromLatin1(c.text));
    (search.get()->*c.action)();
    EXPECT_EQ(textOf(document), QString::fromLatin1(c.result)) << c.text;
  }
}

TEST_F(DocSearchTest, HighlightAllMarksWithoutEditing) {
  show(document, QStringLiteral("Cat cat dog CAT"));
  search->findByDocSelectedString(QStringLiteral("cat"));
  const std::vector<std::pair<int, int>> three = {{0, 3}, {4, 7}, {12, 15}};
  EXPECT_EQ(highlights(document), three);
  EXPECT_FALSE(document->document()->isModified());
  search->findByDocSelectedString(QString());
  EXPECT_TRUE(highlights(document).empty());
  EXPECT_EQ(lastSound(), "Tink");
}

TEST_F(DocSearchTest, HighlightAllOfALongMemoMarksWhatShowsAndAnswersMeanwhile) {
  // A hit on each of 100,000 lines (4 M characters): searched a span a turn, kept as
  // positions, drawn as selections near what shows.
  QString text;
  for (int i = 0; i < 100000; ++i) text += QStringLiteral("a Cat and some more words after it.....\n");
  showLong(text);
  QTextCursor word(document->document());
  word.setPosition(2);
  word.setPosition(5, QTextCursor::KeepAnchor);
  document->setTextCursor(word);
  int ticksWhileSearching = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileSearching += search->highlighting() ? 1 : 0; });
  tick.start(0);
  click("Highlight All");
  EXPECT_TRUE(search->highlighting());
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->highlighting(); }, 60000));
  EXPECT_GT(ticksWhileSearching, 0);
  EXPECT_EQ(lastSound(), "Tink");
  EXPECT_FALSE(document->document()->isModified());
  const auto marked = highlights(document);
  ASSERT_FALSE(marked.empty());
  EXPECT_LT(marked.size(), 5000u);
  EXPECT_EQ(marked.front(), std::make_pair(2, 5));
  for (const auto& [start, end] : marked) EXPECT_EQ(textOf(document).mid(start, end - start), QStringLiteral("Cat"));

  // At the end, the last line's hit is drawn.
  document->setFocus();
  QTest::keyClick(document, Qt::Key_End, Qt::ControlModifier);
  const int last = static_cast<int>(text.size()) - 38;
  EXPECT_TRUE(pravella::test::becomesTrue([&] {
    const auto now = highlights(document);
    return !now.empty() && now.back() == std::make_pair(last, last + 3);
  }));
  EXPECT_LT(highlights(document).size(), 5000u);

  // An edit moves the marks with the text; clearing takes them all.
  QTest::keyClick(document, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(document, QStringLiteral("xy"));
  EXPECT_TRUE(pravella::test::becomesTrue([&] {
    const auto now = highlights(document);
    return !now.empty() && now.front() == std::make_pair(4, 7);
  }));
  search->findByDocSelectedString(QString());
  EXPECT_FALSE(pravella::hasTemporaryHighlights(document));
}

TEST_F(DocSearchTest, ReplaceAllOfALongMemoIsOneUndoStep) {
  QString text;
  for (int i = 0; i < 100000; ++i) text += QStringLiteral("alpha beta\n");
  showLong(text);
  search->findStringField()->setText(QStringLiteral("BETA"));
  search->replaceStringField()->setText(QStringLiteral("gamma"));
  click("Replace All");
  QString replaced = text;
  replaced.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
  EXPECT_EQ(textOf(document), replaced);
  EXPECT_EQ(count(), QStringLiteral("100000"));
  EXPECT_EQ(document->document()->blockCount(), 100001);
  document->setFocus();
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(textOf(document), text);
  EXPECT_FALSE(document->document()->isUndoAvailable());
}

TEST_F(DocSearchTest, ReplaceAllOfALongMemoAnswersMeanwhileAndKeysFollowInOrder) {
  // 100,000 matches in a memo whose input can wait: they go in a span a turn with its layout
  // parked, the keys typed meanwhile wait and follow, and Qt lays the memo out again lazily
  // from the top afterwards; the same for the Ctrl+Z and the redo.
  new pravella::LongMemoMoves(document);
  QString text;
  for (int i = 0; i < 100000; ++i) text += QStringLiteral("alpha beta\n");
  showLong(text);
  search->findStringField()->setText(QStringLiteral("BETA"));
  search->replaceStringField()->setText(QStringLiteral("gamma"));
  QString replaced = text;
  replaced.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
  QTextDocument* doc = document->document();
  const auto laidOutToEnd = [doc] { return doc->lastBlock().layout()->lineCount() > 0; };
  // Ctrl+End walks the layout down to the end; Ctrl+Home goes back to the top.
  const auto layOutToEnd = [&] {
    QTest::keyClick(document, Qt::Key_End, Qt::ControlModifier);
    const bool there = pravella::test::becomesTrue(
        [&] { return laidOutToEnd() && !pravella::LongMemoMoves::of(document)->walking(); }, 60000);
    QTest::keyClick(document, Qt::Key_Home, Qt::ControlModifier);
    return there;
  };
  int ticksWhileReplacing = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileReplacing += search->replacing() ? 1 : 0; });
  tick.start(0);

  click("Replace All");
  ASSERT_TRUE(search->replacing());
  document->setFocus();
  QTest::keyClicks(document, QStringLiteral("xy"));
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->replacing(); }, 60000));
  EXPECT_GT(ticksWhileReplacing, 0);
  EXPECT_EQ(count(), QStringLiteral("100000"));
  EXPECT_EQ(lastSound(), "Purr");
  EXPECT_EQ(textOf(document), QStringLiteral("xy") + replaced);
  EXPECT_FALSE(laidOutToEnd());
  EXPECT_FALSE(pravella::layoutParked(*doc));

  // The keys are a step of their own; the next Ctrl+Z takes the whole Replace All back.
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(textOf(document), replaced);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
  EXPECT_FALSE(doc->isUndoAvailable());

  // Made again and undone with no key between: undone parked, laid out lazily after.
  click("Replace All");
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->replacing(); }, 60000));
  ASSERT_EQ(textOf(document), replaced);
  ASSERT_TRUE(layOutToEnd());
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
  EXPECT_FALSE(laidOutToEnd());
  EXPECT_EQ(document->textCursor().position(), 0);
  ASSERT_TRUE(layOutToEnd());
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), replaced);
  EXPECT_FALSE(laidOutToEnd());
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
  EXPECT_FALSE(doc->isUndoAvailable());
}

// Stopped by its button, or by Escape in the memo (held with the other keys, Escape would have
// gone in after the whole Replace All, in a memo running the caret's line as a program).
TEST_F(DocSearchTest, ReplaceAllOfALongMemoStopsWhereItIsAndStaysOneUndoStep) {
  new pravella::LongMemoMoves(document);
  QString text;
  for (int i = 0; i < 200000; ++i) text += QStringLiteral("alpha beta\n");
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape in the memo" : "the Stop button");
    showLong(text);
    sounds.clear();
    editedMarks = 0;
    search->numOfReplacedField()->setText(QStringLiteral("0"));
    search->findStringField()->setText(QStringLiteral("beta"));
    search->replaceStringField()->setText(QStringLiteral("gamma"));
    click("Replace All");
    ASSERT_TRUE(search->replacing());
    // The other buttons wait meanwhile.
    click("Next");
    EXPECT_EQ(lastSound(), "");
    ASSERT_TRUE(pravella::test::becomesTrue([&] { return search->progressBar()->value() > 0; }, 60000));
    ASSERT_TRUE(search->replacing());
    if (byEscape) {
      document->setFocus();
      QTest::keyClick(document, Qt::Key_Escape);
    } else {
      click("Stop");
    }
    EXPECT_FALSE(search->replacing());
    EXPECT_FALSE(pravella::LongMemoMoves::of(document)->walking());
    EXPECT_EQ(lastSound(), "Purr");
    const int done = count().toInt();
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 200000);
    QString expected;
    for (int i = 0; i < 200000; ++i)
      expected += i < done ? QStringLiteral("alpha gamma\n") : QStringLiteral("alpha beta\n");
    EXPECT_EQ(textOf(document), expected);
    EXPECT_EQ(editedMarks, 1);
    document->setFocus();
    QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
    untilUnheld();
    EXPECT_EQ(textOf(document), text);
    EXPECT_FALSE(document->document()->isUndoAvailable());
  }
}

TEST_F(DocSearchTest, ReplaceAllOfALongMemoSaysWhatItDidAndTheCountAddsUp) {
  new pravella::LongMemoMoves(document);
  const QString text = alphaBeta();
  showLong(text);
  search->findStringField()->setText(QStringLiteral("beta"));
  search->replaceStringField()->setText(QStringLiteral("gamma"));
  // Stopped while its matches are still looked for (the two clicks come in one turn): nothing
  // changes, and the sheet says so.
  click("Replace All");
  ASSERT_TRUE(search->replacing());
  click("Stop");
  EXPECT_FALSE(search->replacing());
  EXPECT_EQ(textOf(document), text);
  EXPECT_EQ(count(), QStringLiteral("0"));
  EXPECT_EQ(editedMarks, 0);
  EXPECT_TRUE(search->replaceNoteField()->text().contains(QStringLiteral("stopped")));
  EXPECT_TRUE(search->replaceNoteField()->text().contains(QStringLiteral("nothing replaced")));
  EXPECT_FALSE(document->document()->isUndoAvailable());

  // Run to its end: the sheet says how many this one replaced.
  replaceAllOfBeta();
  EXPECT_EQ(count(), QStringLiteral("9100"));
  EXPECT_EQ(search->replaceNoteField()->text(), CalDocSearch::replacedMessage(9100, 9100, false));
  EXPECT_TRUE(search->replaceNoteField()->text().contains(QStringLiteral("9100")));
  // The next one with the texts as they are adds to the count; the note gives its own.
  search->findStringField()->setText(QStringLiteral("alpha"));
  search->replaceStringField()->setText(QStringLiteral("omega"));
  click("Replace All");
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->replacing(); }, 60000));
  EXPECT_EQ(count(), QStringLiteral("18200"));
  EXPECT_TRUE(search->replaceNoteField()->text().contains(QStringLiteral("9100")));
  EXPECT_FALSE(search->replaceNoteField()->text().contains(QStringLiteral("18200")));
  // A text typed into either field starts the count again.
  search->replaceStringField()->setFocus();
  QTest::keyClick(search->replaceStringField(), Qt::Key_S);
  EXPECT_EQ(count(), QStringLiteral("0"));
}

TEST_F(DocSearchTest, RedoOfReplaceAllLeavesTheCaretWhereReplaceAllDid) {
  // In steps on a long memo, and at once on a short one: the redo, like the Replace All and its
  // undo, leaves the caret at the top.
  new pravella::LongMemoMoves(document);
  for (const int lines : {9100, 50}) {
    SCOPED_TRACE(lines);
    const QString text = alphaBeta(lines);
    showLong(text);
    replaceAllOfBeta();
    QString replaced = text;
    replaced.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
    ASSERT_EQ(textOf(document), replaced);
    EXPECT_EQ(document->textCursor().position(), 0);
    document->setFocus();
    QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
    untilUnheld();
    EXPECT_EQ(textOf(document), text);
    EXPECT_EQ(document->textCursor().position(), 0);
    QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    untilUnheld();
    EXPECT_EQ(textOf(document), replaced);
    EXPECT_EQ(document->textCursor().position(), 0);
  }
}

TEST_F(DocSearchTest, ContextMenuUndoAndRedoOfALongReplaceAllGoParked) {
  // The context menu's Undo and Redo take the long Replace All back and again as its keys do:
  // with the layout parked, laid out lazily from the top after, the caret there.
  memo->hide();  // it would stand over the memo here
  new pravella::LongMemoMoves(document);
  const QString text = alphaBeta();
  showLong(text);
  replaceAllOfBeta();
  QString replaced = text;
  replaced.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
  ASSERT_EQ(textOf(document), replaced);
  layOutToEnd();
  contextMenuKey(Qt::Key_U);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
  EXPECT_FALSE(laidOutToEnd());
  EXPECT_EQ(document->textCursor().position(), 0);
  layOutToEnd();
  contextMenuKey(Qt::Key_R);
  untilUnheld();
  EXPECT_EQ(textOf(document), replaced);
  EXPECT_FALSE(laidOutToEnd());
  EXPECT_EQ(document->textCursor().position(), 0);
  // A step of another kind goes Qt's way, from the menu too.
  document->setFocus();
  QTest::keyClicks(document, QStringLiteral("xy"));
  ASSERT_EQ(textOf(document), QStringLiteral("xy") + replaced);
  contextMenuKey(Qt::Key_U);
  EXPECT_EQ(textOf(document), replaced);
  contextMenuKey(Qt::Key_U);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
  EXPECT_FALSE(document->document()->isUndoAvailable());
}

TEST_F(DocSearchTest, UndoAndRedoOfALongReplaceAllGoInTurnsAndTypingFollows) {
  // 100,000 replacements go in spans, as many of Qt's steps: Ctrl+Z takes them all back and
  // Ctrl+Shift+Z makes them all again, each a few of them a turn with the memo's input held,
  // formats and all, and what is typed meanwhile goes in after. The saved state comes back.
  memo->hide();
  new pravella::LongMemoMoves(document);
  const QString text = alphaBeta(100000);
  showLong(text);
  QTextDocument* doc = document->document();
  {
    QTextCursor bold(doc);
    bold.setPosition(11 * 500);
    bold.setPosition(11 * 500 + 5, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(format);
  }
  doc->clearUndoRedoStacks();
  doc->setModified(false);
  const auto formats = formatRuns(*doc);
  ASSERT_GT(formats.size(), 1u);
  replaceAllOfBeta();
  QString replaced = text;
  replaced.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
  ASSERT_EQ(textOf(document), replaced);
  ASSERT_TRUE(doc->isModified());
  const auto replacedFormats = formatRuns(*doc);
  int changes = 0;
  QObject::connect(doc, &QTextDocument::contentsChange, &window, [&changes] { ++changes; });

  // Undone, with two keys typed meanwhile.
  document->setFocus();
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(pravella::LongMemoMoves::of(document)->walking());
  QTest::keyClicks(document, QStringLiteral("xy"));
  untilUnheld();
  EXPECT_GT(changes, 2);  // the steps, then the keys
  EXPECT_EQ(textOf(document), QStringLiteral("xy") + text);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(textOf(document), text);
  EXPECT_EQ(formatRuns(*doc), formats);
  EXPECT_FALSE(doc->isModified());
  EXPECT_FALSE(doc->isUndoAvailable());

  // Made again, redone with keys typed meanwhile, then all of it undone to the saved state.
  replaceAllOfBeta();
  ASSERT_EQ(textOf(document), replaced);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  ASSERT_EQ(textOf(document), text);
  changes = 0;
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(pravella::LongMemoMoves::of(document)->walking());
  QTest::keyClicks(document, QStringLiteral("xy"));
  untilUnheld();
  EXPECT_GT(changes, 2);
  EXPECT_EQ(textOf(document), QStringLiteral("xy") + replaced);
  EXPECT_EQ(document->textCursor().position(), 2);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(textOf(document), replaced);
  EXPECT_EQ(formatRuns(*doc), replacedFormats);
  EXPECT_TRUE(doc->isModified());
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
  EXPECT_EQ(formatRuns(*doc), formats);
  EXPECT_FALSE(doc->isModified());
  EXPECT_FALSE(doc->isUndoAvailable());
}

TEST_F(DocSearchTest, ALongReplaceAllStaysOneStepWhateverIsUndoneAndRedoneAround) {
  // Qt's steps of a Replace All made in spans are undone and redone together however the user
  // comes back to them: after a word typed on it and undone, after an earlier edit undone and
  // redone under it.
  memo->hide();
  new pravella::LongMemoMoves(document);
  const QString text = alphaBeta(100000);
  showLong(text);
  QTextDocument* doc = document->document();
  doc->clearUndoRedoStacks();
  document->setFocus();
  QTest::keyClicks(document, QStringLiteral("ab"));  // an earlier edit
  const QString typed = QStringLiteral("ab") + text;
  replaceAllOfBeta();
  QString replaced = typed;
  replaced.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
  ASSERT_EQ(textOf(document), replaced);
  document->setFocus();

  // A word typed on top and undone: the next Ctrl+Z takes back all of the Replace All.
  QTest::keyClicks(document, QStringLiteral("xy"));
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(textOf(document), replaced);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), typed);
  // The earlier edit undone and redone under it: Ctrl+Shift+Z makes all of it again, and the
  // undo after takes all of it back.
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(textOf(document), text);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(textOf(document), typed);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), replaced);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), typed);
  // Typed after it was undone, the Replace All is gone from the redo: nothing is redone.
  QTest::keyClicks(document, QStringLiteral("z"));
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), QStringLiteral("z") + typed);
}

TEST_F(DocSearchTest, AReplaceAllClickedDuringTheUndoOfOneGoesOnTheTextAllBack) {
  // The undo of a long Replace All going in turns is all in before the next Replace All (or
  // Replace and Next) edits the memo: never on a text half taken back.
  memo->hide();
  new pravella::LongMemoMoves(document);
  const QString text = alphaBeta(100000);
  showLong(text);
  replaceAllOfBeta();
  document->setFocus();
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(pravella::LongMemoMoves::of(document)->walking());
  search->findStringField()->setText(QStringLiteral("alpha"));
  search->replaceStringField()->setText(QStringLiteral("omega"));
  click("Replace All");
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !search->replacing(); }, 60000));
  QString omega = text;
  omega.replace(QStringLiteral("alpha"), QStringLiteral("omega"));
  EXPECT_EQ(textOf(document), omega);
  QTest::keyClick(document, Qt::Key_Z, Qt::ControlModifier);
  untilUnheld();
  EXPECT_EQ(textOf(document), text);
}

TEST_F(DocSearchTest, TheFocusedMemoSheetIsTheTarget) {
  show(document, QStringLiteral("x x"));
  show(memo, QStringLiteral("x x x"));
  focus = memo;
  search->setFindStringForControl(QStringLiteral("x"));
  search->setReplaceStringForControl(QStringLiteral("y"));
  search->replaceAllAction();
  EXPECT_EQ(textOf(memo), QStringLiteral("y y y"));
  EXPECT_EQ(textOf(document), QStringLiteral("x x"));
  EXPECT_EQ(saveButtonPosts, 0);
}

TEST_F(DocSearchTest, ProgramsDriveItThroughCommands) {
  show(document, QStringLiteral("red, Red and RED"));
  const pravella::VkRunResult r = pravella::runVkProgram(
      "cal_setFindString(\"red\"); cal_setReplaceString(\"blue\"); cal_replaceString(1); "
      "cal_getReplaceString(1);");
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_NE(r.text.find("blue"), std::string::npos) << r.text;
  EXPECT_EQ(textOf(document), QStringLiteral("blue, blue and blue"));
  EXPECT_EQ(count(), QStringLiteral("3"));
}

}  // namespace

namespace {

// The search window's tag 4 marks every occurrence in the shown document, as the application
// wires it to this tool.
TEST_F(DocSearchTest, SearchWindowTextIsHighlightedInTheDocument) {
  show(document, QStringLiteral("Cat cat dog CAT"));
  SearchWindowCont window(nullptr);
  window.awakeFromNib();
  window.setFindByDocSelectedString([this](const QString& text) { search->findByDocSelectedString(text); });
  window.searchType()->button(4)->setChecked(true);
  window.textField()->setText(QStringLiteral("cat"));
  window.goSearchAction();
  const std::vector<std::pair<int, int>> three = {{0, 3}, {4, 7}, {12, 15}};
  EXPECT_EQ(highlights(document), three);
  EXPECT_FALSE(document->document()->isModified());
}

}  // namespace

namespace {

// Find Next and Find Previous by their keys, sent to the focused memo of a window with the
// Tools menu, in the main memo and in the memo sheet alike.
class FindKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    document = new QTextEdit(central);
    memo = new QTextEdit(central);
    column->addWidget(document);
    column->addWidget(memo);
    window.setCentralWidget(central);
    CalDocSearch::Host host;
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    search = std::make_unique<CalDocSearch>(document, &window, host);
    search->setMemoTextView(memo);
    search->addMenuItems(window.menuBar()->addMenu(QStringLiteral("&Tools")));
    search->findStringField()->setText(QStringLiteral("dog"));
    window.resize(500, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // QTest's release of a modifier still reports it held: the tests after would see Shift down
  // (a row selected by a call extends the selection then).
  void TearDown() override {
    QTest::keyRelease(&window, Qt::Key_Shift);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
  }

  void show(QTextEdit* view, const QString& text, int start, int end) {
    view->setPlainText(text);
    QTextCursor c(view->document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    view->setFocus();
    search->replaceNoteField()->clear();
    window.statusBar()->clearMessage();
  }
  static void type(const QKeySequence& keys) {
    QTest::keySequence(QApplication::focusWidget(), keys);
    QApplication::processEvents();
  }
  static std::pair<int, int> selection(const QTextEdit* view) {
    return {view->textCursor().selectionStart(), view->textCursor().selectionEnd()};
  }
  std::string lastSound() const { return sounds.empty() ? std::string() : sounds.back(); }

  QMainWindow window;
  QTextEdit* document = nullptr;
  QTextEdit* memo = nullptr;
  std::unique_ptr<CalDocSearch> search;
  std::vector<std::string> sounds;
};

const QKeySequence kNext(Qt::Key_F3), kNextG(Qt::CTRL | Qt::Key_G);
const QKeySequence kPrevious(Qt::SHIFT | Qt::Key_F3), kPreviousG(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
const QString kBelow = QStringLiteral("No more matches below: find again to go on from the top.");
const QString kAbove = QStringLiteral("No more matches above: find again to go on from the bottom.");
const QString kFromTop = QStringLiteral("Went on from the top.");
const QString kFromBottom = QStringLiteral("Went on from the bottom.");
const QString kNone = QString::fromUtf8("No match for \u201cdog\u201d.");
const QString kOnly = QString::fromUtf8("The only match for \u201cdog\u201d.");

TEST_F(FindKeysTest, PastTheLastMatchTheSelectionStaysAndTheNoteSaysSo) {
  struct Step {
    QKeySequence keys;
    int start, end;
    QString said;  // in the note and the status line; empty: nothing
  };
  struct Case {
    const char* name;
    QString text;
    int start, end;
    std::vector<Step> steps;
  };
  const QString two = QStringLiteral("a dog b dog c");
  const Case cases[] = {
      {"past the last match, then back", two, 8, 11, {{kNext, 8, 11, kBelow}, {kPrevious, 2, 5, {}}}},
      {"past the last match, again from the top",
       two,
       8,
       11,
       {{kNextG, 8, 11, kBelow}, {kNextG, 2, 5, kFromTop}, {kNextG, 8, 11, {}}}},
      {"before the first match, then on", two, 2, 5, {{kPrevious, 2, 5, kAbove}, {kNext, 8, 11, {}}}},
      {"before the first match, again from the bottom",
       two,
       2,
       5,
       {{kPreviousG, 2, 5, kAbove}, {kPreviousG, 8, 11, kFromBottom}, {kPreviousG, 2, 5, {}}}},
      {"the selection changed between: no going round",
       two,
       8,
       11,
       {{kNext, 8, 11, kBelow},
        {QKeySequence(Qt::SHIFT | Qt::Key_Right), 8, 12, kBelow},
        {kNext, 8, 12, kBelow},
        {kNext, 2, 5, kFromTop}}},
      {"one match, the caret after it",
       QStringLiteral("a dog b"),
       7,
       7,
       {{kNext, 7, 7, kBelow}, {kNext, 2, 5, kFromTop}, {kNext, 2, 5, kOnly}, {kPrevious, 2, 5, kOnly}}},
      {"no match at all",
       QStringLiteral("a cat b"),
       3,
       3,
       {{kNext, 3, 3, kNone}, {kPrevious, 3, 3, kNone}, {kNextG, 3, 3, kNone}}},
      {"matches at the very start and end",
       QStringLiteral("Dog and dOG"),
       0,
       0,
       {{kNext, 0, 3, {}},
        {kNext, 8, 11, {}},
        {kNext, 8, 11, kBelow},
        {kPrevious, 0, 3, {}},
        {kPrevious, 0, 3, kAbove},
        {kPrevious, 8, 11, kFromBottom}}},
  };
  // The memo sheet, the main memo, and the plain text view of a document too tall for the memo,
  // over the main memo, with its own find field (its own status line, no note).
  for (const char* where : {"main memo", "memo sheet", "tall view"}) {
    const bool tall = where == std::string("tall view");
    QTextEdit* memoView = where == std::string("memo sheet") ? memo : document;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(where) + ": " + c.name);
      pravella::TallDocumentView* tallView = nullptr;
      QTextCursor shown;
      if (tall) {
        tallView = pravella::showOverAsTall(document, QDir::home().filePath(QStringLiteral("tall.txt")), c.text);
        ASSERT_FALSE(tallView->filling());
        tallView->findField()->setText(QStringLiteral("dog"));
        shown = tallView->textView()->textCursor();
        shown.setPosition(c.start);
        shown.setPosition(c.end, QTextCursor::KeepAnchor);
        tallView->textView()->setTextCursor(shown);
        tallView->textView()->setFocus();
      } else {
        show(memoView, c.text, c.start, c.end);
      }
      const QString idle = tall ? window.statusBar()->currentMessage() : QString();
      const auto selected = [&] {
        const QTextCursor now = tall ? tallView->textView()->textCursor() : memoView->textCursor();
        return std::make_pair(now.selectionStart(), now.selectionEnd());
      };
      for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.keys.toString().toStdString());
        sounds.clear();
        type(step.keys);
        EXPECT_EQ(selected(), std::make_pair(step.start, step.end));
        EXPECT_EQ(window.statusBar()->currentMessage(), step.said.isEmpty() ? idle : step.said);
        if (tall) continue;
        EXPECT_EQ(search->replaceNoteField()->text(), step.said);
        const bool find = step.keys == kNext || step.keys == kNextG || step.keys == kPrevious || step.keys == kPreviousG;
        if (find && (step.said == kBelow || step.said == kAbove || step.said == kNone || step.said == kOnly)) {
          EXPECT_EQ(lastSound(), "Basso");
        }
      }
      if (tall) {
        EXPECT_EQ(tallView->textView()->toPlainText(), c.text);
        tallView->leave();
      } else {
        EXPECT_EQ(memoView->toPlainText(), c.text);
      }
    }
  }
}

TEST_F(FindKeysTest, TheTallViewsFindFieldFindsByReturnAndShiftReturnAlike) {
  pravella::TallDocumentView* tall =
      pravella::showOverAsTall(document, QDir::home().filePath(QStringLiteral("tall.txt")), QStringLiteral("a dog b dog c"));
  QLineEdit* field = tall->findField();
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, QStringLiteral("DOG"));
  const auto selected = [tall] {
    return std::make_pair(tall->textView()->textCursor().selectionStart(), tall->textView()->textCursor().selectionEnd());
  };
  const struct {
    Qt::KeyboardModifiers modifiers;
    int start, end;
    QString said;
  } steps[] = {{{}, 2, 5, {}},
               {{}, 8, 11, {}},
               {{}, 8, 11, kBelow},
               {Qt::ShiftModifier, 2, 5, {}},
               {Qt::ShiftModifier, 2, 5, kAbove},
               {Qt::ShiftModifier, 8, 11, kFromBottom}};
  const QString idle = window.statusBar()->currentMessage();
  for (const auto& step : steps) {
    QTest::keyClick(field, Qt::Key_Return, step.modifiers);
    EXPECT_EQ(selected(), std::make_pair(step.start, step.end));
    EXPECT_EQ(window.statusBar()->currentMessage(), step.said.isEmpty() ? idle : step.said);
  }
  // No text to find: the field takes the focus and the status line says so.
  field->clear();
  tall->textView()->setFocus();
  type(kNext);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(window.statusBar()->currentMessage(), pravella::TallDocumentView::nothingToFindMessage());
  tall->leave();
}

TEST_F(FindKeysTest, ALongMemoIsLaidOutDownToTheLastMatchAndStaysThere) {
  // Too long to lay out at once: the match at its end is selected once the memo is laid out
  // down to it, and past it the selection stays there.
  new pravella::LongMemoMoves(document);
  const QString text = QStringLiteral("dog ") + QStringLiteral("alpha beta\n").repeated(60000) + QStringLiteral("a dog");
  ASSERT_GT(text.size(), pravella::LongMemoMoves::kWalkFromChars);
  const int n = static_cast<int>(text.size());
  const std::pair<int, int> first{0, 3}, last{n - 3, n};
  show(document, text, 0, 0);
  type(kNext);
  EXPECT_EQ(selection(document), first);
  type(kNext);
  EXPECT_TRUE(pravella::LongMemoMoves::of(document)->walking());
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return selection(document) == last; }, 60000));
  type(kNextG);
  EXPECT_EQ(selection(document), last);
  EXPECT_EQ(search->replaceNoteField()->text(), kBelow);
  EXPECT_EQ(lastSound(), "Basso");
  type(kPrevious);
  EXPECT_EQ(selection(document), first);
  EXPECT_TRUE(search->replaceNoteField()->text().isEmpty());
  type(kPreviousG);
  EXPECT_EQ(selection(document), first);
  EXPECT_EQ(search->replaceNoteField()->text(), kAbove);
  type(kPreviousG);
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return selection(document) == last; }, 60000));
  EXPECT_EQ(search->replaceNoteField()->text(), kFromBottom);
  EXPECT_EQ(document->toPlainText().size(), text.size());
}

}  // namespace
